// Counts that saturate far above any machine's means instead of wrapping around, for the weights
// of programs that double a term a hundred times.
#pragma once

#include "OSGBaseTypes.h"

#include <algorithm>

namespace OSG
{

namespace SaturatedCount
{

constexpr UInt64 Most = UInt64(1) << 62;

inline UInt64 add(UInt64 a, UInt64 b)
{
    return std::min(Most, a + b);
}

inline UInt64 mul(UInt64 a, UInt64 b)
{
    if(a == 0 || b == 0)
        return 0;
    return a > Most / b ? Most : std::min(Most, a * b);
}

} // namespace SaturatedCount

} // namespace OSG
