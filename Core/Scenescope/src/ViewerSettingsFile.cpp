/*
 * Turns the viewer's text settings into values, line by line, with defaults for whatever is
 * absent. Each reader opens the settings anew, taking the user file or, for cluster and stereo
 * settings, the default file when the user file cannot be read. The two files are never merged.
 * readViewerSettings combines the three readers for the viewer's construction.
 */
#include "ViewerSettingsFile.h"

#include "Logger.h"
#include "RegularFile.h"

#include <sstream>

namespace {

// The content of a settings file, read only when it is a regular file of bounded size: a named
// pipe would block the viewer's construction for good, a link to an endless device would be read
// until memory runs out. A file that is there but refused is reported.
bool readSettingsFile(const std::string& path, std::string& text)
{
    std::string error;
    if (Util::RegularFile::read(path, Util::RegularFile::MaxSettingsBytes, text, error))
        return true;
    // A missing file is an ordinary case and stays silent.
    if (Util::RegularFile::exists(path))
        VLOG_WARN << "Viewer settings not read: " << error << ".";
    return false;
}

// The user file when it can be read, else the default file (when allowed).
bool openSettings(std::istringstream& file, const ConfigFileLocation& location, bool defaultToo)
{
    std::string text;
    // The default file is tried only after the user file has failed, so a readable user file hides
    // it completely, even when it lacks a keyword.
    if (!readSettingsFile(location.getUserPath(), text)
        && !(defaultToo && readSettingsFile(location.getDefaultPath(), text)))
        return false;
    file.str(text);
    return true;
}

bool isComment(const std::string& line)
{
    // Leading blanks are allowed before the '#'. An empty line is no comment, but it matches no
    // keyword either.
    const std::size_t first = line.find_first_not_of(" \t\r\n");
    return first != std::string::npos && line[first] == '#';
}

bool contains(const std::string& line, const char* key)
{
    return line.find(key) != std::string::npos;
}

// The words after the first one.
std::vector<std::string> values(const std::string& line)
{
    // "CLUSTER_SERVERS a b" gives "a" and "b"; a line with the keyword alone gives an empty list.
    std::istringstream words(line);
    std::vector<std::string> result;
    std::string word;
    words >> word;
    while (words >> word)
        result.push_back(word);
    return result;
}

} // namespace

ClusterSettings readClusterSettings(const ConfigFileLocation& location)
{
    ClusterSettings settings;
    std::istringstream file;
    if (!openSettings(file, location, true))
        return settings;
    for (std::string line; std::getline(file, line);) {
        if (isComment(line))
            continue;
        const std::vector<std::string> words = values(line);
        // The second word of the line, which is the first value, or empty text when there is none.
        const std::string second = words.empty() ? std::string() : words.front();
        if (contains(line, "CLUSTER_SERVERS")) {
            // Servers add up over several lines, whereas for the single-valued keywords a later
            // line replaces an earlier one.
            settings.servers.insert(settings.servers.end(), words.begin(), words.end());
        } else if (contains(line, "CLUSTER_CONNECTION_TYPE")) {
            if (!words.empty())
                settings.connectionType = second;
        } else if (contains(line, "CLUSTER_MODE")) {
            if (second == "CLUSTER_MULTI_DISPLAY_WINDOW_CLIENT")
                settings.mode = 1;
        } else if (contains(line, "CLUSTER_SERVICE_ADDRESS")) {
            settings.serviceAddress = second;
        } else if (contains(line, "CLUSTER_SERVICE_PORT")) {
            // A word that is no port number keeps the port read so far.
            std::istringstream number(second);
            unsigned long port = 0;
            // The digit test comes first because stream extraction alone would take "80x" as 80
            // and accept a minus sign. An empty word passes that test but fails the extraction.
            // The upper limit keeps the cast to 32 bits from cutting off a larger value.
            if (second.find_first_not_of("0123456789") == std::string::npos && (number >> port) && port <= 0xFFFFFFFFul)
                settings.servicePort = static_cast<std::uint32_t>(port);
            else
                VLOG_WARN << "CLUSTER_SERVICE_PORT '" << second << "' is no port number; the port stays "
                          << settings.servicePort << ".";
        } else if (contains(line, "CLUSTER_INTERFACE")) {
            settings.connectionInterface = second;
        }
    }
    return settings;
}

int readStereoMode(const ConfigFileLocation& location)
{
    std::istringstream file;
    if (!openSettings(file, location, true))
        return STEREO_NONE;
    // The first line with "STEREO_" that is no comment decides, and later ones are not read. It
    // must consist of the keyword alone, as the whole line is compared.
    for (std::string line; std::getline(file, line);) {
        if (isComment(line) || !contains(line, "STEREO_"))
            continue;
        if (line == "STEREO_QUAD_BUFFER")
            return STEREO_QUAD_BUFFER;
        if (line == "STEREO_SIDE_BY_SIDE_LR")
            return STEREO_SIDE_BY_SIDE_LR;
        if (line == "STEREO_SIDE_BY_SIDE_RL")
            return STEREO_SIDE_BY_SIDE_RL;
        VLOG_ERROR << "Stereo mode '" << line << "' unknown.\n";
        return STEREO_NONE;
    }
    return STEREO_NONE;
}

// Looks at the user file only, so a default file cannot switch this on. The presence of the
// keyword is enough; no value is parsed.
bool readIndirectRendering(const ConfigFileLocation& location)
{
    std::istringstream file;
    if (!openSettings(file, location, false))
        return false;
    for (std::string line; std::getline(file, line);)
        if (contains(line, "INDIRECT_RENDERING"))
            return true;
    return false;
}

ViewerSettings readViewerSettings(const std::function<ConfigFileLocation()>& locate)
{
    ViewerSettings settings;
    // The location is asked for again before each read, so locate is called three times and must
    // be repeatable.
    settings.cluster = readClusterSettings(locate());
    settings.stereoMode = readStereoMode(locate());
    settings.indirectRendering = readIndirectRendering(locate());
    return settings;
}
