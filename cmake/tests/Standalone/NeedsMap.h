#pragma once
// Uses std::map without including <map>; no source opens with it.

inline int mapSize(const std::map<int, int>& values)
{
    return static_cast<int>(values.size());
}
