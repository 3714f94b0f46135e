// Captures the scene graph's own log (the global OSG log), not the host's logging layer
// (that one is VyrTest::LogCapture in Core/Logger/tests/support/LogCapture.h): routes it
// into a list of pieces for the lifetime of the object, the way the host program hooks
// it, and restores type and level afterwards.
#pragma once

#include "OSGLog.h"

#include <algorithm>
#include <string>
#include <vector>

namespace OSGTest
{

class SceneGraphLogCapture
{
  public:
    explicit SceneGraphLogCapture(OSG::LogLevel level = OSG::LOG_DEBUG)
        : _oldType(OSG::osgLog().getLogType()), _oldLevel(OSG::osgLog().getLogLevel())
    {
        OSG::osgLog().getLogBuf().setCallback(&SceneGraphLogCapture::collect, this, false);
        OSG::osgLog().setLogType(OSG::LOG_BUFFER);
        OSG::osgLog().setLogLevel(level);
    }

    ~SceneGraphLogCapture()
    {
        OSG::osgLog().flushMessage();
        OSG::osgLog().getLogBuf().removeCallback();
        OSG::osgLog().setLogType(_oldType);
        OSG::osgLog().setLogLevel(_oldLevel);
    }

    SceneGraphLogCapture(const SceneGraphLogCapture&)            = delete;
    SceneGraphLogCapture& operator=(const SceneGraphLogCapture&) = delete;

    const std::vector<std::string>& pieces() const { return _pieces; }
    void*                           clientData() const { return _clientData; }

    // How many pieces contain `text`.
    std::size_t count(const std::string& text) const
    {
        return static_cast<std::size_t>(
            std::count_if(_pieces.begin(), _pieces.end(),
                          [&text](const std::string& piece) { return piece.find(text) != std::string::npos; }));
    }

    bool contains(const std::string& text) const { return count(text) > 0; }

    // Whether a warning containing `text` was logged.
    bool warned(const std::string& text) const
    {
        return std::any_of(_pieces.begin(), _pieces.end(), [&text](const std::string& piece) {
            return piece.rfind("WARNING", 0) == 0 && piece.find(text) != std::string::npos;
        });
    }

  private:
    static void collect(const OSG::Char8* data, OSG::Int32 size, void* clientData)
    {
        auto* self        = static_cast<SceneGraphLogCapture*>(clientData);
        self->_clientData = clientData;
        self->_pieces.emplace_back(data, static_cast<std::size_t>(size));
    }

    OSG::LogType             _oldType;
    OSG::LogLevel            _oldLevel;
    std::vector<std::string> _pieces;
    void*                    _clientData = nullptr;
};

} // namespace OSGTest
