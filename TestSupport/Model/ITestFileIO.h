#pragma once
// The control side of the test reader and writer plug-ins, found from IPlugin by dynamic_cast: the
// tests set what a plug-in answers and read what it was asked.

#include "OSGNode.h"
#include "VyrExport.h"

#include <string>
#include <vector>

class VYR_INTERFACE ITestFileIO
{
public:
    virtual ~ITestFileIO() = default;
    virtual void setFilter(const std::string& filter) = 0;
    // What read returns (null: the file cannot be read).
    virtual void setReadResult(OSG::NodeRecPtr node) = 0;
    // What write returns.
    virtual void setWriteResult(bool written) = 0;
    // Read and write throw instead.
    virtual void setThrows(bool throws) = 0;
    // The paths read or written, in order.
    virtual std::vector<std::string> calls() const = 0;
    // The node last handed to write.
    virtual OSG::NodeRecPtr lastWritten() const = 0;
};

// Test plug-in class identifiers (last byte tells them apart).
#define VYR_FILEIO_TEST_UUID(last)                                                                                     \
    {                                                                                                                  \
        {                                                                                                              \
            0x5e, 0x57, 0xf1, 0x10, 0x00, 0x00, 0x40, 0x00, 0x80, 0x00, 0, 0, 0, 0, 0, last                            \
        }                                                                                                              \
    }
