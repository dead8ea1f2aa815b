#pragma once

#include "procedure.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>

namespace sim {

class Store;

// Every call the server answers is recorded in the journal table. Secret parameters are kept
// as they arrived on the wire (still scrambled); "QVZT SIGCHECK", whose code arrives in the
// clear, is recorded with every value masked as "***".
namespace journal {

// The parameters as journaled: [{kind, value}] or [{kind: "list", entries: [[sub, val], ...]}].
QJsonArray ParamsJson(const Request& request);
void Record(Store& store, const Session& session, const Request& request, bool failed,
            const QString& error);
// One JSON object per entry, in the order recorded: time, connection, user, context,
// procedure, params, failed, error.
QList<QJsonObject> Entries(Store& store);
void Print(Store& store, QTextStream& out);
// The highest connection id recorded so far (0 when none).
qint64 LastConnection(Store& store);

} // namespace journal
} // namespace sim
