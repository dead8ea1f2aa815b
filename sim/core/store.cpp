#include "store.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlError>
#include <QStringList>
#include <algorithm>

namespace sim {

QString SchemaSql(); // generated from sim/schema.sql

namespace {

QAtomicInt g_connectionCounter;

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

} // namespace

Store::Store(const QString& path) : m_path(path) {
    m_connectionName =
        QStringLiteral("sim-store-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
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
}

Store::~Store() {
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlQuery Store::Exec(const QString& sql, const QVariantList& binds) {
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw StoreError("prepare failed: " + q.lastError().text().toStdString() + " in " +
                         sql.left(200).toStdString());
    for (const QVariant& v : binds) {
        // A null QString is bound as the empty text; an invalid QVariant stays NULL.
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            q.addBindValue(QString(""));
        else
            q.addBindValue(v);
    }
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
