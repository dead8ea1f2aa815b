/*
 * Turns answered calls into rows of the journal table and reads them back as JSON. Record masks
 * the secret parameters through ParamsJson before anything reaches the store, so Entries and Print
 * have only the masked text to work from. The parameters are stored as one compact JSON string and
 * parsed back into an array on reading.
 */
#include "journal.h"

#include "store.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSqlQuery>

namespace sim::journal {

namespace {

QString KindName(ParamKind kind) {
    switch (kind) {
    case ParamKind::Literal:
        return QStringLiteral("literal");
    case ParamKind::Reference:
        return QStringLiteral("reference");
    case ParamKind::List:
        return QStringLiteral("list");
    case ParamKind::Global:
        return QStringLiteral("global");
    case ParamKind::Empty:
        return QStringLiteral("empty");
    case ParamKind::Stream:
        return QStringLiteral("stream");
    }
    // Reached only by a kind outside the enumerators.
    return QStringLiteral("undefined");
}

} // namespace

QJsonArray ParamsJson(const Request& request) {
    const QString hidden = QStringLiteral("***");
    // The codes arrive scrambled with the shared table, which is no protection at all, and the
    // signature check sends its code in the clear.
    const Secrets secrets = SecretsOf(request.name);
    QJsonArray params;
    for (const Param& p : request.params) {
        // The size before the append is the index of p: 0 for the first parameter, which is how
        // Secrets counts them.
        const bool mask = secrets.Covers(int(params.size()));
        QJsonObject o;
        o["kind"] = KindName(p.kind);
        if (p.kind == ParamKind::List || p.kind == ParamKind::Global) {
            QJsonArray entries;
            // Only the values are masked; the subscripts stay readable in the journal.
            for (const auto& [sub, value] : p.list)
                entries.append(QJsonArray{sub, mask ? hidden : value});
            o["entries"] = entries;
        } else if (p.kind != ParamKind::Empty) {
            o["value"] = mask ? hidden : p.value;
        }
        params.append(o);
    }
    return params;
}

void Record(Store& store, const Session& session, const Request& request, bool failed,
            const QString& error) {
    const QString params =
        QString::fromUtf8(QJsonDocument(ParamsJson(request)).toJson(QJsonDocument::Compact));
    store.AppendJournal({QDateTime::currentDateTime().toString(Qt::ISODateWithMs),
                         session.connectionId, session.duz, session.context, request.name, params,
                         int(failed), error});
}

QList<QJsonObject> Entries(Store& store) {
    QList<QJsonObject> out;
    // The columns are read by position below, so their order here must match the q.value indexes.
    QSqlQuery q = store.Exec("SELECT time, connection, user, context, procedure, params, failed, "
                             "error FROM journal ORDER BY id");
    while (q.next()) {
        QJsonObject o;
        o["time"] = q.value(0).toString();
        o["connection"] = q.value(1).toLongLong();
        o["user"] = q.value(2).toString();
        o["context"] = q.value(3).toString();
        o["procedure"] = q.value(4).toString();
        // Parsed so that the entry nests a real array; text that is not valid JSON gives an empty
        // one.
        o["params"] = QJsonDocument::fromJson(q.value(5).toString().toUtf8()).array();
        o["failed"] = q.value(6).toInt() != 0;
        o["error"] = q.value(7).toString();
        out << o;
    }
    return out;
}

void Print(Store& store, QTextStream& out) {
    for (const QJsonObject& o : Entries(store))
        out << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) << '\n';
    out.flush();
}

qint64 LastConnection(Store& store) {
    // MAX over an empty table is NULL, which converts to 0.
    return store.Scalar("SELECT MAX(connection) FROM journal").toLongLong();
}

} // namespace sim::journal
