// Text of a statistics value by a printf-like format: every conversion in the format
// is replaced by the value. Beside the printf conversions (d i u x X f F e E g G, with
// flags, width and precision) there are "%r", the reciprocal (e.g. "%r.3f" shows a
// time in seconds as a rate; a zero time shows as 0), and "%MB", a byte count in
// mebibytes with two decimals. "%%" is a percent sign. A width or precision past
// MaxFormatDigits is printed as MaxFormatDigits: printf pads and expands such numbers
// character by character, so "%0999999999d" would cost seconds and a precision of two
// billion would hang the view.
#pragma once

#include "OSGBaseTypes.h"

#include <string>

namespace OSG
{

class StatElem;

constexpr UInt32 MaxFormatDigits = 64;

// `cut`, when given, is set when a width or precision of the format was cut to MaxFormatDigits.
OSG_SYSTEM_DLLMAPPING std::string formatStatValue(Real64 value, const std::string& format, bool* cut = nullptr);

// The element's line: its format applied, or for an empty format its description and
// its value.
OSG_SYSTEM_DLLMAPPING std::string formatStatElem(const StatElem& elem, const std::string& format, bool* cut = nullptr);

} // namespace OSG
