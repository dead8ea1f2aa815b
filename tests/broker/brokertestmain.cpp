#include "settings.h"
#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Runs the broker tests inside an application object, with both settings scopes in a
// temporary folder.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir settings;
    Registry::SetSettingsFolder(settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
