// Piece store of the log's buffer output: hands every finished log piece to a
// client callback, or holds the pieces until a callback asks for them.
#pragma once

#include "OSGBaseTypes.h"

#include <mutex>
#include <string>
#include <vector>

namespace OSG
{

class OSG_BASE_DLLMAPPING LogBuf
{
  public:
    // data: the piece (not NUL-terminated), size: its length, clientData: as given to setCallback.
    typedef void (*Callback)(const Char8* data, Int32 size, void* clientData);

    LogBuf()                         = default;
    LogBuf(const LogBuf&)            = delete;
    LogBuf& operator=(const LogBuf&) = delete;

    // With flushData the pieces held so far go to the new callback first; without it
    // they stay held.
    void setCallback(Callback callback, void* clientData = nullptr, bool flushData = false);
    void removeCallback();
    bool hasCallback() const;

    // One finished piece: to the callback, or held while there is none.
    void write(const Char8* data, Int32 size);

    std::vector<std::string> getHeldPieces() const;
    void                     clearHeldPieces();

  private:
    // Recursive: a callback may write to the log again.
    mutable std::recursive_mutex _mutex;
    Callback                     _callback   = nullptr;
    void*                        _clientData = nullptr;
    std::vector<std::string>     _held;
};

} // namespace OSG
