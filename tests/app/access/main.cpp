#include "kalveraapplication.h"
#include "settings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// The window tests run headless inside the program's application object, with both settings
// scopes in a temporary folder.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TKalveraApplication app(argc, argv);
    QTemporaryDir settings;
    Registry::SetSettingsFolder(settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
