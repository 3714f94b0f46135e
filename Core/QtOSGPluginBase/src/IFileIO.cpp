/*
 * Turns the filter strings of reader and writer plug-ins into file-dialog filters and matches them
 * against file suffixes. One template builds both dialog filters, with the interface type choosing
 * which plug-in instances are asked. Matching takes its own route: it splits a single plug-in's
 * filter into entries and patterns and compares each pattern with the wanted suffix. No state is
 * kept between calls, so every call asks the plug-ins again.
 */
#include "IFileIO.h"

#include "IKernel.h"
#include "Logger.h"
#include "PluginFactory.h"

#include <QFileInfo>

#include <algorithm>
#include <locale>
#include <vector>

namespace {

const std::string allFiles = "All Files (*.*)";

// Works byte by byte in the global locale current at the call, so a multi-byte UTF-8 character is
// not lowered as a unit.
std::string toLower(std::string text)
{
    const std::locale locale;
    for (char& c : text)
        c = std::tolower(c, locale);
    return text;
}

// Splits at every occurrence of `separator`, empty pieces kept.
std::vector<std::string> split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // For "a;;b" the separator is found at 1, "a" is stored and start becomes 3; the piece after
    // the loop is "b". Empty text gives one empty piece.
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// The dialog entries of one filter string: cut at each ";;" from the left; an empty remainder ends
// the cutting.
std::vector<std::string> dialogEntries(const std::string& filter)
{
    std::vector<std::string> entries;
    std::string rest = filter;
    // Unlike split, a trailing separator adds nothing: "A;;" gives just "A". A leading one still
    // gives an empty entry.
    while (!rest.empty()) {
        const std::size_t at = rest.find(";;");
        if (at == std::string::npos) {
            entries.push_back(rest);
            break;
        }
        entries.push_back(rest.substr(0, at));
        rest.erase(0, at + 2);
    }
    return entries;
}

// The text between the entry's first "(" and its first ")", as the dialog's pattern list.
std::string patternsOf(const std::string& entry)
{
    const std::size_t open = entry.find('(');
    const std::size_t close = entry.find(')');
    const std::size_t begin = open == std::string::npos ? 0 : open + 1;
    // Without a closing parenthesis after the opening one, everything behind "(" counts as
    // patterns, or the whole entry when there is no "(".
    if (close == std::string::npos || (open != std::string::npos && close < open))
        return entry.substr(std::min(begin, entry.size()));
    return entry.substr(begin, close - begin);
}

template <class Interface>
std::string createFilter(IKernel* kernel, bool withAllFiles, bool withAllSupported, std::string* selected)
{
    std::vector<std::string> entries;
    std::string patterns;
    const PluginFactory* factory = kernel ? kernel->getPluginFactory() : nullptr;
    if (factory) {
        for (Interface* plugin : factory->getInstances<Interface>()) {
            for (const std::string& entry : dialogEntries(plugin->getFilter())) {
                // Catch-all entries of plug-ins are dropped here; the shared one is added below
                // only when asked for.
                if (entry.find("*.*") != std::string::npos)
                    continue;
                if (!patterns.empty() && entry.find(patterns) != std::string::npos)
                    continue;
                entries.push_back(entry);
                if (!patterns.empty())
                    patterns += ' ';
                patterns += patternsOf(entry);
            }
        }
    }
    // Only the entries are sorted; the joined patterns keep the order in which the plug-ins gave
    // them.
    std::sort(entries.begin(), entries.end());

    std::string result;
    for (const std::string& entry : entries)
        result += (result.empty() ? "" : ";;") + entry;
    // Cleared first, so the caller gets an empty string when neither extra entry is added. When
    // both are, the later assignment wins and "All Supported Files" is preselected.
    if (selected)
        selected->clear();
    if (withAllFiles) {
        result += (result.empty() ? "" : ";;") + allFiles;
        if (selected)
            *selected = allFiles;
    }
    if (withAllSupported && !patterns.empty()) {
        const std::string allSupported = "All Supported Files (" + patterns + ")";
        if (selected)
            *selected = allSupported;
        // Needs no check for an empty result: non-empty patterns mean that at least one entry was
        // joined before.
        result += ";;" + allSupported;
    }
    return result;
}

} // namespace

IFileIO::~IFileIO() = default;

bool IFileIO::matchesFilter(IFileIO* fileIO, const std::string& suffix)
{
    if (!fileIO)
        return false;
    // Patterns are compared as whole text, not as wildcards: "*.*" does not match "*.osg", and a
    // blank after ";" makes a pattern differ.
    const std::string target = "*." + suffix;
    for (const std::string& entry : split(fileIO->getFilter(), ";;")) {
        // Searching from the end lets the description hold parentheses itself: "Scene (old)
        // (*.osb)" yields "*.osb".
        const std::size_t open = entry.rfind('(');
        const std::size_t close = entry.rfind(')');
        if (open == std::string::npos || close == std::string::npos || open > close) {
            VLOG_INFO << "invalid filter string " << entry << "\n";
            // A bad entry does not end the search; later entries can still match. The empty piece
            // after a trailing ";;" also ends up here.
            continue;
        }
        for (const std::string& pattern : split(entry.substr(open + 1, close - open - 1), ";"))
            if (toLower(pattern) == target)
                return true;
    }
    return false;
}

std::string IFileIO::createReaderFilter(IKernel* kernel, bool withAllFiles, bool withAllSupported,
                                        std::string* selected)
{
    return createFilter<INodeReader>(kernel, withAllFiles, withAllSupported, selected);
}

std::string IFileIO::createWriterFilter(IKernel* kernel, bool withAllFiles, bool withAllSupported,
                                        std::string* selected)
{
    return createFilter<INodeWriter>(kernel, withAllFiles, withAllSupported, selected);
}

std::list<INodeReader*> IFileIO::collectReaders(const PluginFactory* factory)
{
    return factory ? factory->getInstances<INodeReader>() : std::list<INodeReader*>();
}

std::list<INodeWriter*> IFileIO::collectWriters(const PluginFactory* factory)
{
    return factory ? factory->getInstances<INodeWriter>() : std::list<INodeWriter*>();
}

// Looks only at the path text, so the file need not exist. "a.tar.GZ" gives "gz", in the lower
// case that matchesFilter expects.
std::string IFileIO::fileSuffix(const std::string& path)
{
    return toLower(QFileInfo(QString::fromStdString(path)).suffix().toStdString());
}
