#include "LoggerUtil.h"

#include "Logger.h"

namespace Logger {
namespace Util {

namespace {

Kit::MultiplexLogger* attachTarget(Kit::MultiplexLogger* logger)
{
    return logger ? logger : PrivateUtil::getLogger(nullptr);
}

} // namespace

class File::Impl : public Kit::FileLogger
{
public:
    Impl(const std::string& path, Kit::MultiplexLogger* logger)
        : Kit::FileLogger(path)
        , path(path)
        , logger(logger)
    {
        logger->addLogger(this, false);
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
    {
        logger->addLogger(this, false);
    }
    ~Impl() override { logger->removeLogger(this); }

    bool sendLogMessage(Kit::LogData& data) override
    {
        owner.handleMessage(data.stream.str(), data.level, data.fileName);
        return true;
    }

    IMessageHandler& owner;
    Kit::MultiplexLogger* const logger;
};

IMessageHandler::IMessageHandler(Kit::MultiplexLogger* logger)
    : m_impl(new Impl(*this, attachTarget(logger)))
{}

IMessageHandler::~IMessageHandler()
{
    delete m_impl;
}

} // namespace Util
} // namespace Logger
