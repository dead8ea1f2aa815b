/*
 * Calls the training server's procedures through sim::Dispatch and gives each input the same
 * starting data. Initialise must run before the first Server: it builds the demo site in a work
 * database and keeps a copy in memory. Constructing a Server writes that copy back over the work
 * database, and its calls then share one session. All Servers work on the same store, so
 * constructing a second one resets the data under the first. ReadScript turns input bytes into
 * requests for Call.
 */
#include "simfuzz.h"

#include "demo.h"
#include "encrypt.h"
#include "procedures.h"
#include "settings.h"
#include "signon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace simfuzz {

namespace {

// Has to outlive g_store, whose database file lies in this folder.
QTemporaryDir* g_dir = nullptr;
sim::Store* g_store = nullptr; // the database every input works on
sqlite3* g_demo = nullptr;     // the demo site, in memory, copied into it before each input

sqlite3* Handle(sim::Store& store) {
    // The driver's QVariant holds a sqlite3*, so constData() points to that pointer and needs one
    // more dereference. The connection stays the driver's own and must not be closed here.
    return *static_cast<sqlite3* const*>(store.Db().driver()->handle().constData());
}

// Copies all pages of `from` into `to`.
bool CopyDatabase(sqlite3* from, sqlite3* to) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) return false;
    // -1 copies all pages in one step. The finish call below also frees the backup handle, so it
    // has to follow even a failed step.
    sqlite3_backup_step(backup, -1);
    return sqlite3_backup_finish(backup) == SQLITE_OK;
}

// Quiet: a procedure's own warnings would fill the fuzzer's log.
void QuietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

void Initialise() {
    // QCoreApplication keeps references to argc and argv, so they are static like the application
    // itself.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    qInstallMessageHandler(QuietMessages);
    sim::RegisterCoreProcedures();
    sim::RegisterApplicationProcedures();
    // A folder in memory where there is one.
    const QString shm = QStringLiteral("/dev/shm");
    g_dir = new QTemporaryDir(QDir(shm).exists() ? shm + "/kalvera-fuzz-XXXXXX"
                                                 : QDir::tempPath() + "/kalvera-fuzz-XXXXXX");
    g_store = new sim::Store(g_dir->filePath(QStringLiteral("work.db")));
    // Cheap code hashes: the hash is not what is fuzzed, and at a deployment cost each sign-on
    // would take a fifth of a second.
    g_store->Transaction([] {
        sim::settings::Set(*g_store, QStringLiteral("signon.hash-cost"), QStringLiteral("1"));
        sim::CreateDemoSite(*g_store);
    });
    // The copy is taken after the transaction, so it holds both the setting and the demo site. An
    // in-memory database lasts only as long as its connection, which is why g_demo stays open.
    if (sqlite3_open(":memory:", &g_demo) != SQLITE_OK || !CopyDatabase(Handle(*g_store), g_demo))
        Finding("sim", QStringLiteral("cannot keep the demo site"));
}

Server::Server() : m_store(g_store) {
    if (!CopyDatabase(g_demo, Handle(*g_store)))
        Finding("sim", QStringLiteral("cannot restore the demo site"));
    session.connectionId = 1;
    session.peerAddress = QStringLiteral("127.0.0.1");
    session.serverPort = 9200;
}

sim::Reply Server::Call(const sim::Request& request) {
    return sim::Dispatch(*m_store, session, request);
}

// Refused means text in segment one or data that begins with byte 0x18. `lines` is filled in
// either case, and a first line of "0" still counts as success here, so SignOn tests for it
// separately.
bool Server::Succeeds(const sim::Request& request, QStringList* lines) {
    const sim::Reply reply = Call(request);
    const bool ok = reply.segmentOne.isEmpty() && !reply.data.startsWith('\x18');
    if (lines) *lines = QString::fromLatin1(reply.data).split(QStringLiteral("\r\n"));
    return ok;
}

bool Server::SignOn(const QString& access, const QString& verify) {
    sim::Request av;
    av.name = QStringLiteral("KLS AV CODE");
    av.params << Encrypted(access + ';' + verify);
    QStringList lines;
    if (!Succeeds(av, &lines) || lines.value(0) == QLatin1String("0")) return false;
    sim::Request context;
    context.name = QStringLiteral("KRP CREATE CONTEXT");
    context.params << Encrypted(QString::fromLatin1(sim::kAnticoagContext));
    return Succeeds(context);
}

sim::Param Literal(const QString& value) {
    sim::Param p;
    p.kind = sim::ParamKind::Literal;
    p.value = value;
    return p;
}

sim::Param Encrypted(const QString& value) {
    return Literal(Encrypt(value));
}

// Reads one item a line: ">" starts a request, and a letter adds a parameter whose text begins at
// the third character. After ">QVZT1 COMPTEST", the lines "M 0=12" and "M 1=a=b" make one list
// with the pairs ("0", "12") and ("1", "a=b").
QList<sim::Request> ReadScript(const QByteArray& bytes) {
    QList<sim::Request> requests;
    bool listOpen = false;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromLatin1(raw);
        const QString rest = line.mid(2);
        if (line.startsWith(QLatin1Char('>'))) {
            requests.append(sim::Request{line.mid(1).trimmed(), QStringLiteral("0"), {}});
            listOpen = false;
            continue;
        }
        // Parameters before the first request have nowhere to go and are dropped. An empty line is
        // skipped without closing an open list, and line.at(0) below relies on the line not being
        // empty.
        if (requests.isEmpty() || line.isEmpty()) continue;
        QList<sim::Param>& params = requests.last().params;
        const QChar kind = line.at(0);
        if (kind == QLatin1Char('M')) {
            if (!listOpen) {
                params.append(sim::Param{sim::ParamKind::List, {}, {}});
                listOpen = true;
            }
            // listOpen is true only while the last parameter is a list, so last() is the list to
            // extend.
            params.last().list.append(
                {rest.section(QLatin1Char('='), 0, 0), rest.section(QLatin1Char('='), 1)});
            continue;
        }
        // Even an unknown letter closes the list, so an "M" line after it starts a second one.
        listOpen = false;
        if (kind == QLatin1Char('L'))
            params.append(Literal(rest));
        else if (kind == QLatin1Char('R'))
            params.append(sim::Param{sim::ParamKind::Reference, rest, {}});
        else if (kind == QLatin1Char('E'))
            params.append(Encrypted(rest));
        else if (kind == QLatin1Char('N')) {
            // Starts a new list even right after another one; without "M" lines behind it, the
            // list stays empty.
            params.append(sim::Param{sim::ParamKind::List, {}, {}});
            listOpen = true;
        }
    }
    return requests;
}

void Finding(const char* target, const QString& what) {
    std::fprintf(stderr, "%s: %s\n", target, qPrintable(what));
    std::abort();
}

} // namespace simfuzz
