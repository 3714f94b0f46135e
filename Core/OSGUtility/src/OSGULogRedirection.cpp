#include "OSGULogRedirection.h"

#include "Logger.h"
#include "OSGLog.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace OSGU {

namespace {

constexpr unsigned dropped = ~0u;

// The application log level of a piece, found by the level name it starts with; a piece shorter
// than a name matches when it is a prefix of it. DEBUG_GV is tested before DEBUG.
unsigned levelOf(const std::string& piece)
{
    struct Rule
    {
        const char* name;
        unsigned level;
    };
    static const Rule rules[] = {
        {"LOG", Logger::LevelInfo},
        {"FATAL", Logger::LevelFatal},
        {"WARNING", Logger::LevelWarn},
        {"NOTICE", Logger::LevelInfo},
        {"DEBUG_GV", dropped},
        {"INFO", dropped},
        {"DEBUG", dropped},
    };
    for (const Rule& rule : rules) {
        const std::size_t n = std::min(piece.size(), std::strlen(rule.name));
        if (piece.compare(0, n, rule.name, n) == 0)
            return rule.level;
    }
    return dropped;
}

} // namespace

void installOpenSGLogRedirection()
{
    if (!OSG::osgLogP)
        OSG::doInitLog();
    OSG::osgLogP->getLogBuf().setCallback(&openSGLogCallback, nullptr, false);
    OSG::osgLogP->setLogType(OSG::LOG_BUFFER, false);
}

void removeOpenSGLogRedirection()
{
    if (!OSG::osgLogP)
        OSG::doInitLog();
    OSG::osgLogP->setLogType(OSG::LOG_STDERR, false);
    OSG::osgLogP->getLogBuf().removeCallback();
}

void openSGLogCallback(const OSG::Char8* text, OSG::Int32 size, void*)
{
    const std::string piece = text && size > 0 ? std::string(text, static_cast<std::size_t>(size)) : std::string();
    const unsigned level = levelOf(piece);
    if (level == dropped)
        return;
    // The piece keeps its own line end when its first line break is its last character; otherwise
    // one is added. The statement itself adds none.
    const std::size_t firstBreak = piece.find('\n');
    const bool endsLine = firstBreak != std::string::npos && firstBreak + 1 == piece.size();
    using namespace Logger::PrivateUtil;
    Message line(__FILE__, __LINE__, level, getLogger(nullptr));
    line.stream() << getModuleName(nullptr) << ' ' << "OpenSG " << piece << (endsLine ? "" : "\n");
}

} // namespace OSGU
