// Compiles on its own only with the library's own flags: its include path and its definition.
#include "Flagged.h"

std::string nameOfTheFlags()
{
    return flaggedName();
}
