#pragma once
// printf-style and time formatting into standard strings.

#include <string>

namespace Util {

// printf-style formatting; the result may have any length.
std::string format(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The current local time formatted by strftime; "error" when the result is empty or longer
// than 99 characters.
std::string formatTime(const char* fmt);

// A time in seconds to a tenth, without trailing zeros ("30", "0.5", "12.3"), for messages.
std::string formatSeconds(double seconds);

} // namespace Util
