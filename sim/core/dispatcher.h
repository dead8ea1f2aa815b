#pragma once

#include "faults.h"
#include "procedure.h"

#include <QByteArray>
#include <QString>

namespace sim {

class Store;

struct Reply {
    QString segmentOne;
    QString segmentTwo;
    QByteArray data; // Windows-1252 bytes, without EOT
};

// Runs one call: checks who may run it, runs the handler in one transaction, turns the
// handler's errors into the reply and journals the call. A fault of kind u411, server-error
// or seg1 answers in place of the procedure. While a users::HashMemo is installed, a code check
// whose hash is not in it ends the call with users::HashNeeded: nothing is stored or journaled,
// the session is as before, and the same call can run again once the hash is in the memo.
Reply Dispatch(Store& store, Session& session, const Request& request,
               const FaultRule* fault = nullptr);

// The result lines joined with CR LF; a final CR LF when the last line is empty, so that it
// reaches the workstation as a line.
QByteArray JoinLines(const QStringList& lines);

} // namespace sim
