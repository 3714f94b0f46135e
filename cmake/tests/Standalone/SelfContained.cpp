/*
 * Returns a fixed string, with std::string coming from the header alone.
 */
#include "SelfContained.h"

std::string selfContainedName()
{
    return "self-contained";
}
