/*
 * Passes each piece to the installed callback, or holds it in arrival order while there is none;
 * one recursive mutex guards both states and stays locked while the callback runs.
 */
#include "OSGLogBuf.h"

namespace OSG
{

void LogBuf::setCallback(Callback callback, void* clientData, bool flushData)
{
    std::lock_guard<std::recursive_mutex> guard(_mutex);
    _callback   = callback;
    _clientData = clientData;
    if(flushData && _callback != nullptr)
    {
        std::vector<std::string> held;
        // The list is moved out before the loop, so a callback that calls back into this object
        // cannot change the pieces being walked, and a later flush does not deliver them again.
        held.swap(_held);
        for(const std::string& piece : held)
            _callback(piece.data(), static_cast<Int32>(piece.size()), _clientData);
    }
}

void LogBuf::removeCallback()
{
    std::lock_guard<std::recursive_mutex> guard(_mutex);
    _callback   = nullptr;
    _clientData = nullptr;
}

bool LogBuf::hasCallback() const
{
    std::lock_guard<std::recursive_mutex> guard(_mutex);
    return _callback != nullptr;
}

void LogBuf::write(const Char8* data, Int32 size)
{
    std::lock_guard<std::recursive_mutex> guard(_mutex);
    if(_callback != nullptr)
        _callback(data, size, _clientData);
    else
        _held.emplace_back(data, static_cast<std::size_t>(size));
}

std::vector<std::string> LogBuf::getHeldPieces() const
{
    std::lock_guard<std::recursive_mutex> guard(_mutex);
    return _held;
}

void LogBuf::clearHeldPieces()
{
    std::lock_guard<std::recursive_mutex> guard(_mutex);
    _held.clear();
}

} // namespace OSG
