#pragma once
// The control side of the test web-server plug-in, found from IPlugin by dynamic_cast: the tests
// read what the pipelines sent it.

#include "VyrExport.h"

#include <string>
#include <vector>

class VYR_INTERFACE ITestWebServer
{
public:
    virtual ~ITestWebServer() = default;
    // Every payload received, in order.
    virtual std::vector<std::string> payloads() const = 0;
};
