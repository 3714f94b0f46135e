/*
 * Connects log files and user handlers to a multiplexing logger as sinks which that logger does
 * not own. Each wrapper holds an inner sink that adds itself to the logger and takes itself off
 * when destroyed, so the logger must outlive both. A null logger is resolved once, at
 * construction, and a later change of the current logger does not move the sink.
 */
#include "LoggerUtil.h"

#include "Logger.h"

#include <atomic>

namespace Logger {
namespace Util {

namespace {

Kit::MultiplexLogger* attachTarget(Kit::MultiplexLogger* logger)
{
    return logger ? logger : PrivateUtil::getLogger(nullptr);
}

} // namespace

void keepEarlyLines(std::size_t limit, Kit::MultiplexLogger* logger)
{
    attachTarget(logger)->keepEarlyLines(limit);
}

void releaseEarlyLines(Kit::MultiplexLogger* logger)
{
    attachTarget(logger)->releaseEarlyLines();
}

class File::Impl : public Kit::FileLogger
{
public:
    Impl(const std::string& path, Kit::MultiplexLogger* logger)
        : Kit::FileLogger(path)
        , path(path)
        , logger(logger)
    {
        // The base class has opened the file by now, so early lines handed over during this call
        // can be written.
        logger->addLogger(this, false, true);
    }
    ~Impl() override { logger->removeLogger(this); }

    const std::string path;
    Kit::MultiplexLogger* const logger;
};

File::File(const std::string& path, Kit::MultiplexLogger* logger)
    : m_impl(new Impl(path, attachTarget(logger)))
{}

File::~File()
{
    delete m_impl;
}

const std::string& File::getPath() const
{
    return m_impl->path;
}

bool File::isOpen() const
{
    return m_impl->isOpen();
}

class IMessageHandler::Impl : public Kit::BaseLogger
{
public:
    Impl(IMessageHandler& owner, Kit::MultiplexLogger* logger)
        : owner(owner)
        , logger(logger)
    {}
    ~Impl() override { detach(); }

    void attach(bool earlyLines)
    {
        // exchange() gives the former state, so a second attach() leaves without adding the sink
        // twice.
        if (attached.exchange(true))
            return;
        logger->addLogger(this, false, earlyLines);
    }
    void detach()
    {
        // Only the call that clears the flag removes the sink, so a derived class's detach() and
        // the one in the destructor can both run.
        if (attached.exchange(false))
            logger->removeLogger(this);
    }

    bool sendLogMessage(Kit::LogData& data) override
    {
        owner.handleMessage(data.stream.str(), data.level, data.fileName);
        return true;
    }

    IMessageHandler& owner;
    Kit::MultiplexLogger* const logger;
    std::atomic<bool> attached{false};
};

IMessageHandler::IMessageHandler(Kit::MultiplexLogger* logger)
    : m_impl(new Impl(*this, attachTarget(logger)))
{}

IMessageHandler::~IMessageHandler()
{
    delete m_impl;
}

void IMessageHandler::attach(bool earlyLines)
{
    m_impl->attach(earlyLines);
}

void IMessageHandler::detach()
{
    m_impl->detach();
}

} // namespace Util
} // namespace Logger
