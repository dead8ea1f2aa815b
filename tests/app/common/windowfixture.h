#pragma once

// A test fixture for the real main window against a training server of its own: the pharmacist
// signs on without the window, message boxes are scripted, and ending the run only sets the
// window's flag.

#include "callhistory.h"
#include "calllayer.h"
#include "fKalvera.h"
#include "ftimeout.h"
#include "idle.h"
#include "messagebox.h"
#include "signon.h"
#include "simserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// Runs the event loop until `done` holds or the time is up.
template <typename F> bool WaitFor(F done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

class KalveraWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error().toStdString();
        SetSignonDelegate(&signon);
        TfrmKalvera::SetTerminateHook([] {});
    }

    void TearDown() override {
        window.reset();
        RemoveIdleTimer();
        ResetBroker();
        ClearCallLog();
        SetSignonDelegate(nullptr);
        TfrmKalvera::SetTerminateHook({});
        TfrmTimeout::SetCreatedHook({});
    }

    // Creates the window, which runs the start-up, with the server's address and `extra`.
    void Start(const QStringList& extra = {}) {
        TfrmKalvera::Options options;
        options.Arguments = QStringList{"S=127.0.0.1", "P=" + QString::number(server.port())}
                            << extra;
        window = std::make_unique<TfrmKalvera>(options);
    }

    // The captions of the messages shown so far.
    QStringList Captions() const {
        QStringList c;
        for (const auto& s : boxes.shown)
            c << s.caption;
        return c;
    }

    testsupport::SimServer server;
    ScriptedMessageBox boxes;
    TCodesSignonDelegate signon{"PHARM1", "COUMADIN1"};
    std::unique_ptr<TfrmKalvera> window;
};
