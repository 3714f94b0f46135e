#pragma once
// Interface of the test plug-ins that the tests find from IPlugin by dynamic_cast.

#include "VyrExport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Logger {
namespace Kit {
class MultiplexLogger;
}
} // namespace Logger

class VYR_INTERFACE ITestProbe
{
public:
    virtual ~ITestProbe() = default;
    // Logs `text` at INFO from inside the plug-in library.
    virtual void logFromPlugin(const std::string& text) = 0;
    // The plug-in library's module tag and current logger.
    virtual std::string libraryModuleTag() const = 0;
    virtual Logger::Kit::MultiplexLogger* libraryLogger() const = 0;
    // Names of the records in the library's own registry, in order.
    virtual std::vector<std::string> libraryRegistrations() const = 0;
};

// Test plug-in class identifiers (last byte tells them apart).
#define VYR_TEST_UUID(last)                                                                                            \
    {                                                                                                                  \
        {                                                                                                              \
            0x5e, 0x57, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x80, 0x00, 0, 0, 0, 0, 0, last                            \
        }                                                                                                              \
    }
// Text form of VYR_TEST_UUID(last) for "pio.cfg" lines.
inline std::string testUuidText(int last)
{
    char text[40];
    std::snprintf(text, sizeof text, "5e570000-0000-4000-8000-0000000000%02x", last);
    return text;
}
