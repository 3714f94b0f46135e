// What the import library says about a model while it reads it, for the program's log. The library
// drops what it cannot read and tells only its own log, which nothing showed: the faces of more than
// nine corners of an OFF file, caps of a cylinder left open. Its errors (not its warnings, info or
// debug lines) are kept here, each distinct message once with how often it came, the control
// characters of the model's text they quote escaped (printableForLog, OSGLog.h); a message known to
// mislead is said as what happened.
#pragma once

#include "OSGBaseTypes.h"

#include <string>
#include <vector>

namespace Assimp
{
class IOSystem;
}

namespace OSG
{

class MeshLibraryLog
{
  public:
    // The most distinct messages kept: the same fault repeats one message, a model shows a few;
    // further ones are counted.
    static constexpr UInt32 MaxMessages = 16;

    struct Message
    {
        std::string text;
        UInt64      count;
    };

    MeshLibraryLog()                                 = default;
    MeshLibraryLog(const MeshLibraryLog&)            = delete;
    MeshLibraryLog& operator=(const MeshLibraryLog&) = delete;

    // While one lives, the import library's errors on the thread that made it go to `log`.
    class Listening
    {
      public:
        explicit Listening(MeshLibraryLog& log);
        ~Listening();
        Listening(const Listening&)            = delete;
        Listening& operator=(const Listening&) = delete;

      private:
        MeshLibraryLog* _before;
    };

    void add(const std::string& message);

    const std::vector<Message>& getMessages() const { return _messages; }
    // Errors left out past MaxMessages distinct ones.
    UInt64 getOthers() const { return _others; }

    // The lines for the program's log of the model `path` (read again through `io` where a
    // message needs it): each message with its count, less those that say `error`, the import's
    // own error, which is told apart.
    std::vector<std::string> lines(const std::string& error, Assimp::IOSystem& io, const std::string& path) const;

  private:
    std::vector<Message> _messages;
    UInt64               _others = 0;
};

// The faces that the import library's OFF reader skips, counted in the file as it reads it. It
// skips a face of no corners or of more than nine, and logs one message for both kinds, which says
// zero indices. A face skipped takes no place: it reads on until it has kept as many faces as the
// header gives, or the text ends (and then logs that the header's count is wrong), but it keeps
// room for as many as the header gives less those it skipped. It reads a line of at most 4096
// characters, and the rest of a longer one as lines of their own: the rest of a face line is read as
// faces, kept or skipped by the number it starts with.
struct OffSkippedFaces
{
    bool   read          = false; // the file was read up to its faces
    UInt64 declared      = 0;     // the faces its header gives
    UInt64 kept          = 0;     // the lines read as faces and kept
    UInt64 none          = 0;     // faces of no corners
    UInt64 overNine      = 0;     // faces of more than nine corners
    UInt64 pieces        = 0;     // pieces of face lines read as faces
    UInt64 piecesSkipped = 0;     // those of them skipped as faces of no or more than nine corners
    bool   ended         = false; // the text ended before the reader had kept the faces it looked for
};
OffSkippedFaces countOffSkippedFaces(Assimp::IOSystem& io, const std::string& path);

} // namespace OSG
