#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Runs the broker tests inside an application object, with both settings scopes in a
// temporary folder.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, settings.filePath("system"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.filePath("user"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
