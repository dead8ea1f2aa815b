/*
 * Runs the server program as a child process on a database in a temporary folder, and runs the
 * same program for short admin calls that set up the database and read its journal. start()
 * initialises the database once, launches the server and polls a file for the port it listens on.
 * stop() and kill() drop the process but keep the folder, so a later start() works on the same
 * data. The fault rules live in m_faults and are written out whole to a file whose path the server
 * gets at launch.
 */
#include "simserver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QThread>

namespace testsupport {

// An index out of range gives an empty string, since QJsonArray::at() then returns an undefined
// value.
QString JournalEntry::Value(int i) const {
    return params.at(i).toObject().value("value").toString();
}

// Each entry is a two-element array of name and value; a missing element becomes an empty string.
QList<QPair<QString, QString>> JournalEntry::Entries(int i) const {
    QList<QPair<QString, QString>> out;
    for (const QJsonValue& e : params.at(i).toObject().value("entries").toArray()) {
        const QJsonArray pair = e.toArray();
        out.append({pair.at(0).toString(), pair.at(1).toString()});
    }
    return out;
}

SimServer::SimServer() : SimServer(Options{}) {}

SimServer::SimServer(Options options) : m_options(std::move(options)) {
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid()) {
        m_error = "cannot create a temporary folder";
        return;
    }
    // Written even without rules, so that the fault file is there before the server starts.
    writeFaults();
    if (m_options.start) start();
}

SimServer::~SimServer() {
    // The process must end before the members are destroyed, because m_dir removes the folder that
    // holds its database.
    stop();
}

QString SimServer::programPath() {
    return QStringLiteral(NORVANE_SIM_PATH);
}
QString SimServer::dir() const {
    return m_dir ? m_dir->path() : QString();
}
QString SimServer::dbPath() const {
    return dir() + "/sim.db";
}
QString SimServer::faultFile() const {
    return dir() + "/faults.txt";
}

bool SimServer::running() const {
    return m_process && m_process->state() == QProcess::Running;
}

// Returns the exit code, or -1 when the program could not start, crashed or ran over two minutes.
// out is left untouched if it did not finish.
int SimServer::admin(const QStringList& args, QString* out) const {
    QProcess p;
    p.setProgram(programPath());
    p.setArguments(QStringList{"--db", dbPath()} + args);
    p.start();
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitStatus() != QProcess::NormalExit) return -1;
    return p.exitCode();
}

bool SimServer::start() {
    if (!m_dir || !m_dir->isValid()) return false;
    if (running()) return true;
    m_error.clear();
    // The flag is set only after success, so a failed set-up is tried again by the next start().
    if (!m_initialised) {
        QString out;
        // Code hashes of a low cost keep the many sign-ons of the tests quick.
        const int rc =
            admin(QStringList{"--init-demo", "--set", "signon.hash-cost=1000"} + m_options.initArgs,
                  &out);
        if (rc != 0) {
            m_error = QStringLiteral("norvane-sim --init-demo failed (%1): %2").arg(rc).arg(out);
            return false;
        }
        m_initialised = true;
    }
    const QString portFile = dir() + "/port";
    // A port file left by an earlier run would be read below as the new server's port.
    QFile::remove(portFile);
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(programPath());
    m_process->setArguments(QStringList{"--db", dbPath(), "--port", "0", "--port-file", portFile,
                                        "--faults", faultFile()} +
                            m_options.serveArgs);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start();
    if (!m_process->waitForStarted(m_options.startTimeoutMs)) {
        m_error = "cannot start " + programPath() + ": " + m_process->errorString();
        return false;
    }
    // The deadline begins afresh after the launch, so a start can take up to about twice
    // startTimeoutMs.
    QDeadlineTimer deadline(m_options.startTimeoutMs);
    while (!deadline.hasExpired()) {
        QFile f(portFile);
        if (f.open(QIODevice::ReadOnly)) {
            bool okPort = false;
            const uint port = f.readAll().trimmed().toUInt(&okPort);
            if (okPort && port > 0 && port < 65536) {
                m_port = static_cast<quint16>(port);
                return true;
            }
        }
        // This wait is also the pause between two looks at the port file, and it ends the loop
        // early if the server dies.
        if (m_process->waitForFinished(50)) {
            m_error = "norvane-sim ended at start: " + log();
            return false;
        }
    }
    m_error = "norvane-sim did not report its port in time: " + log();
    stop();
    return false;
}

// Asks the process to end and kills it only after 30 seconds; kill() gives it no such chance.
void SimServer::stop() {
    if (!m_process) return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(30000)) {
            m_process->kill();
            m_process->waitForFinished(30000);
        }
    }
    // Unread error output is lost with the QProcess, so it is collected before the reset.
    log();
    m_process.reset();
}

void SimServer::kill() {
    if (!m_process) return;
    m_process->kill();
    m_process->waitForFinished(30000);
    log();
    m_process.reset();
}

// Each call appends only what is new, and the text carries on over restarts.
QString SimServer::log() {
    if (m_process) m_log += QString::fromLocal8Bit(m_process->readAllStandardError());
    return m_log;
}

// An empty list can mean that the admin call failed as well as that nothing was logged.
QList<JournalEntry> SimServer::journal() const {
    QString out;
    QList<JournalEntry> entries;
    if (admin({"--journal"}, &out) != 0) return entries;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        JournalEntry e;
        e.time = o.value("time").toString();
        e.connection = o.value("connection").toInteger();
        e.user = o.value("user").toString();
        e.context = o.value("context").toString();
        e.procedure = o.value("procedure").toString();
        e.params = o.value("params").toArray();
        e.failed = o.value("failed").toBool();
        e.error = o.value("error").toString();
        entries << e;
    }
    return entries;
}

// Fetches the whole journal through a new process each time, so keep the result when testing it
// repeatedly.
QList<JournalEntry> SimServer::calls(const QString& procedure) const {
    QList<JournalEntry> out;
    for (const JournalEntry& e : journal())
        if (e.procedure == procedure) out << e;
    return out;
}

void SimServer::addFault(const QString& rule) {
    m_faults << rule;
    writeFaults();
}

void SimServer::clearFaults() {
    m_faults.clear();
    writeFaults();
}

void SimServer::writeFaults() {
    // QSaveFile puts the new file in place only at commit(), so a running server does not meet
    // half-written rules. Rules "a" and "b" become two lines, each ended by a newline.
    QSaveFile f(faultFile());
    if (f.open(QIODevice::WriteOnly)) {
        f.write(m_faults.join('\n').toUtf8() + '\n');
        f.commit();
    }
}

} // namespace testsupport
