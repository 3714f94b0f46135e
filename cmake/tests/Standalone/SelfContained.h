#pragma once
// Includes what it uses.

#include <string>

std::string selfContainedName();
