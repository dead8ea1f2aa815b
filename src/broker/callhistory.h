#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// Runs the broker's current remote procedure and records it in CallLog. A server-side error
// (code 20002) is shown in the "Server Error" box and the call ends with no results; when the
// connection is gone afterwards the application is told to terminate. Before any session was
// opened nothing is run; after a lost connection the broker connects again first.
void CallBroker();

// Entries, oldest first; each entry is its lines.
const QList<QStringList>& CallLog();
void ClearCallLog();
// n > 0 becomes the maximum; lowering it below the entries kept drops the oldest ones.
void SetMaxCallsRetained(int n);
int GetMaxCallsRetained();
int CallCount();
// When 0 <= i < CallCount() the lines become entry i; otherwise they are left unchanged.
void CopyCallEntry(QStringList& lines, int i);

// "QVWU HASKEY" with the key name; true when the value is "1".
bool HasSecurityKey(const QString& key);

// The "SHOWRPCS" switch.
void SetShowRpcs(bool on);
bool ShowRpcs();

// With SHOWRPCS on, each call-layer call emits the name before running it and an empty text
// after it.
class TCallNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void RemoteProcedureCall(const QString& name);
};
TCallNotifier& CallNotifier();

// Runs when a server error left the broker disconnected. Default: QCoreApplication::quit().
// An empty function restores the default.
void SetTerminateHook(std::function<void()> hook);
