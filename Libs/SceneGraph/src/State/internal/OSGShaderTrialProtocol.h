// The messages between the calling program and the shader trial helper (OSGShaderTrialProcess.h):
// plain fields, in the machine's own byte order (both sides are one build).
//   context  calling -> helper, once: the context to make (OSGShaderTrialContext.h)
//   ready    helper -> calling: whether it made it, and why not
//   request  calling -> helper: the stacks, a processor-time backstop and the program's shaders
//   taken    helper -> calling: it read the request whole
//   answer   helper -> calling: how the trial ended
#pragma once

#include "OSGBaseTypes.h"
#include "OSGShaderTrialContext.h"

#include <cstring>
#include <string>
#include <vector>

namespace OSG
{

namespace ShaderTrialProtocol
{

const UInt32 ContextMagic = 0x31435453; // "STC1"
const UInt32 ReadyMagic   = 0x31525453; // "STR1"
const UInt32 RequestMagic = 0x31515453; // "STQ1"
const UInt32 TakenMagic   = 0x31545453; // "STT1"
const UInt32 AnswerMagic  = 0x31415453; // "STA1"

// The most a request may carry: the shaders of a program, each at most the shader source limit.
const UInt64 MaxRequestBytes = UInt64(1) << 32;
// The most a text of the context message or a note may hold.
const UInt32 MaxNoteBytes = 4096;
const UInt64 MaxNameBytes = 65536;

// What an answer holds past its magic.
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

class Writer
{
  public:
    template <class T> void put(const T& value)
    {
        const char* bytes = reinterpret_cast<const char*>(&value);
        _data.insert(_data.end(), bytes, bytes + sizeof(T));
    }

    void putText(const std::string& text)
    {
        put<UInt64>(text.size());
        _data.insert(_data.end(), text.begin(), text.end());
    }

    const std::vector<char>& data() const { return _data; }

  private:
    std::vector<char> _data;
};

// Reads fields from bytes already received; false once a field would pass their end.
class Reader
{
  public:
    Reader(const std::vector<char>& data, std::size_t at = 0) : _data(data), _at(at) {}

    template <class T> bool take(T& value)
    {
        if(_at > _data.size() || _data.size() - _at < sizeof(T))
            return false;
        std::memcpy(&value, _data.data() + _at, sizeof(T));
        _at += sizeof(T);
        return true;
    }

    bool takeText(std::string& text, UInt64 most)
    {
        UInt64 size = 0;
        if(!take(size) || size > most || size > _data.size() - _at)
            return false;
        text.assign(_data.data() + _at, static_cast<std::size_t>(size));
        _at += static_cast<std::size_t>(size);
        return true;
    }

    std::size_t at() const { return _at; }

  private:
    const std::vector<char>& _data;
    std::size_t              _at;
};

inline void putContext(Writer& w, const ShaderTrialContext::Description& c)
{
    w.put<UInt32>(ContextMagic);
    w.put<UInt8>(c.kind);
    w.put<UInt8>(c.api);
    w.put<Int32>(c.major);
    w.put<Int32>(c.minor);
    w.put<Int32>(c.profile);
    w.put<Int32>(c.flags);
    for(const Int32 bits : {c.windowBits.red, c.windowBits.green, c.windowBits.blue, c.windowBits.alpha,
                            c.windowBits.depth, c.windowBits.stencil, c.windowBits.samples, c.windowConfig})
        w.put<Int32>(bits);
    for(const std::string* text : {&c.display, &c.deviceFile, &c.deviceExtensions, &c.vendor, &c.renderer, &c.version})
        w.putText(text->substr(0, MaxNameBytes));
}

} // namespace ShaderTrialProtocol

} // namespace OSG
