#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace sim {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The training server's SQLite store: write-ahead logging, the schema applied by version number
// (sim/schema.sql, sections headed "-- version N"), SQL with bound parameters only. The
// database and its log files are readable by their owner only: they hold the journal and the
// code hashes. Each transaction is synced to disk when it commits; journal rows are not.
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

private:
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
    int m_depth = 0;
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
