// The application tests need a Qt application object and a private data folder.

#include "PrivateHome.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    PrivateHome home;
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
