#pragma once

#include "procedure.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>

namespace sim {

class Store;

// Every call the server answers is recorded in the journal table. The parameters a procedure
// was registered with as secrets (sign-on and signature codes) are recorded as "***", also when
// the call spells the procedure's name in another case.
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
