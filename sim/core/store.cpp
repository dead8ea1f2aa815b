/*
 * Opens a SQLite database, brings its schema up to date and runs SQL with bound values on it.
 * Statements go through Exec on the main connection; journal rows written outside a transaction
 * use a second connection, and a background thread may copy the write-ahead log over a third.
 * Transactions nest by counting m_depth, and a failure at an inner level marks the whole for
 * rollback. The constructor sets the file's mode before SQLite opens it and migrates last.
 */
#include "store.h"

#include <QAtomicInt>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QStringList>
#include <algorithm>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace sim {

QString SchemaSql(); // generated from sim/schema.sql

namespace {

QAtomicInt g_connectionCounter;

const QString kJournalInsert =
    QStringLiteral("INSERT INTO journal(time, connection, user, context, procedure, params, "
                   "failed, error) VALUES(?,?,?,?,?,?,?,?)");

// The statements of one schema section. A statement ends with a line ending in ";", except
// inside a trigger body, which ends with "END;".
QStringList Statements(const QString& section) {
    QStringList out;
    QString current;
    bool inTrigger = false;
    for (const QString& raw : section.split('\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith("--")) continue;
        // Only the start of a statement is tested. Inside a trigger, a body line such as "UPDATE t
        // SET n = 1;" ends in a semicolon yet must not cut the statement; only a line that is just
        // "END;" does.
        if (current.isEmpty() && line.startsWith("CREATE TRIGGER", Qt::CaseInsensitive))
            inTrigger = true;
        current += raw + '\n';
        const bool ends =
            inTrigger ? line.compare("END;", Qt::CaseInsensitive) == 0 : line.endsWith(';');
        if (ends) {
            out << current.trimmed();
            current.clear();
            inTrigger = false;
        }
    }
    if (!current.trimmed().isEmpty()) out << current.trimmed();
    return out;
}

struct Section {
    int version;
    QString body;
};

// A section's body runs from the end of its header line to the next header or the end of the text;
// text before the first header is dropped. Sorting lets Migrate apply the sections in number order
// wherever they stand in the schema.
QList<Section> Sections(const QString& schema) {
    static const QRegularExpression header(R"(^--\s*version\s+(\d+)\s*$)",
                                           QRegularExpression::MultilineOption |
                                               QRegularExpression::CaseInsensitiveOption);
    QList<Section> out;
    auto it = header.globalMatch(schema);
    QList<QRegularExpressionMatch> matches;
    while (it.hasNext())
        matches << it.next();
    for (int i = 0; i < matches.size(); ++i) {
        const int start = matches[i].capturedEnd();
        const int end = i + 1 < matches.size() ? matches[i + 1].capturedStart() : schema.size();
        out << Section{matches[i].captured(1).toInt(), schema.mid(start, end - start)};
    }
    std::sort(out.begin(), out.end(),
              [](const Section& a, const Section& b) { return a.version < b.version; });
    return out;
}

// A null QString is bound as the empty text; an invalid QVariant stays NULL.
QVariant Bound(const QVariant& v) {
    // Qt would bind a null QString as NULL, and a test such as access_index = '' in the users code
    // would then miss the row.
    if (v.typeId() == QMetaType::QString && v.toString().isNull()) return QString("");
    return v;
}

} // namespace

Store::Store(const QString& path) : m_path(path) {
    KeepPrivate(path, true);
    const int number = g_connectionCounter.fetchAndAddRelaxed(1);
    m_connectionName = QStringLiteral("sim-store-%1").arg(number);
    m_db = QSqlDatabase::addDatabase("QSQLITE", m_connectionName);
    m_db.setDatabaseName(path);
    m_db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=10000");
    if (!m_db.open())
        throw StoreError("cannot open " + path.toStdString() + ": " +
                         m_db.lastError().text().toStdString());
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    Exec("PRAGMA foreign_keys=ON");
    Migrate();
    KeepPrivate(path + "-wal", false); // made by an older version of this store
    KeepPrivate(path + "-shm", false);
}

// Runs passive checkpoints on a connection of its own: they copy what the log holds without
// waiting for, or holding up, the store's readers and writers.
struct Store::Checkpointer {
    Checkpointer(const QString& path, const QString& name, int intervalMs)
        : thread([this, path, name, intervalMs] { Run(path, name, intervalMs); }) {}
    ~Checkpointer() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_one();
        thread.join();
    }
    void Run(const QString& path, const QString& name, int intervalMs) {
        {
            // Opened and used in this thread because a Qt SQL connection belongs to the thread
            // that made it. The inner block ends the life of db and q before removeDatabase, which
            // expects no handle in use.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(path);
            db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=1000");
            if (db.open()) {
                QSqlQuery q(db);
                q.exec("PRAGMA wal_autocheckpoint=0");
                std::unique_lock lock(mutex);
                // wait_for gives back the value of stop: false after a quiet interval, so a
                // checkpoint runs; true when the destructor asks, so the loop ends. stop is tested
                // before sleeping, so a request made during a checkpoint is seen right after it.
                while (!wake.wait_for(lock, std::chrono::milliseconds(intervalMs),
                                      [this] { return stop; })) {
                    lock.unlock();
                    q.exec("PRAGMA wal_checkpoint(PASSIVE)");
                    q.finish();
                    lock.lock();
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread; // last: starts once the rest is made
};

void Store::CheckpointInBackground(int intervalMs) {
    // A second call changes nothing, not even the interval. A :memory: database is private to its
    // connection, so the thread could not reach it.
    if (m_checkpointer || m_path == QLatin1String(":memory:")) return;
    Exec("PRAGMA wal_autocheckpoint=0");
    if (m_journalDb.isValid()) QSqlQuery(m_journalDb).exec("PRAGMA wal_autocheckpoint=0");
    m_checkpointer =
        std::make_unique<Checkpointer>(m_path, m_connectionName + "-checkpoint", intervalMs);
}

Store::~Store() {
    // The thread is joined first, and the prepared query goes before its connection. The
    // QSqlDatabase members are replaced by empty ones because removeDatabase expects no copy to be
    // in use.
    m_checkpointer.reset();
    m_journalQuery.reset();
    if (m_journalDb.isValid()) {
        m_journalDb.close();
        m_journalDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_journalName);
    }
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void Store::KeepPrivate(const QString& path, bool create) {
    if (path.isEmpty() || path == QLatin1String(":memory:")) return;
    const QByteArray name = QFile::encodeName(path);
    // SQLite gives its write-ahead log and shared-memory files the database file's mode.
    const int fd =
        ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (fd < 0) return; // SQLite reports what is wrong with the path
    struct stat st {};
    // Works on the open descriptor, so the file tested is the file changed. A file of mode 0644
    // has 044 in the group and other bits and becomes 0600; one owned by another user is left
    // alone.
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::fchmod(fd, st.st_mode & 0700);
    ::close(fd);
}

void Store::AppendJournal(const QVariantList& values) {
    // SQLite allows one writer at a time, so the journal connection would wait for the lock this
    // store's own transaction holds until its timeout ran out. In return, a rollback takes the row
    // with it.
    if (m_depth > 0) { // inside a transaction of this connection: the row joins it
        Exec(kJournalInsert, values);
        return;
    }
    if (!m_journalQuery) {
        // A connection of its own that does not sync the disk on each commit; the next call
        // that stores anything syncs the log, journal rows included.
        m_journalName = m_connectionName + "-journal";
        m_journalDb = QSqlDatabase::addDatabase("QSQLITE", m_journalName);
        m_journalDb.setDatabaseName(m_path);
        m_journalDb.setConnectOptions("QSQLITE_BUSY_TIMEOUT=10000");
        if (!m_journalDb.open())
            throw StoreError("cannot open the journal of " + m_path.toStdString() + ": " +
                             m_journalDb.lastError().text().toStdString());
        QSqlQuery pragma(m_journalDb);
        pragma.exec("PRAGMA synchronous=NORMAL");
        if (m_checkpointer) pragma.exec("PRAGMA wal_autocheckpoint=0");
        m_journalQuery = std::make_unique<QSqlQuery>(m_journalDb);
        if (!m_journalQuery->prepare(kJournalInsert))
            throw StoreError("prepare failed: " + m_journalQuery->lastError().text().toStdString());
    }
    for (int i = 0; i < values.size(); ++i)
        m_journalQuery->bindValue(i, Bound(values[i]));
    const bool ok = m_journalQuery->exec();
    m_journalQuery->finish(); // ends the statement, and with it the commit
    if (!ok)
        throw StoreError("journal write failed: " +
                         m_journalQuery->lastError().text().toStdString());
}

QSqlQuery Store::Exec(const QString& sql, const QVariantList& binds) {
    QSqlQuery q(m_db);
    // Rows are read once, front to back, so Qt need not cache them. The returned query stands
    // before the first row: callers must call next() before reading a value.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw StoreError("prepare failed: " + q.lastError().text().toStdString() + " in " +
                         sql.left(200).toStdString());
    for (const QVariant& v : binds)
        q.addBindValue(Bound(v));
    if (!q.exec())
        throw StoreError("statement failed: " + q.lastError().text().toStdString() + " in " +
                         sql.left(200).toStdString());
    return q;
}

QVariant Store::Scalar(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = Exec(sql, binds);
    if (q.next()) return q.value(0);
    return {};
}

int Store::SchemaVersion() {
    return Scalar("PRAGMA user_version").toInt();
}

void Store::Begin() {
    if (m_depth == 0) {
        // IMMEDIATE takes the write lock at the start, so a transaction that reads first cannot
        // fail at its first write because another connection wrote in between. m_depth is raised
        // only after this has worked.
        Exec("BEGIN IMMEDIATE");
        m_rollbackOnly = false;
    }
    ++m_depth;
}

void Store::Commit() {
    if (m_depth <= 0) return;
    if (--m_depth > 0) return;
    // Reached when an outer function caught the inner failure and carried on. With two levels,
    // m_depth goes to 1, then 2; Rollback brings it to 1 and sets the flag, and this Commit brings
    // it to 0 and undoes everything.
    if (m_rollbackOnly) {
        Exec("ROLLBACK");
        m_rollbackOnly = false;
        throw StoreError("transaction rolled back after an inner failure");
    }
    Exec("COMMIT");
}

void Store::Rollback() {
    if (m_depth <= 0) return;
    if (--m_depth > 0) {
        m_rollbackOnly = true;
        return;
    }
    m_rollbackOnly = false;
    QSqlQuery q(m_db);
    q.exec("ROLLBACK"); // never throws: it runs while an exception is in flight
}

void Store::Migrate() {
    const int current = SchemaVersion();
    for (const Section& section : Sections(SchemaSql())) {
        if (section.version <= current) continue;
        // The version number is stored in the same transaction as the section's statements, so a
        // failure leaves the database at the last section that went in whole. At version 2 with
        // sections 1 to 4, only 3 and 4 run.
        Transaction([&] {
            for (const QString& statement : Statements(section.body))
                Exec(statement);
            // PRAGMA takes no bound values; the number comes from our own schema text.
            Exec(QStringLiteral("PRAGMA user_version = %1").arg(section.version));
        });
    }
}

} // namespace sim
