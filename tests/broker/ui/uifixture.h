/*
 * Provides the shared base for tests that drive the windowed broker against a training server.
 * Each test starts with empty settings, a reset broker and scripted message boxes, while the
 * server lives for the whole suite, so its state carries over from test to test.
 */
#pragma once

#include "brokerui.h"
#include "calllayer.h"
#include "messagebox.h"
#include "modaldriver.h"
#include "simserver.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable test output for texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << "{";
    for (const QString& text : texts)
        *out << '"' << text.toStdString() << "\" ";
    *out << "}";
}

// Clears both settings scopes.
inline void ClearSettings() {
    for (auto scope : {QSettings::SystemScope, QSettings::UserScope}) {
        QSettings settings(QSettings::IniFormat, scope, "Norvane", "Registry");
        settings.clear();
        // Writes the emptied settings out now, so that readers opened later do not find old
        // values.
        settings.sync();
    }
}

// The windowed broker against a fresh training server; message boxes are scripted.
class SignonUiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_sim = std::make_unique<testsupport::SimServer>(); }
    static void TearDownTestSuite() { s_sim.reset(); }

    void SetUp() override {
        // A failure here leaves SetUp early and skips the test body, but TearDown still runs and
        // copes with boxes being null.
        ASSERT_TRUE(s_sim->ok()) << s_sim->error().toStdString();
        ClearSettings();
        ResetBroker();
        InstallBrokerUi();
        boxes = std::make_unique<ScriptedMessageBox>();
    }
    void TearDown() override {
        // The broker goes first, while the scripted boxes can still catch a message shown during
        // the disconnect.
        ResetBroker();
        boxes.reset();
        UninstallBrokerUi();
    }

    QStringList ServerArgs() const {
        return {"S=127.0.0.1", "P=" + QString::number(s_sim->port())};
    }
    bool Open() { return OpenSession("QVZT ANTICOAGULATION CONTEXT", ServerArgs()); }
    QStringList Texts() const {
        QStringList texts;
        for (const auto& shown : boxes->shown)
            texts << shown.text;
        return texts;
    }

    static std::unique_ptr<testsupport::SimServer> s_sim;
    std::unique_ptr<ScriptedMessageBox> boxes;
};
