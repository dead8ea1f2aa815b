#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

// One call recorded by the training server.
struct JournalEntry {
    QString time;
    qint64 connection = 0;
    QString user;
    QString context;
    QString procedure;
    QJsonArray params; // [{kind, value}] or [{kind: "list", entries: [[sub, val], ...]}]
    bool failed = false;
    QString error;

    // The value of parameter i ("" when absent or a list).
    QString Value(int i) const;
    // The entries of list parameter i, in the order sent.
    QList<QPair<QString, QString>> Entries(int i) const;
};

// A norvane-sim process on a fresh demo database in a temporary folder, on a free loopback
// port. Starts in the constructor unless told otherwise; check ok() and error().
class SimServer {
public:
    struct Options {
        bool start = true;
        QStringList initArgs;  // more arguments for the --init-demo run (e.g. "--scale", "2")
        QStringList serveArgs; // more arguments for the serving process
        int startTimeoutMs = 60000;
    };

    SimServer();
    explicit SimServer(Options options);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Starts (or starts again after stop(), on the same database). Returns ok().
    bool start();
    // Terminates the process; the database stays.
    void stop();
    // Kills the process at once (no clean-up), as a crash would.
    void kill();
    bool running() const;
    bool ok() const { return m_error.isEmpty() && running(); }
    const QString& error() const { return m_error; }

    quint16 port() const { return m_port; }
    QString dbPath() const;
    QString dir() const;
    QString faultFile() const;
    // Everything the serving process wrote to stderr so far.
    QString log();

    // The journal, read with "--journal" (works while the server runs).
    QList<JournalEntry> journal() const;
    // The journal entries of one procedure.
    QList<JournalEntry> calls(const QString& procedure) const;
    // Adds a fault rule "PROC:kind[:arg][:count]" to the control file; the server reads it
    // before the next request.
    void addFault(const QString& rule);
    void clearFaults();
    // Runs norvane-sim --db <db> with the given admin arguments; returns its exit code and
    // fills out with its standard output.
    int admin(const QStringList& args, QString* out = nullptr) const;

    // The norvane-sim program this library was built against.
    static QString programPath();

private:
    void writeFaults();
    Options m_options;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QStringList m_faults;
    quint16 m_port = 0;
    QString m_error;
    QString m_log;
    bool m_initialised = false;
};

} // namespace testsupport
