/*
 * Builds message texts: printf-style strings, the current local time and rounded seconds. The
 * functions share no state here, and each returns a string of its own.
 */
#include "Format.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <vector>

namespace Util {

std::string format(const char* fmt, ...)
{
    // Most texts fit the first buffer; longer ones are formatted again at their exact size.
    char buffer[2048];
    va_list args;
    va_start(args, fmt);
    va_list retry;
    // The first vsnprintf uses up args, so a second pass needs a copy made beforehand.
    va_copy(retry, args);
    const int needed = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);

    std::string result;
    if (needed < 0) {
        result.clear();
    } else if (static_cast<std::size_t>(needed) < sizeof buffer) {
        result.assign(buffer, static_cast<std::size_t>(needed));
    } else {
        // One byte more for the terminating null: a text of exactly 2048 characters already comes
        // here.
        std::vector<char> large(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(large.data(), large.size(), fmt, retry);
        result.assign(large.data(), static_cast<std::size_t>(needed));
    }
    va_end(retry);
    return result;
}

std::string formatTime(const char* fmt)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[100];
    const std::size_t length = std::strftime(buffer, sizeof buffer, fmt, &local);
    if (length == 0)
        return "error";
    return std::string(buffer, length);
}

std::string formatSeconds(double seconds)
{
    // 12.34 becomes 123.4, 123 and 12.3, printed as "12.300000" and cut to "12.3"; 30 is cut to
    // "30." and then loses its point.
    std::string text = std::to_string(std::round(seconds * 10) / 10);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

} // namespace Util
