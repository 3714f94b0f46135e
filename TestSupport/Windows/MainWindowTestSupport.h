#pragma once
// Test helpers for main windows: program arguments, the plug-in instances of a kernel and the calls
// they recorded (TestCallRecorder.h), and user dialogs that answer from a script.

#include "IPlugin.h"
#include "KernelAPI.h"
#include "PluginFactory.h"
#include "PluginInstanceInfo.h"
#include "TestCallRecorder.h"
#include "UserDialogs.h"

#include <QDialog>
#include <QString>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace VyrTest {

// A program argument vector ("test" followed by the words) that lives as long as this object.
class Arguments
{
public:
    explicit Arguments(std::vector<std::string> words = {})
        : m_words(std::move(words))
    {
        m_words.insert(m_words.begin(), "test");
        for (std::string& word : m_words)
            m_argv.push_back(word.data());
        m_argv.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(m_words.size()); }
    char** argv() { return m_argv.data(); }

private:
    std::vector<std::string> m_words;
    std::vector<char*> m_argv;
};

// The instance of that name, or null.
inline IPlugin* instanceNamed(KernelAPI* kernel, const std::string& name)
{
    for (IPlugin* plugin : kernel->getPluginFactory()->getInstances())
        if (plugin->getInstanceInfo() && plugin->getInstanceInfo()->getName() == name)
            return plugin;
    return nullptr;
}

// The calls an instance recorded; empty for null or a plug-in that records nothing.
inline std::vector<std::string> callsOf(IPlugin* plugin)
{
    auto* recorder = dynamic_cast<ITestCallRecorder*>(plugin);
    return recorder ? recorder->calls() : std::vector<std::string>();
}

inline void clearCallsOf(IPlugin* plugin)
{
    if (auto* recorder = dynamic_cast<ITestCallRecorder*>(plugin))
        recorder->clearCalls();
}

inline bool called(IPlugin* plugin, const std::string& call)
{
    const std::vector<std::string> calls = callsOf(plugin);
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Answers file requests from a queue (a null string, that is cancel, when it is empty) and runs
// dialogs through a script (reject when there is none). Records what was asked.
class ScriptedDialogs : public UserDialogs
{
public:
    struct FileRequest
    {
        bool save;
        QString caption;
        QString folder;
        QString filter;
        QString selectedFilter;
    };

    QString getOpenFileName(QWidget*, const QString& caption, const QString& folder, const QString& filter,
                            QString* selectedFilter) override
    {
        return answer(false, caption, folder, filter, selectedFilter);
    }
    QString getSaveFileName(QWidget*, const QString& caption, const QString& folder, const QString& filter,
                            QString* selectedFilter) override
    {
        return answer(true, caption, folder, filter, selectedFilter);
    }
    int exec(QDialog& dialog) override
    {
        ++execCount;
        return onExec ? onExec(dialog) : QDialog::Rejected;
    }

    std::deque<QString> fileAnswers;
    std::vector<FileRequest> fileRequests;
    std::function<int(QDialog&)> onExec;
    int execCount = 0;

private:
    QString answer(bool save, const QString& caption, const QString& folder, const QString& filter,
                   QString* selectedFilter)
    {
        fileRequests.push_back({save, caption, folder, filter, selectedFilter ? *selectedFilter : QString()});
        if (fileAnswers.empty())
            return QString();
        const QString result = fileAnswers.front();
        fileAnswers.pop_front();
        return result;
    }
};

} // namespace VyrTest
