#pragma once
// Test helper: a user sink of the host's logging layer that keeps every line it receives.
// (The scene graph's own log is captured by OSGTest::SceneGraphLogCapture, from OSGTestSupport.)

#include "LoggerUtil.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace VyrTest {

class LogCapture : public Logger::Util::IMessageHandler
{
public:
    explicit LogCapture(Logger::Kit::MultiplexLogger* logger = nullptr)
        : Logger::Util::IMessageHandler(logger)
    {
        attach();
    }
    ~LogCapture() override { detach(); }

    void handleMessage(const std::string& line, unsigned level, const char*) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
        m_levels.push_back(level);
    }

    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

    // Number of lines that contain `text`.
    std::size_t count(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::count_if(m_lines.begin(), m_lines.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    bool contains(const std::string& text) const { return count(text) > 0; }

    // The first line containing `text`, empty when none.
    std::string find(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string& l : m_lines)
            if (l.find(text) != std::string::npos)
                return l;
        return {};
    }

    // Index of the first line containing `text`, -1 when none.
    int indexOf(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
        m_levels.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::vector<unsigned> m_levels;
};

} // namespace VyrTest
