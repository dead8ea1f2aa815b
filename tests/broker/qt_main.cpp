#include <QCoreApplication>
#include <gtest/gtest.h>

// Test entry for suites that need a Qt application object (sockets, host lookup).
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
