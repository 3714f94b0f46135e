// Reader and writer plug-ins whose answers the tests set: two readers ("ReaderEarly" before
// "ReaderLate" in instance order) and one writer.

#include "ITestFileIO.h"

#include "IFileIO.h"
#include "Plugin.h"
#include "PluginCreate.h"
#include "PluginRegistration.h"

#include <stdexcept>

namespace {

class Control : public ITestFileIO
{
public:
    void setFilter(const std::string& filter) override { m_filter = filter; }
    void setReadResult(OSG::NodeRecPtr node) override { m_readResult = node; }
    void setWriteResult(bool written) override { m_writeResult = written; }
    void setThrows(bool throws) override { m_throws = throws; }
    std::vector<std::string> calls() const override { return m_calls; }
    OSG::NodeRecPtr lastWritten() const override { return m_lastWritten; }

protected:
    void record(const std::string& path)
    {
        m_calls.push_back(path);
        if (m_throws)
            throw std::runtime_error("test plug-in failure");
    }

    std::string m_filter;
    OSG::NodeRecPtr m_readResult;
    bool m_writeResult = true;
    bool m_throws = false;
    std::vector<std::string> m_calls;
    OSG::NodeRecPtr m_lastWritten;
};

class TestReader : public Plugin, public IReader<OSG::NodeRecPtr>, public Control
{
public:
    using Plugin::Plugin;
    std::string getFilter() override { return m_filter; }
    OSG::NodeRecPtr read(const std::string& path) override
    {
        record(path);
        return m_readResult;
    }
};

class TestWriter : public Plugin, public IWriter<OSG::NodeRecPtr>, public Control
{
public:
    using Plugin::Plugin;
    std::string getFilter() override { return m_filter; }
    bool write(const OSG::NodeRecPtr& node, const std::string& path) override
    {
        record(path);
        m_lastWritten = node;
        return m_writeResult;
    }
};

IPlugin* createEarly(IKernel*, PluginInstanceInfo*);
IPlugin* createLate(IKernel*, PluginInstanceInfo*);
IPlugin* createWriter(IKernel*, PluginInstanceInfo*);

const boost::uuids::uuid earlyId = VYR_FILEIO_TEST_UUID(1);
const boost::uuids::uuid lateId = VYR_FILEIO_TEST_UUID(2);
const boost::uuids::uuid writerId = VYR_FILEIO_TEST_UUID(3);

PluginRegistration early("ReaderEarly", &earlyId, &createEarly, "test reader", "tests", 1, true, 9999, nullptr);
PluginRegistration late("ReaderLate", &lateId, &createLate, "test reader", "tests", 1, true, 10000, nullptr);
PluginRegistration writer("Writer", &writerId, &createWriter, "test writer", "tests", 1, true, 10000, nullptr);

IPlugin* createEarly(IKernel* kernel, PluginInstanceInfo* info)
{
    return createPluginInstance<TestReader>(&early, kernel, info);
}
IPlugin* createLate(IKernel* kernel, PluginInstanceInfo* info)
{
    return createPluginInstance<TestReader>(&late, kernel, info);
}
IPlugin* createWriter(IKernel* kernel, PluginInstanceInfo* info)
{
    return createPluginInstance<TestWriter>(&writer, kernel, info);
}

} // namespace
