#pragma once
// main() for Qt test programs: a QApplication on the offscreen platform (also when the
// program only lists its tests), then GoogleTest.
#include <QApplication>

#include <gtest/gtest.h>

inline int runQtTests(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
