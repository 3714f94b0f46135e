#pragma once
// Includes what it uses; found only on the library's include path, and reads a definition only
// the library's flags give.

#include <string>

inline std::string flaggedName()
{
    return FIXTURE_NAME;
}
