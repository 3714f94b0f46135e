// The application tests need a Qt application object and a private data folder.

#include "TempDir.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    VyrTest::TempDir home;
    setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
    setenv("TEMP", (home.path() / "temp").c_str(), 1);
    std::filesystem::create_directories(home.path() / "temp");
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
