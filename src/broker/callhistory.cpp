/*
 * Runs the broker's prepared remote procedure and keeps a bounded log of such calls as lists of
 * text lines. CallBroker writes the name and parameters into an entry, runs the call, adds the
 * results and appends the entry. The log, its maximum, the SHOWRPCS switch and the terminate hook
 * are file-level state without a lock. The procedure and its parameters must be set on the broker
 * beforehand, as SetParam does.
 */
#include "callhistory.h"

#include "calllayer.h"
#include "messagebox.h"

#include <QCoreApplication>

namespace {

QList<QStringList> g_log;
int g_maxCalls = 10;
bool g_showRpcs = false;
// Empty means that Terminate quits the application itself.
std::function<void()> g_terminate;

QString KindName(TParamType kind) {
    switch (kind) {
    case literal:
        return QStringLiteral("literal");
    case reference:
        return QStringLiteral("reference");
    case list:
        return QStringLiteral("list");
    case global:
        return QStringLiteral("global");
    case empty:
        return QStringLiteral("empty");
    case stream:
        return QStringLiteral("stream");
    // Leaves the switch for the final return, which also covers a value outside the enum.
    case undefined:
        break;
    }
    return QStringLiteral("undefined");
}

// The calls that carry the electronic signature code are recorded without values.
bool HidesValues(const QString& name) {
    return name == QLatin1String("QVZT SIGCHECK") || name == QLatin1String("DXN SIGN RECORD");
}

void Trim() {
    while (g_log.size() > g_maxCalls)
        g_log.removeFirst();
}

void Terminate() {
    if (g_terminate)
        g_terminate();
    else
        QCoreApplication::quit();
}

} // namespace

void CallBroker() {
    DIRAVOVOZerivu& broker = EnsureBroker();
    if (g_showRpcs) emit CallNotifier().RemoteProcedureCall(broker.RemoteProcedure());
    // Without a session nothing is run. A session whose connection was lost is not skipped:
    // the broker connects and signs on again for the call, or the call fails.
    if (!broker.Connected() && !SessionOpened()) {
        broker.Results().clear();
        return;
    }

    // Room for this call's entry (lowering the maximum has already trimmed the log).
    if (!g_log.isEmpty() && g_log.size() >= g_maxCalls) g_log.removeFirst();

    const QString name = broker.RemoteProcedure();
    const bool hide = HidesValues(name);
    QStringList entry;
    entry << name;
    // Also written after EnsureBaseContext failed: the current context is then empty and differs
    // from the base, so the line shows no name.
    if (CurrentContext() != BaseContext()) entry << "Context: " + CurrentContext();
    entry << QStringLiteral(" ") << "Params " + QString(66, QLatin1Char('-'));
    const TParams& params = broker.Params();
    for (int i = 0; i < params.Count(); ++i) {
        const TParamRecord* param = params.At(i);
        // An index without a parameter is skipped, so an entry can have fewer parameter lines than
        // Count().
        if (!param) continue;
        entry << KindName(param->Kind) + "\t" + (hide ? QString() : param->Value);
        if (param->Kind == list && !hide)
            for (const auto& [subscript, value] : param->Mult.Items())
                entry << "\t(" + subscript + ")=" + value;
    }

    try {
        broker.Call();
    } catch (const EBrokerError& e) {
        // Any other code leaves the function here, before the entry is appended, so that call is
        // not in the log.
        if (e.Code != kErrServer) throw;
        ShowMessageBox("An error occurred on the server.\r\n\r\n" + e.Action,
                       QStringLiteral("Server Error"), MB_OK);
        broker.Results().clear();
        // Checked only after the message box has been closed, so the user reads the error before
        // the application is told to end.
        if (!broker.Connected()) Terminate();
    }

    entry << QStringLiteral(" ") << "Results " + QString(65, QLatin1Char('-'));
    entry << broker.Results();
    g_log.append(entry);
    if (g_showRpcs) emit CallNotifier().RemoteProcedureCall(QString());
}

const QList<QStringList>& CallLog() {
    return g_log;
}
void ClearCallLog() {
    g_log.clear();
}

void SetMaxCallsRetained(int n) {
    // Zero and negative numbers are ignored and the old maximum stays, so the log has room for at
    // least one entry.
    if (n <= 0) return;
    g_maxCalls = n;
    Trim();
}

int GetMaxCallsRetained() {
    return g_maxCalls;
}
int CallCount() {
    return int(g_log.size());
}

void CopyCallEntry(QStringList& lines, int i) {
    if (i >= 0 && i < g_log.size()) lines = g_log[i];
}

bool HasSecurityKey(const QString& key) {
    // Goes through CallRemoteValue, so it replaces the broker's parameters and results and is
    // logged like other calls.
    return CallRemoteValue(QStringLiteral("QVWU HASKEY"), {key}) == QLatin1String("1");
}

void SetShowRpcs(bool on) {
    g_showRpcs = on;
}
bool ShowRpcs() {
    return g_showRpcs;
}

TCallNotifier& CallNotifier() {
    static TCallNotifier notifier;
    return notifier;
}

void SetTerminateHook(std::function<void()> hook) {
    g_terminate = std::move(hook);
}
