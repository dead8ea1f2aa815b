/*
 * Gives each broker test a fresh start: the constructor clears the stored settings and the global
 * state of the call layer, and SessionBroker then signs on to the fake server through that layer.
 * As this state outlives a test, the destructor resets it again.
 */
#pragma once

#include "broker.h"
#include "callhistory.h"
#include "calllayer.h"
#include "fakenorvane.h"
#include "messagebox.h"
#include "settings.h"
#include "signon.h"

#include <QSettings>
#include <gtest/gtest.h>
#include <memory>

// A fake server, empty settings, a fresh call layer and non-interactive sign-on codes.
class BrokerFixture : public ::testing::Test {
protected:
    BrokerFixture() {
        for (auto scope : {QSettings::SystemScope, QSettings::UserScope})
            QSettings(QSettings::IniFormat, scope, "Norvane", "Registry").clear();
        ResetBroker();
        ClearCallLog();
        SetMaxCallsRetained(10);
        SetShowRpcs(false);
        SetSignonDelegate(&codes);
        SetServerChoice({});
    }
    // This body runs before the members are destroyed, so the broker is reset while the server
    // still runs, and the global delegate stops pointing at codes before codes is gone.
    ~BrokerFixture() override {
        ResetBroker();
        SetSignonDelegate(nullptr);
        SetServerChoice({});
        SetTerminateHook({});
        SetApplicationExceptionHandler({});
    }

    std::unique_ptr<TDUVUrizod> NewBroker() {
        auto broker = std::make_unique<TDUVUrizod>();
        broker->SetServer("127.0.0.1");
        broker->ListenerPort = server.Port();
        return broker;
    }
    // The call layer's broker, aimed at the fake server and connected.
    DIRAVOVOZerivu& SessionBroker() {
        EXPECT_TRUE(OpenSession("QVZT ANTICOAGULATION CONTEXT",
                                {"S=127.0.0.1", "P=" + QString::number(server.Port())}));
        return EnsureBroker();
    }

    FakeNorvane server;
    TCodesSignonDelegate codes{"ACCESS1", "VERIFY1"};
    ScriptedMessageBox boxes;
};
