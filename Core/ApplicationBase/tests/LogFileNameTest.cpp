/*
 * Checks how the name of a log file is put together from folder, program name, time and process
 * number. The folder comes from environment variables, so the tests change them through a helper
 * that puts the old values back when the test ends.
 */
#include "LogFileName.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <vector>

namespace {

// Sets or clears process variables for one test and restores them afterwards.
class Environment
{
public:
    // A null value clears the variable. The old state is saved on each call, even when the same
    // name is set again.
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment()
    {
        // Goes backwards because a name may be saved twice: TEMP is saved first with its original
        // value, then with "/from/temp". The original must be restored last.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST(LogFileName, Compose)
{
    // The process number is padded to five digits, 812 to 00812; longer numbers such as 123456
    // below stay whole.
    EXPECT_EQ(LogFileName::compose("C:/Temp", "Harnwick", "2015-03-02_14-03-09", 812),
              "C:/Temp/#Harnwick_2015-03-02_14-03-09_00812.log");
    EXPECT_EQ(LogFileName::compose("/tmp", "Vyr", "2015-03-02_14-03-09", 123456),
              "/tmp/#Vyr_2015-03-02_14-03-09_123456.log");
}

TEST(LogFileName, FolderFromTempThenTmpThenSystem)
{
    Environment env;
    env.set("TEMP", "/from/temp");
    env.set("TMP", "/from/tmp");
    EXPECT_EQ(LogFileName::folder(), "/from/temp");
    env.set("TEMP", nullptr);
    EXPECT_EQ(LogFileName::folder(), "/from/tmp");
    // An empty value counts like a missing one, so the search goes on to the system's folder.
    env.set("TMP", "");
    EXPECT_EQ(LogFileName::folder(), QDir::tempPath().toStdString());
}

TEST(LogFileName, MakeUsesTimeAndProcess)
{
    Environment env;
    env.set("TEMP", "/logs");
    const std::string name = LogFileName::make("Vyr");
    EXPECT_TRUE(
        std::regex_match(name, std::regex("/logs/#Vyr_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d_\\d{5,}\\.log")))
        << name;
}

} // namespace
