#include "store.h"

#include <QAtomicInt>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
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
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(path);
            db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=1000");
            if (db.open()) {
                QSqlQuery q(db);
                q.exec("PRAGMA wal_autocheckpoint=0");
                std::unique_lock lock(mutex);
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
    if (m_checkpointer || m_path == QLatin1String(":memory:")) return;
    Exec("PRAGMA wal_autocheckpoint=0");
    if (m_journalDb.isValid()) QSqlQuery(m_journalDb).exec("PRAGMA wal_autocheckpoint=0");
    m_checkpointer =
        std::make_unique<Checkpointer>(m_path, m_connectionName + "-checkpoint", intervalMs);
}

void Store::DeferSyncs() {
    if (m_path == QLatin1String(":memory:")) return;
    // In write-ahead mode a commit at NORMAL writes the log without syncing it; the database
    // stays whole whatever happens, and SyncLog makes the commits durable.
    Exec("PRAGMA synchronous=NORMAL");
    m_syncsDeferred = true;
}

qint64 Store::Changes() {
    return sqlite3_total_changes64(Handle());
}

bool Store::SyncLog() const {
    // A descriptor of its own, opened for each sync: it is the log file as it is now.
    const int fd = ::open(QFile::encodeName(m_path + "-wal").constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT; // no log: every commit is in the database file
    const bool ok = ::fdatasync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error; // the sync's, for the caller's message
    return ok;
}

Store::~Store() {
    for (const CachedStatement& c : std::as_const(m_statements))
        sqlite3_finalize(c.stmt);
    m_statements.clear();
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
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::fchmod(fd, st.st_mode & 0700);
    ::close(fd);
}

void Store::AppendJournal(const QVariantList& values) {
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

sqlite3* Store::Handle() {
    return *static_cast<sqlite3* const*>(m_db.driver()->handle().constData());
}

Rows Store::Query(const char* sql, const QVariantList& binds) {
    sqlite3* db = Handle();
    const QByteArray key = QByteArray::fromRawData(sql, qstrlen(sql));
    auto it = m_statements.find(key);
    sqlite3_stmt* stmt = nullptr;
    bool cached = false;
    if (it != m_statements.end() && !it->inUse) {
        stmt = it->stmt;
        cached = true;
    } else {
        // A statement already being read (a nested use of the same text) gets one of its own.
        const unsigned flags = it == m_statements.end() ? SQLITE_PREPARE_PERSISTENT : 0;
        if (sqlite3_prepare_v3(db, sql, -1, flags, &stmt, nullptr) != SQLITE_OK)
            throw StoreError(std::string("prepare failed: ") + sqlite3_errmsg(db) + " in " + sql);
        if (it == m_statements.end()) {
            it = m_statements.insert(QByteArray(sql), CachedStatement{stmt, false});
            cached = true;
        }
    }
    if (cached) it->inUse = true;
    Rows rows(this, stmt, cached);
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant v = Bound(binds[i]);
        int rc = SQLITE_OK;
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            rc = sqlite3_bind_null(stmt, i + 1);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            break;
        default: {
            const QString text = v.toString();
            rc = sqlite3_bind_text16(stmt, i + 1, text.utf16(), int(text.size() * 2),
                                     SQLITE_TRANSIENT);
        }
        }
        if (rc != SQLITE_OK)
            throw StoreError(std::string("bind failed: ") + sqlite3_errmsg(db) + " in " + sql);
    }
    return rows;
}

Rows::Rows(Rows&& other) noexcept
    : m_store(other.m_store), m_stmt(other.m_stmt), m_cached(other.m_cached) {
    other.m_stmt = nullptr;
}

Rows::~Rows() {
    Release();
}

void Rows::Release() {
    if (!m_stmt) return;
    if (m_cached) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        for (auto& c : m_store->m_statements)
            if (c.stmt == m_stmt) c.inUse = false;
    } else {
        sqlite3_finalize(m_stmt);
    }
    m_stmt = nullptr;
}

bool Rows::Next() {
    if (!m_stmt) return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
        Release();
        return false;
    }
    const std::string error = sqlite3_errmsg(sqlite3_db_handle(m_stmt));
    Release();
    throw StoreError("statement failed: " + error);
}

QByteArrayView Rows::Utf8(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

QString Rows::Text(int column) const {
    return QString::fromUtf8(Utf8(column));
}

qint64 Rows::Int(int column) const {
    return sqlite3_column_int64(m_stmt, column);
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
        Exec("BEGIN IMMEDIATE");
        m_rollbackOnly = false;
    }
    ++m_depth;
}

void Store::Commit() {
    if (m_depth <= 0) return;
    if (--m_depth > 0) return;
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
        Transaction([&] {
            for (const QString& statement : Statements(section.body))
                Exec(statement);
            // PRAGMA takes no bound values; the number comes from our own schema text.
            Exec(QStringLiteral("PRAGMA user_version = %1").arg(section.version));
        });
    }
}

} // namespace sim
