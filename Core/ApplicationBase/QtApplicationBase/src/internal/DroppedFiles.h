#pragma once
// The local files a drop names. Only file URLs count, taken as local paths; other URLs (web
// addresses, ...) are ignored, so a drop can never make the program read something it was not
// given as a file.

#include <string>
#include <vector>

class QMimeData;

struct DroppedFiles
{
    enum class Outcome
    {
        NoUrls,    // the data holds no URL at all
        EmptyPath, // a file URL without a path: the drop is refused as a whole
        Files,     // `paths` holds the local files, in drop order (may be empty)
    };

    Outcome outcome = Outcome::NoUrls;
    std::vector<std::string> paths;
    // The URLs that are not local files, as text.
    std::vector<std::string> ignored;
};

DroppedFiles droppedFiles(const QMimeData* data);
