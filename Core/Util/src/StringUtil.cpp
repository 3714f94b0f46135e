/*
 * Edits text by searching and copying, and takes paths apart. simplifyWhitespace is built from
 * replaceAll and trim, and trim from the two one-sided trims.
 */
#include "StringUtil.h"

#include <algorithm>
#include <cctype>

namespace Util {

std::string replaceAll(const std::string& text, const std::string& what, const std::string& by)
{
    // An empty `what` matches at every position, so the loop below would never end.
    if (what.empty())
        return text;
    std::string result = text;
    std::size_t pos = 0;
    while ((pos = result.find(what, pos)) != std::string::npos) {
        result.replace(pos, what.size(), by);
        // Without this step a `by` that contains `what` would be found again for ever: replacing
        // "a" by "aa" turns "aba" into "aabaa".
        pos += by.size();
    }
    return result;
}

std::string trimLeft(const std::string& text, const std::string& characters)
{
    const std::size_t first = text.find_first_not_of(characters);
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string trimRight(const std::string& text, const std::string& characters)
{
    const std::size_t last = text.find_last_not_of(characters);
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string trim(const std::string& text, const std::string& characters)
{
    return trimLeft(trimRight(text, characters), characters);
}

void simplifyWhitespace(std::string& text)
{
    // Tabs go first, so that a tab next to a space counts as a pair below.
    std::replace(text.begin(), text.end(), '\t', ' ');
    // One pass, searching on behind each inserted space: a run of four spaces keeps two.
    text = replaceAll(text, "  ", " ");
    text = trim(text, " ");
}

void splitPath(const std::string& path, std::string& folder, std::string& baseName, std::string& extension)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    folder = path.substr(0, nameStart);
    const std::size_t dot = path.find_last_of('.');
    // A dot in the folder part starts no extension: in "a.b/file" the dot is at 1 and the name
    // starts at 4.
    if (dot == std::string::npos || dot < nameStart) {
        baseName = path.substr(nameStart);
        extension.clear();
        return;
    }
    baseName = path.substr(nameStart, dot - nameStart);
    extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
}

std::string shortenText(const std::string& text, std::size_t maxLength, unsigned mode)
{
    // This also keeps the subtractions from text.size() below from wrapping under zero.
    if (text.size() <= maxLength + 7)
        return text;
    if (mode > 2)
        mode = 2;
    switch (mode) {
    case 0:
        return "[...]" + text.substr(text.size() - maxLength);
    case 1: {
        // A maxLength of 10 or 11 keeps 6 characters at the start and 5 at the end; a maxLength of
        // 1 leaves just the marker.
        const std::size_t head = maxLength / 2 + (maxLength > 1 ? 1 : 0);
        return text.substr(0, head) + "[...]" + text.substr(text.size() - maxLength / 2);
    }
    default:
        return text.substr(0, maxLength) + "[...]";
    }
}

} // namespace Util
