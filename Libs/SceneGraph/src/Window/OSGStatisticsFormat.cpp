/*
 * Turns a statistics value into text by walking a format once, copying plain characters and
 * rebuilding each conversion into a fresh specifier before snprintf sees it. The caller's format
 * never reaches printf directly, so exactly one argument of the matching type is read per
 * conversion. An element with an empty format bypasses this and prints its own string.
 */
#include "OSGStatisticsFormat.h"

#include "OSGStatCollector.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace OSG
{

namespace
{
// The specifier must match the flag: integer ones carry "ll" and get the value rounded to a long
// long, the others get the double. Text past 127 characters is truncated by snprintf.
std::string printed(const char* spec, Real64 value, bool integer)
{
    char text[128];
    if(integer)
        std::snprintf(text, sizeof(text), spec, static_cast<long long>(std::llround(value)));
    else
        std::snprintf(text, sizeof(text), spec, value);
    return text;
}

// The digits of a width or precision from `j` on, as a number of at most MaxFormatDigits,
// appended to `spec`; `cut` is set when the number was larger.
void appendDigits(const std::string& format, size_t& j, std::string& spec, bool& cut)
{
    UInt32 number = 0;
    bool   any    = false;
    while(j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
    {
        any = true;
        // Growth stops once the number is past the limit, so a long run of digits cannot overflow,
        // yet the loop still consumes them: "999" stops at 99, which is then cut to 64.
        if(number <= MaxFormatDigits)
            number = number * 10 + static_cast<UInt32>(format[j] - '0');
        ++j;
    }
    // Without digits nothing is added; a lone dot, as in "%.f", then means precision zero to
    // printf.
    if(!any)
        return;
    if(number > MaxFormatDigits)
    {
        number = MaxFormatDigits;
        cut    = true;
    }
    spec += std::to_string(number);
}
} // namespace

std::string formatStatValue(Real64 value, const std::string& format, bool* cut)
{
    bool        wasCut = false;
    std::string result;
    size_t      i = 0;
    while(i < format.size())
    {
        const char c = format[i];
        if(c != '%')
        {
            result += c;
            ++i;
            continue;
        }
        if(i + 1 < format.size() && format[i + 1] == '%')
        {
            result += '%';
            i += 2;
            continue;
        }
        // Must come before the general parsing, where M is no conversion and the text would be
        // kept as written. 1572864 bytes show as 1.50.
        if(format.compare(i, 3, "%MB") == 0)
        {
            result += printed("%.2f", value / (1024.0 * 1024.0), false);
            i += 3;
            continue;
        }

        // %[r][flags][width][.precision][length]conversion
        size_t j          = i + 1;
        bool   reciprocal = false;
        if(j < format.size() && format[j] == 'r')
        {
            reciprocal = true;
            ++j;
        }
        std::string spec = "%";
        // Each flag once: a run of them says no more than that.
        for(; j < format.size() && std::strchr("-+ #0", format[j]) != nullptr; ++j)
            if(spec.find(format[j]) == std::string::npos)
                spec += format[j];
        appendDigits(format, j, spec, wasCut);
        if(j < format.size() && format[j] == '.')
        {
            spec += format[j++];
            appendDigits(format, j, spec, wasCut);
        }
        // Length modifiers are dropped because the argument's type is chosen here: "%d" and "%ld"
        // both become "%lld".
        while(j < format.size() && std::strchr("hlLqjzt", format[j]) != nullptr)
            ++j;
        // This also catches "%s", "%n" and "%*d", which would make printf read an argument that is
        // not passed.
        if(j >= format.size() || std::strchr("diouxXfFeEgG", format[j]) == nullptr)
        {
            // Not a conversion: kept as written.
            result.append(format, i, j - i);
            // The character at j is left for the next round, as it may start a conversion: "%5%d"
            // keeps "%5" and then converts "%d".
            i = j;
            continue;
        }
        const char conversion = format[j];
        const bool integer    = std::strchr("diouxX", conversion) != nullptr;
        if(integer)
            spec += "ll";
        spec += conversion;

        Real64 shown = value;
        if(reciprocal)
            shown = value != 0.0 ? 1.0 / value : 0.0;
        // For "%r.1f" and a value of 0.02 the specifier is "%.1f" and the text 50.0.
        result += printed(spec.c_str(), shown, integer);
        i = j + 1;
    }
    if(cut != nullptr)
        *cut = wasCut;
    return result;
}

std::string formatStatElem(const StatElem& elem, const std::string& format, bool* cut)
{
    if(cut != nullptr)
        *cut = false;
    if(!format.empty())
        return formatStatValue(elem.getValue(), format, cut);
    std::string value;
    elem.putToString(value);
    const StatElemDescBase* desc = elem.getDesc();
    return (desc != nullptr ? desc->getDescription() : std::string()) + ": " + value;
}

} // namespace OSG
