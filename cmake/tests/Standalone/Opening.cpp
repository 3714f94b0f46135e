// First of the batch, so the build compiles it on its own; it brings what the others lean on.
#include "SelfContained.h"

#include <map>
#include <string>
#include <vector>

#include "NeedsMap.h"

std::string openingName()
{
    return "opening";
}
