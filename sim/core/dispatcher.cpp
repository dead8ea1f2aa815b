/*
 * Turns one request into a reply and a journal entry. An injected fault answers first; otherwise
 * the procedure is looked up, the session's rights are checked and the handler runs inside a store
 * transaction. Exceptions from the handler restore the session and become an error reply, except
 * HashNeeded, which leaves before anything is journaled. The journal gets the session as it was on
 * arrival, so a sign-on is recorded under the state before it.
 */
#include "dispatcher.h"

#include "cp1252.h"
#include "journal.h"
#include "store.h"
#include "users.h"

#include <exception>

namespace sim {

namespace {

// The leading byte 0x18 sets an error apart from result lines. Both segments stay empty.
Reply ServerErrorReply(const QString& text) {
    Reply r;
    r.data = QByteArray(1, '\x18') + ToCp1252(text);
    return r;
}

} // namespace

QByteArray JoinLines(const QStringList& lines) {
    QByteArray data = ToCp1252(lines.join("\r\n"));
    // A workstation drops the final line ending, so an empty last line needs one of its own.
    if (!lines.isEmpty() && lines.last().isEmpty()) data += "\r\n";
    return data;
}

Reply Dispatch(Store& store, Session& session, const Request& request, const FaultRule* fault) {
    const Session caller = session; // journaled as the call arrived
    Reply reply;
    bool failed = false;
    QString error;

    if (fault) {
        switch (fault->kind) {
        case FaultRule::Kind::U411:
            reply.segmentTwo = QStringLiteral("U411");
            failed = true;
            error = QStringLiteral("fault: u411");
            break;
        case FaultRule::Kind::ServerError:
            reply = ServerErrorReply(fault->arg);
            failed = true;
            error = QStringLiteral("fault: ") + fault->arg;
            break;
        case FaultRule::Kind::SegmentOne:
            reply.segmentOne = fault->arg;
            failed = true;
            error = QStringLiteral("fault: ") + fault->arg;
            break;
        default:
            // Clearing the pointer sends the call on to the normal path below.
            fault = nullptr; // transport faults are the server's business
            break;
        }
    }

    if (!fault) {
        // The checks go from unknown name to sign-on to context, and the first that fails gives
        // the text. They leave failed at false, so the block after the try builds the reply.
        const Procedure* proc = FindProcedure(request.name);
        if (!proc) {
            error = QStringLiteral("Remote procedure '%1' doesn't exist on the server.")
                        .arg(request.name);
        } else if (proc->access != Access::Connected && session.duz.isEmpty()) {
            error = QStringLiteral("You are not signed on.");
        } else if (proc->access == Access::Context && session.context != kAnticoagContext) {
            error = QStringLiteral("Application context has not been created!");
        } else {
            try {
                CallEnv env{store, session};
                try {
                    const QStringList lines =
                        store.Transaction([&] { return proc->handler(env, request); });
                    reply.data = JoinLines(lines);
                    // The handler has succeeded and its data is still sent; only the journal shows
                    // the call as failed.
                    if (!env.journalError.isEmpty()) {
                        failed = true;
                        error = env.journalError;
                    }
                } catch (...) {
                    // Done before the outer handlers run, so a call repeated after HashNeeded
                    // starts from the same session.
                    session = caller; // a failed call changes nothing
                    throw;
                }
            } catch (const users::HashNeeded&) {
                // Must stay ahead of the general handlers, since catch (...) would turn the
                // request for a hash into an error reply.
                throw; // the caller computes the hash and runs the call again
            } catch (const ServerError& e) {
                reply = ServerErrorReply(e.text);
                failed = true;
                // The journal gets a substitute for an empty text, while the reply keeps the text
                // as thrown.
                error = e.text.isEmpty() ? QStringLiteral("server error") : e.text;
            } catch (const SegmentOneError& e) {
                reply.segmentOne = e.text;
                failed = true;
                error = e.text;
            } catch (const std::exception& e) {
                error = QStringLiteral("Internal error: %1").arg(QString::fromUtf8(e.what()));
                qWarning("norvane-sim: %s failed: %s", qPrintable(request.name), e.what());
            } catch (...) {
                error = QStringLiteral("Internal error.");
                qWarning("norvane-sim: %s failed", qPrintable(request.name));
            }
        }
        // An error with failed still false has no reply yet: a refused check or an unexpected
        // exception.
        if (!error.isEmpty() && !failed) {
            reply = ServerErrorReply(error);
            failed = true;
        }
    }

    // A failed journal write is only logged, so the caller still gets the reply.
    try {
        journal::Record(store, caller, request, failed, error);
    } catch (const std::exception& e) {
        qWarning("norvane-sim: journal write failed: %s", e.what());
    }
    return reply;
}

} // namespace sim
