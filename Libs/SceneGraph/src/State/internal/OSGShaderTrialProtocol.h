// The messages between the calling program and the shader trial helper (OSGShaderTrialProcess.h).
// Each is a frame: its magic, the size of its fields, then the fields, plain, in the machine's own
// byte order (both sides are one build). A message's fields are listed once, in its `fields`
// function, which both sides (and the tests' stand-ins) write and read it with.
//   context  calling -> helper, once: the context to make (OSGShaderTrialContext.h)
//   ready    helper -> calling: whether it made it, and why not
//   request  calling -> helper: the stacks, a processor-time backstop, what the program is drawn
//            in and over, the values of its variables and its shaders
//   taken    helper -> calling: it read the request whole (no fields)
//   answer   helper -> calling: how the trial ended
// Each side reads frames with the functions at the end: the helper from its input (readMessage),
// the calling side as the helper's bytes come (received, readWhole). TestSupport/SceneGraph/fuzz
// fuzzes both (ShaderTrialFuzz.h).
#pragma once

#include "OSGBaseTypes.h"
#include "OSGGL.h"
#include "OSGShaderTrialContext.h"
#include "OSGShaderTrialDrawState.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace OSG
{

namespace ShaderTrialProtocol
{

const UInt32 ContextMagic = 0x32435453; // "STC2"
const UInt32 ReadyMagic   = 0x32525453; // "STR2"
const UInt32 RequestMagic = 0x32515453; // "STQ2"
const UInt32 TakenMagic   = 0x32545453; // "STT2"
const UInt32 AnswerMagic  = 0x32415453; // "STA2"

// A frame's head: the magic and the size of the fields that follow.
constexpr std::size_t HeadBytes = 4 + 8;

// The most a request may carry: the shaders of a program, each at most the shader source limit,
// and the values of its variables.
const UInt64 MaxRequestBytes = UInt64(1) << 32;
// The most room the helper's reader takes for a frame's fields ahead of the bytes that came: a head
// that claims more than comes holds at most this beside them. A request of a few MiB is read in a
// few dozen pieces, its room doubling as they come.
constexpr std::size_t PieceBytes = std::size_t(1) << 16;
// The most a text of the context message or a note may hold.
const UInt32 MaxNoteBytes = 4096;
const UInt64 MaxNameBytes = 65536;
// The most shaders and variables a request names.
const UInt32 MostShaders   = 4096;
const UInt32 MostVariables = 65536;
// The most fields of the other messages.
const UInt64 MaxContextBytes = 64 + 6 * (8 + MaxNameBytes);
const UInt64 MaxReadyBytes   = 1 + 8 + MaxNoteBytes;
const UInt64 MaxAnswerBytes  = 1;

// What an answer holds.
enum Answer : UInt8
{
    Drawn       = 0,
    NotCompiled = 1,
    NotLinked   = 2
};

// How the helper ends when it cannot go on.
enum ExitCode
{
    Done       = 0,
    BadMessage = 2,
    NoContext  = 3,
    NoStack    = 4
};

// The most primitives a trial draws: the arrays of a grid of 65,536 primitives with adjacency and 16
// inputs of four values take 100 MiB. A geometry of more is drawn with as many; the window's own
// bound on its draws sees the rest.
constexpr UInt64 MostPrimitives = 65536;
// The most pixels a trial draws into (a viewport of 3840 x 2160; a larger one is drawn scaled down to
// that, its sides in proportion): a target of more takes the trial's buffers past a few hundred MiB,
// and the window's bound on its draws sees what such a size costs.
constexpr UInt64 MostPixels = UInt64(3840) * 2160;

// The value a program's variable (a uniform) has where the window draws it.
struct Variable
{
    enum Kind : UInt8
    {
        Int    = 0, // an int or bool (not a sampler: the trial gives each its own unit)
        Float  = 1, // `count` floats: a float, vec2, vec3, vec4
        Matrix = 2  // a mat4, 16 floats by columns
    };
    std::string name;
    UInt8       kind      = Int;
    UInt8       count     = 1;
    Int32       integer   = 0;
    Real32      reals[16] = {};
};

// What the window draws the program over: the viewport's size in pixels, and its geometry's
// primitives (the kind the geometry's first primitive is: GL_POINTS, GL_LINES, GL_TRIANGLES, ...,
// and how many of them).
struct DrawnOver
{
    Int32  width      = 1;
    Int32  height     = 1;
    UInt32 mode       = 0x0004; // GL_TRIANGLES
    UInt64 primitives = 2;
};

// The kind of primitive a draw of `mode` hands a geometry stage: GL_POINTS, GL_LINES,
// GL_LINES_ADJACENCY, GL_TRIANGLES_ADJACENCY, else GL_TRIANGLES.
inline UInt32 primitiveKind(UInt32 mode)
{
    switch(mode)
    {
    case GL_POINTS:
        return GL_POINTS;
    case GL_LINES:
    case GL_LINE_STRIP:
    case GL_LINE_LOOP:
        return GL_LINES;
    case GL_LINES_ADJACENCY:
    case GL_LINE_STRIP_ADJACENCY:
        return GL_LINES_ADJACENCY;
    case GL_TRIANGLES_ADJACENCY:
    case GL_TRIANGLE_STRIP_ADJACENCY:
        return GL_TRIANGLES_ADJACENCY;
    default:
        return GL_TRIANGLES;
    }
}

// The primitives of that kind a draw of `mode` over `corners` corners makes (quads and polygons
// as the triangles they are drawn as).
inline UInt64 primitivesOf(UInt32 mode, UInt64 corners)
{
    const auto less = [corners](UInt64 n) { return corners > n ? corners - n : 0; };
    switch(mode)
    {
    case GL_POINTS:
    case GL_LINE_LOOP:
        return corners;
    case GL_LINES:
        return corners / 2;
    case GL_LINE_STRIP:
        return less(1);
    case GL_LINES_ADJACENCY:
        return corners / 4;
    case GL_LINE_STRIP_ADJACENCY:
        return less(3);
    case GL_TRIANGLES_ADJACENCY:
        return corners / 6;
    case GL_TRIANGLE_STRIP_ADJACENCY:
        return less(4) / 2;
    case GL_TRIANGLES:
        return corners / 3;
    case GL_QUADS:
        return corners / 4 * 2;
    default: // strips, fans, quad strips, polygons
        return less(2);
    }
}

// Whether a uniform of `type` is a sampler: the trial gives each its own texture unit, whatever
// value the window gives it.
inline bool isSampler(GLenum type)
{
    switch(type)
    {
    case GL_SAMPLER_1D:
    case GL_SAMPLER_2D:
    case GL_SAMPLER_3D:
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_1D_SHADOW:
    case GL_SAMPLER_2D_SHADOW:
    case GL_SAMPLER_1D_ARRAY:
    case GL_SAMPLER_2D_ARRAY:
    case GL_SAMPLER_1D_ARRAY_SHADOW:
    case GL_SAMPLER_2D_ARRAY_SHADOW:
    case GL_SAMPLER_2D_MULTISAMPLE:
    case GL_SAMPLER_2D_MULTISAMPLE_ARRAY:
    case GL_SAMPLER_CUBE_SHADOW:
    case GL_SAMPLER_BUFFER:
    case GL_SAMPLER_2D_RECT:
    case GL_SAMPLER_2D_RECT_SHADOW:
    case GL_SAMPLER_CUBE_MAP_ARRAY:
    case GL_SAMPLER_CUBE_MAP_ARRAY_SHADOW:
    case GL_INT_SAMPLER_1D:
    case GL_INT_SAMPLER_2D:
    case GL_INT_SAMPLER_3D:
    case GL_INT_SAMPLER_CUBE:
    case GL_INT_SAMPLER_1D_ARRAY:
    case GL_INT_SAMPLER_2D_ARRAY:
    case GL_INT_SAMPLER_2D_MULTISAMPLE:
    case GL_INT_SAMPLER_2D_MULTISAMPLE_ARRAY:
    case GL_INT_SAMPLER_BUFFER:
    case GL_INT_SAMPLER_2D_RECT:
    case GL_INT_SAMPLER_CUBE_MAP_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_1D:
    case GL_UNSIGNED_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_3D:
    case GL_UNSIGNED_INT_SAMPLER_CUBE:
    case GL_UNSIGNED_INT_SAMPLER_1D_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_2D_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE:
    case GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_BUFFER:
    case GL_UNSIGNED_INT_SAMPLER_2D_RECT:
    case GL_UNSIGNED_INT_SAMPLER_CUBE_MAP_ARRAY:
        return true;
    default:
        return false;
    }
}

// One shader of a program: its type (GL_VERTEX_SHADER, ...) and text.
struct ShaderText
{
    UInt32      type = 0;
    std::string text;
};

struct Ready
{
    UInt8       made = 0;
    std::string note;
};

struct Request
{
    UInt64                      compileStackBytes = 0;
    UInt64                      drawStackBytes    = 0;
    double                      seconds           = 0; // the processor-time backstop's room
    ShaderTrialDrawState::State draw;
    DrawnOver                   drawn;
    std::vector<Variable>       variables;
    std::vector<ShaderText>     shaders;
};

struct AnswerMessage
{
    UInt8 outcome = Drawn;
};

// Writes fields after a frame's head; the head's size is set by `finish`.
class Writer
{
  public:
    explicit Writer(UInt32 magic)
    {
        (*this)(magic);
        UInt64 size = 0;
        (*this)(size);
    }

    template <class T> bool operator()(const T& value)
    {
        static_assert(std::is_trivially_copyable<T>::value, "plain fields only");
        const char* bytes = reinterpret_cast<const char*>(&value);
        _data.insert(_data.end(), bytes, bytes + sizeof(T));
        return true;
    }

    // A text within `most` bytes, the reader's bound: a longer one is not written, and the
    // message is not whole (the caller refuses what its messages cannot carry; whyNotCarried).
    bool text(const std::string& text, UInt64 most)
    {
        if(text.size() > most)
            return false;
        const UInt64 size = text.size();
        (*this)(size);
        _data.insert(_data.end(), text.begin(), text.end());
        return true;
    }

    // The count of what follows, within the reader's bound.
    bool count(UInt32& count, UInt32 most) { return count <= most && (*this)(count); }

    const std::vector<char>& finish()
    {
        const UInt64 size = _data.size() - HeadBytes;
        std::memcpy(_data.data() + 4, &size, sizeof(size));
        return _data;
    }

  private:
    std::vector<char> _data;
};

// Reads fields from received bytes; false once a field would pass their end or its bound.
class Reader
{
  public:
    Reader(const char* data, std::size_t size) : _data(data), _size(size) {}

    template <class T> bool operator()(T& value)
    {
        static_assert(std::is_trivially_copyable<T>::value, "plain fields only");
        if(_size - _at < sizeof(T))
            return false;
        std::memcpy(&value, _data + _at, sizeof(T));
        _at += sizeof(T);
        return true;
    }

    bool text(std::string& text, UInt64 most)
    {
        UInt64 size = 0;
        if(!(*this)(size) || size > most || size > _size - _at)
            return false;
        text.assign(_data + _at, static_cast<std::size_t>(size));
        _at += static_cast<std::size_t>(size);
        return true;
    }

    // A count of what follows: at most `most`, and no more than bytes are left (each takes one at
    // least), so that a count makes no room for what did not come.
    bool count(UInt32& count, UInt32 most) { return (*this)(count) && count <= most && count <= _size - _at; }

    bool atEnd() const { return _at == _size; }

  private:
    const char* _data;
    std::size_t _size;
    std::size_t _at = 0;
};

// Counts the bytes of a message's fields, held to the bounds the reader holds them to: false once a
// field passes its bound.
class Sizer
{
  public:
    template <class T> bool operator()(const T&)
    {
        static_assert(std::is_trivially_copyable<T>::value, "plain fields only");
        _bytes += sizeof(T);
        return true;
    }

    bool text(const std::string& text, UInt64 most)
    {
        _bytes += sizeof(UInt64) + text.size();
        return text.size() <= most;
    }

    bool count(UInt32& count, UInt32 most)
    {
        _bytes += sizeof(count);
        return count <= most;
    }

    UInt64 bytes() const { return _bytes; }

  private:
    UInt64 _bytes = 0;
};

// ---- each message's fields, in the order both sides write and read them

template <class Io> bool fields(Io& io, ShaderTrialContext::Description& c)
{
    bool ok = io(c.kind) && io(c.api) && io(c.major) && io(c.minor) && io(c.profile) && io(c.flags) &&
              io(c.windowBits.red) && io(c.windowBits.green) && io(c.windowBits.blue) && io(c.windowBits.alpha) &&
              io(c.windowBits.depth) && io(c.windowBits.stencil) && io(c.windowBits.samples) && io(c.windowConfig);
    for(auto* text : {&c.display, &c.deviceFile, &c.deviceExtensions, &c.vendor, &c.renderer, &c.version})
        ok = ok && io.text(*text, MaxNameBytes);
    return ok;
}

template <class Io> bool fields(Io& io, Ready& ready)
{
    return io(ready.made) && io.text(ready.note, MaxNoteBytes);
}

template <class Io> bool fields(Io& io, Variable& v)
{
    return io.text(v.name, MaxNameBytes) && io(v.kind) && io(v.count) && io(v.integer) && io(v.reals) &&
           v.kind <= Variable::Matrix && v.count >= 1 && v.count <= 16;
}

template <class Io> bool fields(Io& io, Request& request)
{
    bool ok = io(request.compileStackBytes) && io(request.drawStackBytes) && io(request.seconds);
    ShaderTrialDrawState::visitFields(request.draw, [&](auto& field) { ok = ok && io(field); });
    ok = ok && request.draw.colourCount <= ShaderTrialDrawState::MostColourBuffers;
    ok = ok && io(request.drawn.width) && io(request.drawn.height) && io(request.drawn.mode) &&
         io(request.drawn.primitives);
    UInt32 variables = static_cast<UInt32>(request.variables.size());
    ok               = ok && io.count(variables, MostVariables);
    if(ok)
        request.variables.resize(variables);
    for(Variable& variable : request.variables)
        ok = ok && fields(io, variable);
    UInt32 shaders = static_cast<UInt32>(request.shaders.size());
    ok             = ok && io.count(shaders, MostShaders);
    if(ok)
        request.shaders.resize(shaders);
    for(ShaderText& shader : request.shaders)
        ok = ok && io(shader.type) && io.text(shader.text, MaxRequestBytes);
    return ok;
}

// Why a request cannot carry the program it asks for (past a bound of the helper's reader, which
// would take it for a broken message and end), empty when it can.
inline std::string whyNotCarried(Request& request)
{
    const auto number = [](UInt64 value) { return std::to_string(value); };
    if(request.shaders.size() > MostShaders)
        return "it has " + number(request.shaders.size()) + " shaders, more than a trial takes (" +
               number(MostShaders) + ")";
    if(request.variables.size() > MostVariables)
        return "it sets " + number(request.variables.size()) + " variables, more than a trial takes (" +
               number(MostVariables) + ")";
    for(const Variable& variable : request.variables)
    {
        if(variable.name.size() > MaxNameBytes)
            return "the name of its variable \"" + variable.name.substr(0, 32) + "...\" has " +
                   number(variable.name.size()) + " bytes, more than a trial takes (" + number(MaxNameBytes) + ")";
    }
    Sizer      sizer;
    const bool held = fields(sizer, request);
    if(!held || sizer.bytes() > MaxRequestBytes)
        return "its texts and values take " + number(sizer.bytes() >> 20) + " MiB, more than a trial takes (" +
               number(MaxRequestBytes >> 20) + " MiB)";
    return std::string();
}

template <class Io> bool fields(Io& io, AnswerMessage& answer)
{
    return io(answer.outcome) && answer.outcome <= NotLinked;
}

// A message's frame.
template <class Message> std::vector<char> frame(UInt32 magic, Message& message)
{
    Writer w(magic);
    fields(w, message);
    return w.finish();
}

inline std::vector<char> frame(UInt32 magic)
{
    Writer w(magic);
    return w.finish();
}

// A frame's head read from `head` (HeadBytes): false when its magic is not `magic` or its size
// passes `most`.
inline bool readHead(const char* head, UInt32 magic, UInt64 most, UInt64& size)
{
    UInt32 got = 0;
    std::memcpy(&got, head, 4);
    std::memcpy(&size, head + 4, 8);
    return got == magic && size <= most;
}

// The fields of a frame's `size` bytes into `message`: false unless they hold it exactly.
template <class Message> bool readFields(const char* data, std::size_t size, Message& message)
{
    Reader r(data, size);
    return fields(r, message) && r.atEnd();
}

// ---- the helper's side: frames read from its input

// Reads a frame of `magic` whose fields take at most `most` bytes into `message`, its bytes taken by
// `read(into, count)` (false when fewer than `count` came); false when the input ended before the
// frame began (`ended`), or what came is not such a frame. The fields are read in pieces, their
// room growing with what came.
template <class Read, class Message>
bool readMessage(Read read, UInt32 magic, UInt64 most, Message& message, bool& ended)
{
    char head[HeadBytes];
    if(!read(head, sizeof(head)))
    {
        ended = true;
        return false;
    }
    UInt64 size = 0;
    if(!readHead(head, magic, most, size))
        return false;
    std::vector<char> fields;
    while(fields.size() < size)
    {
        const std::size_t had   = fields.size();
        const std::size_t piece = static_cast<std::size_t>(std::min<UInt64>(size - had, PieceBytes));
        fields.resize(had + piece);
        if(!read(fields.data() + had, piece))
            return false;
    }
    return readFields(fields.data(), fields.size(), message);
}

// ---- the calling side: the helper's frames as they come

// How much of a frame has come: all of it, not all yet, or more than it holds (or not that frame).
enum class Whole
{
    Yes,
    NotYet,
    TooMuch
};

// How much of a frame of `magic` has come in `got`, its fields at most `most` bytes.
inline Whole frameWhole(const std::vector<char>& got, UInt32 magic, UInt64 most)
{
    if(got.size() < HeadBytes)
        return Whole::NotYet;
    UInt64 size = 0;
    if(!readHead(got.data(), magic, most, size) || got.size() - HeadBytes > size)
        return Whole::TooMuch;
    return got.size() - HeadBytes == size ? Whole::Yes : Whole::NotYet;
}

inline Whole readyWhole(const std::vector<char>& got)
{
    return frameWhole(got, ReadyMagic, MaxReadyBytes);
}

inline Whole answerWhole(const std::vector<char>& got)
{
    return frameWhole(got, AnswerMagic, MaxAnswerBytes);
}

// How much of the answer to a message has come in `got`, as `whole` tells. With `taken`, a note that
// the helper took the message comes first: once its head came it is taken off `got` and `*taken`
// set; what is no such note is TooMuch.
inline Whole received(std::vector<char>& got, Whole (*whole)(const std::vector<char>&), bool* taken)
{
    if(taken != nullptr && !*taken)
    {
        if(got.size() < HeadBytes)
            return Whole::NotYet;
        UInt64 size = 0;
        if(!readHead(got.data(), TakenMagic, 0, size))
            return Whole::TooMuch;
        *taken = true;
        got.erase(got.begin(), got.begin() + HeadBytes);
    }
    return whole(got);
}

// The fields of the whole frame `got` (as `received` told) into `message`.
template <class Message> bool readWhole(const std::vector<char>& got, Message& message)
{
    return readFields(got.data() + HeadBytes, got.size() - HeadBytes, message);
}

} // namespace ShaderTrialProtocol

} // namespace OSG
