#pragma once
// Small text and path helpers, and the shortening of long texts for log lines.

#include <cstddef>
#include <string>

namespace Util {

// Replaces every occurrence of `what`, searching on behind each inserted replacement.
std::string replaceAll(const std::string& text, const std::string& what, const std::string& by);

std::string trimLeft(const std::string& text, const std::string& characters = " \t\r\n");
std::string trimRight(const std::string& text, const std::string& characters = " \t\r\n");
std::string trim(const std::string& text, const std::string& characters = " \t\r\n");

// Tabs become spaces, pairs of spaces become one in a single left-to-right pass, and spaces
// at both ends go.
void simplifyWhitespace(std::string& text);

// Folder (up to and including the last separator), base name and upper-case extension.
void splitPath(const std::string& path, std::string& folder, std::string& baseName, std::string& extension);

// Shortens a text longer than maxLength + 7 characters with "[...]":
// mode 0 keeps the end, mode 1 both ends, mode 2 (and above) the start.
std::string shortenText(const std::string& text, std::size_t maxLength, unsigned mode);

} // namespace Util
