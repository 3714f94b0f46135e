// Main-window tests need a widget application, a private data folder (for "config.ini" and the
// layout files), a temporary folder for the log file and a current folder of their own.

#include "TempDir.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    VyrTest::TempDir home;
    setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
    setenv("TEMP", (home.path() / "temp").c_str(), 1);
    std::filesystem::create_directories(home.path() / "temp");
    std::filesystem::create_directories(home.path() / "work");
    std::filesystem::current_path(home.path() / "work");
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    std::filesystem::current_path(home.path().parent_path());
    return result;
}
