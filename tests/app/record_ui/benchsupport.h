#pragma once

// What the start-up and chart benchmarks share: a training server with the synthetic patients,
// the client opened on one of them, clocks and memory figures.

#include "fKalvera.h"
#include "messagebox.h"
#include "signon.h"
#include "simserver.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace bench {

// CPU time of this process, in milliseconds.
double CpuMs();
qint64 NowNs();
double Median(std::vector<double> v);
// Resident memory of this process, in MiB.
double ResidentMiB();

// The synthetic patients of a server made with "--scale 1" and then "--scale 1x10".
inline const QString kTenYearsDfn = QStringLiteral("1000"); // 500 visits, 2,000 INRs
inline const QString kTenTimesDfn = QStringLiteral("1001"); // 5,000 visits, 20,000 INRs

// A training server with both synthetic patients, signed on to as the pharmacist, with message
// boxes scripted and the program's end turned into nothing. Check ok().
class Workplace {
public:
    Workplace();
    ~Workplace();
    bool ok() const { return m_ok; }
    quint16 port() const { return m_server.port(); }
    testsupport::SimServer& server() { return m_server; }
    ScriptedMessageBox& boxes() { return m_boxes; }

private:
    QTemporaryDir m_settings;
    testsupport::SimServer m_server;
    TCodesSignonDelegate m_signon{"PHARM1", "COUMADIN1"};
    ScriptedMessageBox m_boxes;
    bool m_ok = false;
};

class RecordingProxy;

struct ClientRun {
    double connectToShownMs = 0;   // wall time, first connect to the window shown
    double connectToPaintedMs = 0; // wall time, first connect to the chart's first paint
    double cpuToPaintMs = 0;       // CPU, creating the window to the chart's first paint
    double cpuToConnectMs = 0;     // of that, creating the window up to the first connect
    double cpuToShownMs = 0;       // and up to the window shown
    double residentMiB = 0;        // after the first paint
    int stage = 0;
    int points = 0;
    int rows = 0;
    size_t requestsSent = 0; // requests seen by a recording proxy when the window was shown
    qint64 connectNs = 0, shownNs = 0, paintedNs = 0;
    std::unique_ptr<TfrmKalvera> window;
};

// Opens the patient on the server at `port` and shows the window, as the program does, and
// waits for the chart's first paint; the window stays open. With `profiled` named, and the
// program run under callgrind, the start-up (creating the window to showing it) is collected and
// dumped under that name. `beforeShow` runs once the window is made, before it is shown.
ClientRun OpenClient(quint16 port, const QString& dfn, RecordingProxy* proxy = nullptr,
                     const char* profiled = nullptr, void (*beforeShow)() = nullptr);
void CloseClient(ClientRun& run);

// One request and when it passed the relay and its reply's end byte came back.
struct Exchange {
    QByteArray request;
    qint64 sentNs = 0;
    qint64 replyEndNs = 0;
};

// A loopback relay to the server that records what the client sends, split into requests at
// their end byte. One connection at a time.
class RecordingProxy {
public:
    explicit RecordingProxy(quint16 upstream);
    ~RecordingProxy();
    quint16 Port() const { return m_port; }
    std::vector<QByteArray> Requests();
    std::vector<Exchange> Exchanges();
    size_t Count();

private:
    struct State;
    std::unique_ptr<State> d;
    quint16 m_port = 0;
};

// Sends the requests one by one on a new connection, each after the previous reply's end byte.
// Returns the milliseconds from the connect to the end of reply `timed` (1-based; the rest is
// sent untimed, so the server is left as the client leaves it), or -1 on a failure; fills
// `each` with each timed request's milliseconds from its send to its reply's end.
double Replay(quint16 port, const std::vector<QByteArray>& requests, size_t timed,
              std::vector<double>* each = nullptr);

// The remote procedure a request calls, "(connect)" for the connect and other commands.
QString ProcedureOf(const QByteArray& request);

} // namespace bench
