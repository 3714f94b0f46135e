// Main-window tests need a widget application, a private data folder (for "config.ini" and the
// layout files), a temporary folder for the log file and a current folder of their own.

#include "PrivateHome.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    PrivateHome home;
    std::filesystem::create_directories(home.path() / "work");
    std::filesystem::current_path(home.path() / "work");
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    std::filesystem::current_path(home.path().parent_path());
    return result;
}
