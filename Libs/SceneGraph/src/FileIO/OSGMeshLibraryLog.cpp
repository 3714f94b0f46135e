#include "OSGMeshLibraryLog.h"

#include "OSGLog.h"

#include <assimp/DefaultLogger.hpp>
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Logger.hpp>

#include <algorithm>
#include <memory>
#include <mutex>

namespace OSG
{

namespace
{

// The import of this thread that listens, if one does.
thread_local MeshLibraryLog* listeningLog = nullptr;

// The import library's one logger, for every import of the program: it hands the errors to the
// import whose thread they come from. The library logs on the thread that reads.
class ErrorsToTheImport : public Assimp::Logger
{
  public:
    bool attachStream(Assimp::LogStream*, unsigned int) override { return false; }
    bool detachStream(Assimp::LogStream*, unsigned int) override { return false; }

  protected:
    void OnDebug(const char*) override {}
    void OnVerboseDebug(const char*) override {}
    void OnInfo(const char*) override {}
    void OnWarn(const char*) override {}
    void OnError(const char* message) override
    {
        if(listeningLog != nullptr && message != nullptr)
            listeningLog->add(message);
    }
};

// Set once, before any import reads, and kept: the library reads its logger without a lock.
void installLogger()
{
    static std::once_flag installed;
    std::call_once(installed, [] { Assimp::DefaultLogger::set(new ErrorsToTheImport); });
}

const char OffSkippedFacesMessage[] = "OFF: Faces with zero indices aren't allowed";
const char OffFaceCountMessage[]    = "OFF: The number of faces in the header is incorrect";
const char UnusedNormalsMessage[]   = "FindInvalidDataProcess fails on mesh normals: ";

std::string counted(UInt64 count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A text file read as the import library's text readers take it (whole, a UTF-8 byte-order mark
// dropped, ending at its end or at its first null byte), in pieces, so that reading it again
// costs no memory of its size.
class TextCursor
{
  public:
    explicit TextCursor(Assimp::IOStream& stream) : _stream(stream)
    {
        if(peek(0) == '\xEF' && peek(1) == '\xBB' && peek(2) == '\xBF')
            _at = 3;
    }

    // The character `ahead` of the cursor; '\0' at the text's end.
    char peek(size_t ahead = 0)
    {
        while(_at + ahead >= _buffer.size() && !_ended)
            fill();
        return _at + ahead < _buffer.size() ? _buffer[_at + ahead] : '\0';
    }

    // Past the next character, which is no '\0'.
    void advance() { ++_at; }

  private:
    void fill()
    {
        _buffer.erase(_buffer.begin(), _buffer.begin() + static_cast<std::ptrdiff_t>(_at));
        _at                = 0;
        const size_t size  = _buffer.size();
        const size_t piece = size_t(64) << 10;
        _buffer.resize(size + piece);
        const size_t got = _stream.Read(&_buffer[size], 1, piece);
        _buffer.resize(size + got);
        _ended = got == 0;
    }

    Assimp::IOStream& _stream;
    std::vector<char> _buffer;
    size_t            _at    = 0;
    bool              _ended = false;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n' || c == '\0' || c == '\f';
}

void skipSpacesAndLineEnds(TextCursor& text)
{
    for(char c = text.peek(); isSpace(c) || c == '\r' || c == '\n'; c = text.peek())
        text.advance();
}

void skipLine(TextCursor& text)
{
    for(char c = text.peek(); c != '\r' && c != '\n' && c != '\0'; c = text.peek())
        text.advance();
    for(char c = text.peek(); c == '\r' || c == '\n'; c = text.peek())
        text.advance();
}

// The OFF reader's step to its header's next word, past comment lines.
void nextToken(TextCursor& text)
{
    skipSpacesAndLineEnds(text);
    for(char c = text.peek(); c == '#' || c == '\n' || c == '\r'; c = text.peek())
    {
        skipLine(text);
        skipSpacesAndLineEnds(text);
    }
}

// A number as the import library reads it (its digits, wrapping as an unsigned int does).
unsigned int readNumber(TextCursor& text)
{
    unsigned int value = 0;
    for(char c = text.peek(); c >= '0' && c <= '9'; c = text.peek())
    {
        value = value * 10u + static_cast<unsigned int>(c - '0');
        text.advance();
    }
    return value;
}

// The library's next line: at most this many characters (the rest of a longer one is a line of
// its own), the line ends after it skipped; false at the text's end.
const size_t LineCharacters = 4096;

bool lineStart(TextCursor& text)
{
    return text.peek() != '\0';
}

// True when the line was cut: what follows is the rest of it.
bool lineEnd(TextCursor& text, size_t read)
{
    for(; read < LineCharacters && !isLineEnd(text.peek()); ++read)
        text.advance();
    const bool cut = !isLineEnd(text.peek());
    for(char c = text.peek(); isLineEnd(c) && c != '\0'; c = text.peek())
        text.advance();
    return cut;
}

} // namespace

MeshLibraryLog::Listening::Listening(MeshLibraryLog& log) : _before(listeningLog)
{
    installLogger();
    listeningLog = &log;
}

MeshLibraryLog::Listening::~Listening()
{
    listeningLog = _before;
}

void MeshLibraryLog::add(const std::string& message)
{
    std::string text = message;
    while(!text.empty() && (text.back() == '\n' || text.back() == '\r' || isSpace(text.back())))
        text.pop_back();
    // The library's messages quote the model (the names of its materials, groups and files).
    text = printableForLog(text);
    for(Message& known : _messages)
    {
        if(known.text == text)
        {
            ++known.count;
            return;
        }
    }
    if(_messages.size() < MaxMessages)
        _messages.push_back({text, 1});
    else
        ++_others;
}

std::vector<std::string> MeshLibraryLog::lines(const std::string& error, Assimp::IOSystem& io,
                                               const std::string& path) const
{
    // The OFF reader's faces, counted in the file where its messages need them: it logs one message
    // for two kinds of face it skips, and looks for as many faces more in lines that are not there.
    OffSkippedFaces offFaces;
    bool            offFacesCounted = false;
    UInt64          offSkipped      = 0;
    const auto      countedOffFaces = [&]() -> const OffSkippedFaces& {
        if(!offFacesCounted)
            offFaces = countOffSkippedFaces(io, path);
        offFacesCounted = true;
        return offFaces;
    };
    for(const Message& message : _messages)
        offSkipped = message.text == OffSkippedFacesMessage ? message.count : offSkipped;
    const auto offFacesAgree = [&] {
        if(offSkipped == 0)
            return false;
        const OffSkippedFaces& faces = countedOffFaces();
        return faces.read && faces.none + faces.overNine + faces.piecesSkipped == offSkipped;
    };

    std::vector<std::string> said;
    for(const Message& message : _messages)
    {
        if(message.text == error)
            continue;
        if(message.text == OffSkippedFacesMessage)
        {
            if(!offFacesAgree())
            {
                said.push_back(counted(message.count, "face of no corners or of more than nine was not read",
                                       "faces of no corners or of more than nine were not read"));
                continue;
            }
            const OffSkippedFaces& faces = countedOffFaces();
            if(faces.pieces > 0)
                said.push_back(counted(faces.pieces,
                                       "piece of a face line longer than 4096 characters was read as a face",
                                       "pieces of face lines longer than 4096 characters were read as faces"));
            if(faces.overNine > 0)
                said.push_back(counted(faces.overNine, "face of more than nine corners was not read",
                                       "faces of more than nine corners were not read"));
            if(faces.none > 0)
                said.push_back(
                    counted(faces.none, "face of no corners was not read", "faces of no corners were not read"));
            // The reader keeps room for the faces its header gives less those it skipped: faces it
            // reads past that room are dropped.
            const UInt64 room = faces.declared - std::min(faces.declared, offSkipped);
            if(faces.kept > room)
                said.push_back("the last " + counted(faces.kept - room, "face read was", "faces read were") +
                               " not kept either");
            continue;
        }
        // It says so when it looked for more faces than the file's lines after those it skipped,
        // whose count the header gave right.
        if(message.text == OffFaceCountMessage && offFacesAgree())
        {
            const OffSkippedFaces& faces = countedOffFaces();
            if(faces.ended && faces.kept + offSkipped - faces.pieces == faces.declared)
                continue;
        }
        // The check drops normals it finds unusable (zero vectors, as many STL writers leave them),
        // and the import makes them of the faces: nothing fails.
        if(message.text.compare(0, sizeof(UnusedNormalsMessage) - 1, UnusedNormalsMessage) == 0)
        {
            said.push_back(
                "the normals of " +
                counted(message.count, "mesh were made from its faces", "meshes were made from their faces") +
                ": the import library did not use those the file gives (" +
                message.text.substr(sizeof(UnusedNormalsMessage) - 1) + ")");
            continue;
        }
        std::string text = message.text;
        if(!text.empty() && text.back() == '.')
            text.pop_back();
        said.push_back(text + " (" + (message.count == 1 ? std::string("once") : counted(message.count, "", "times")) +
                       ")");
    }
    if(_others > 0)
        said.push_back(counted(_others, "more error", "more errors") + " of the import library, in other words");
    return said;
}

OffSkippedFaces countOffSkippedFaces(Assimp::IOSystem& io, const std::string& path)
{
    OffSkippedFaces                                    faces;
    const auto                                         close = [&io](Assimp::IOStream* stream) { io.Close(stream); };
    std::unique_ptr<Assimp::IOStream, decltype(close)> stream(io.Open(path.c_str(), "rb"), close);
    if(stream == nullptr)
        return faces;
    TextCursor text(*stream);
    // The header: the letters of the kinds of data each vertex has, the word "OFF" (which may be
    // left out), the dimension where "n" asks for it, and the counts of vertices, faces and edges.
    nextToken(text);
    size_t letters = text.peek(0) == 'S' && text.peek(1) == 'T' ? 2 : 0;
    for(char optional : {'C', 'N', '4'})
        letters += text.peek(letters) == optional ? 1 : 0;
    const bool dimension = text.peek(letters) == 'n';
    letters += dimension ? 1 : 0;
    if(text.peek(letters) == 'O' && text.peek(letters + 1) == 'F' && text.peek(letters + 2) == 'F')
        letters += 3;
    for(size_t i = 0; i < letters; ++i)
        text.advance();
    nextToken(text);
    if(dimension)
    {
        if(readNumber(text) > 3)
            return faces;
        nextToken(text);
    }
    const unsigned int vertices = readNumber(text);
    nextToken(text);
    faces.declared = readNumber(text);
    nextToken(text);
    readNumber(text);
    nextToken(text);
    if(vertices == 0 || faces.declared == 0)
        return faces;
    faces.read = true;
    for(unsigned int i = 0; i < vertices && lineStart(text); ++i)
        lineEnd(text, 0);
    // A face skipped takes no place: the reader reads on until it has the faces the header gives.
    bool piece = false; // the line is the rest of a longer one
    while(faces.kept < faces.declared)
    {
        if(!lineStart(text))
        {
            faces.ended = true;
            break;
        }
        size_t read = 0;
        for(; read < LineCharacters && isSpace(text.peek()); ++read)
            text.advance();
        unsigned int corners = 0;
        for(char c = text.peek(); read < LineCharacters && c >= '0' && c <= '9'; c = text.peek(), ++read)
        {
            corners = corners * 10u + static_cast<unsigned int>(c - '0');
            text.advance();
        }
        const bool skipped = corners == 0 || corners > 9;
        faces.kept += skipped ? 0 : 1;
        if(piece)
        {
            ++faces.pieces;
            faces.piecesSkipped += skipped ? 1 : 0;
        }
        else if(corners == 0)
            ++faces.none;
        else if(corners > 9)
            ++faces.overNine;
        piece = lineEnd(text, read);
    }
    return faces;
}

} // namespace OSG
