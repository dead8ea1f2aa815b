#include "kalveraapplication.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The window tests run headless inside the program's application object, with both settings
// scopes in a temporary folder.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TKalveraApplication app(argc, argv);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, settings.filePath("system"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.filePath("user"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
                       settings.filePath("system"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.filePath("user"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
