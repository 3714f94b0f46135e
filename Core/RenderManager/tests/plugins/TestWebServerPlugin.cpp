// A web-server plug-in for the tests: it keeps what it is sent. A second class of the library
// answers to another identifier and is no web server.

#include "ITestWebServer.h"

#include "IWebServerPlugin.h"
#include "Plugin.h"
#include "PluginCreate.h"

namespace {

class TestWebServer : public Plugin, public IWebServerPlugin, public ITestWebServer
{
public:
    using Plugin::Plugin;
    void sendData(const std::string& data) override { m_payloads.push_back(data); }
    std::vector<std::string> payloads() const override { return m_payloads; }

private:
    std::vector<std::string> m_payloads;
};

class NoWebServer : public Plugin
{
public:
    using Plugin::Plugin;
};

const boost::uuids::uuid otherId = {{0x5a, 0x50, 0x37, 0x1d, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, 0x01}};

PluginRegistration server("TestWebServer", &webServerPluginClassId(), &createPlugin<TestWebServer, &server>,
                          "web server of the tests", "tests", 1, false, 10000, nullptr);
PluginRegistration other("NoWebServer", &otherId, &createPlugin<NoWebServer, &other>, "no web server", "tests", 1, true,
                         10000, nullptr);

} // namespace
