/*
 * Returns a fixed two-element vector; std::vector must already be declared before this include.
 */
#include "LeaningHeader.h"

std::vector<int> leaningValues()
{
    return {1, 2};
}
