// Reader and writer plug-ins whose answers the tests set: two readers ("ReaderEarly" before
// "ReaderLate" in instance order) and one writer.

#include "ITestFileIO.h"

#include "IFileIO.h"
#include "Plugin.h"
#include "PluginCreate.h"

#include <stdexcept>

namespace {

// Keeps the answers a test sets and the calls it later inspects; the reader and the writer below
// inherit it next to their plug-in interface. Each read or write first records its path, which may
// throw on request, and then hands back the prepared answer without touching a file. The
// registrations at the end offer the reader class twice and the writer once.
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
        // Stored before the throw, so calls() also lists the calls that failed.
        m_calls.push_back(path);
        if (m_throws)
            throw std::runtime_error("test plug-in failure");
    }

    std::string m_filter;
    // Counted, so the node stays alive until the test sets another result or null; repeated reads
    // return the same node.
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
        // Reached only if record did not throw, but set even when the answer is false.
        m_lastWritten = node;
        return m_writeResult;
    }
};

// Defined ahead of the registrations because objects in one source file are constructed in order,
// so the ids are ready when their addresses are passed on.
const boost::uuids::uuid earlyId = VYR_FILEIO_TEST_UUID(1);
const boost::uuids::uuid lateId = VYR_FILEIO_TEST_UUID(2);
const boost::uuids::uuid writerId = VYR_FILEIO_TEST_UUID(3);

// A registration passes its own address as a template argument, which is allowed since it has
// static storage, so both readers share a class but get separate create functions.
PluginRegistration early("ReaderEarly", &earlyId, &createPlugin<TestReader, &early>, "test reader", "tests", 1, true,
                         9999, nullptr);
PluginRegistration late("ReaderLate", &lateId, &createPlugin<TestReader, &late>, "test reader", "tests", 1, true, 10000,
                        nullptr);
PluginRegistration writer("Writer", &writerId, &createPlugin<TestWriter, &writer>, "test writer", "tests", 1, true,
                          10000, nullptr);

} // namespace
