#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <stdexcept>
#include <type_traits>

struct sqlite3;
struct sqlite3_stmt;

namespace sim {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Store;

// The rows of a statement run through Store::Query, read straight from SQLite as UTF-8: no
// QVariant or UTF-16 copy of each value. The statement goes back to the store's cache when the
// rows end or go out of scope.
class Rows {
public:
    Rows(Rows&& other) noexcept;
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    ~Rows();
    bool Next(); // throws StoreError on failure
    QByteArrayView Utf8(int column) const;
    QString Text(int column) const;
    qint64 Int(int column) const;

private:
    friend class Store;
    Rows(Store* store, sqlite3_stmt* stmt, bool cached)
        : m_store(store), m_stmt(stmt), m_cached(cached) {}
    void Release();
    Store* m_store;
    sqlite3_stmt* m_stmt;
    bool m_cached;
};

// The training server's SQLite store: write-ahead logging, the schema applied by version number
// (sim/schema.sql, sections headed "-- version N"), SQL with bound parameters only. The
// database and its log files are readable by their owner only: they hold the journal and the
// code hashes. Each transaction is synced to disk when it commits (or, once DeferSyncs was
// called, before the server answers the call that made it); journal rows are not.
class Store {
public:
    explicit Store(const QString& path);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Runs fn inside one transaction (nested calls join the outer one); rolls back and
    // rethrows when fn throws.
    template <class F> auto Transaction(F&& fn) -> decltype(fn());

    // Runs one statement with positional bound values ("?"); throws StoreError on failure.
    QSqlQuery Exec(const QString& sql, const QVariantList& binds = {});
    // As Exec, through a statement prepared once and kept for the next call with the same text;
    // for the reads that return many rows.
    Rows Query(const char* sql, const QVariantList& binds = {});
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant Scalar(const QString& sql, const QVariantList& binds = {});
    int SchemaVersion();
    // One row of the journal table (time, connection, user, context, procedure, params,
    // failed, error), committed without a disk sync of its own.
    void AppendJournal(const QVariantList& values);
    QSqlDatabase& Db() { return m_db; }
    const QString& Path() const { return m_path; }

    // From now on the write-ahead log is copied into the database by a thread of its own,
    // every intervalMs, instead of by whichever commit of this store fills it: a copy, and its
    // disk sync, then never holds up a call. Commits stay synced as before.
    void CheckpointInBackground(int intervalMs = 500);

    // From now on a commit does not wait for the disk: whoever reports a commit first makes
    // it durable with SyncLog, which may run on any thread (the server's sync thread), so that
    // a filing's disk sync never holds up the calls of the other workstations.
    void DeferSyncs();
    bool SyncsDeferred() const { return m_syncsDeferred; }
    // Rows this store's connection has changed since it opened: a call that changed none has
    // nothing to sync.
    qint64 Changes();
    // Syncs the write-ahead log, and with it every commit made so far; false when the disk
    // reports an error.
    bool SyncLog() const;

private:
    friend class Rows;
    sqlite3* Handle();
    // Creates the file owner-only when it is missing; takes group and other rights away.
    static void KeepPrivate(const QString& path, bool create);
    void Begin();
    void Commit();
    void Rollback();
    void Migrate();
    QString m_path;
    QString m_connectionName;
    QSqlDatabase m_db;
    QString m_journalName;
    QSqlDatabase m_journalDb;
    std::unique_ptr<QSqlQuery> m_journalQuery;
    struct Checkpointer;
    std::unique_ptr<Checkpointer> m_checkpointer;
    struct CachedStatement {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    QHash<QByteArray, CachedStatement> m_statements; // by their text
    int m_depth = 0;
    bool m_syncsDeferred = false;
    bool m_rollbackOnly = false; // an inner transaction failed; the outer one must not commit
};

template <class F> auto Store::Transaction(F&& fn) -> decltype(fn()) {
    Begin();
    try {
        if constexpr (std::is_void_v<decltype(fn())>) {
            fn();
            Commit();
        } else {
            auto result = fn();
            Commit();
            return result;
        }
    } catch (...) {
        Rollback();
        throw;
    }
}

} // namespace sim
