// Routes the global OSG log into a list of pieces for the lifetime of the object,
// the way the host program hooks it, and restores type and level afterwards.
#pragma once

#include "OSGLog.h"

#include <string>
#include <vector>

namespace OSGTest
{

class LogCapture
{
  public:
    explicit LogCapture(OSG::LogLevel level = OSG::LOG_DEBUG)
        : _oldType(OSG::osgLog().getLogType()), _oldLevel(OSG::osgLog().getLogLevel())
    {
        OSG::osgLog().getLogBuf().setCallback(&LogCapture::collect, this, false);
        OSG::osgLog().setLogType(OSG::LOG_BUFFER);
        OSG::osgLog().setLogLevel(level);
    }

    ~LogCapture()
    {
        OSG::osgLog().flushMessage();
        OSG::osgLog().getLogBuf().removeCallback();
        OSG::osgLog().setLogType(_oldType);
        OSG::osgLog().setLogLevel(_oldLevel);
    }

    const std::vector<std::string>& pieces() const { return _pieces; }
    void*                           clientData() const { return _clientData; }

  private:
    static void collect(const OSG::Char8* data, OSG::Int32 size, void* clientData)
    {
        auto* self = static_cast<LogCapture*>(clientData);
        self->_clientData = clientData;
        self->_pieces.emplace_back(data, static_cast<std::size_t>(size));
    }

    OSG::LogType             _oldType;
    OSG::LogLevel            _oldLevel;
    std::vector<std::string> _pieces;
    void*                    _clientData = nullptr;
};

} // namespace OSGTest
