#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace sim {

class Store;

enum class ParamKind { Literal = 0, Reference = 1, List = 2, Global = 3, Empty = 4, Stream = 5 };

struct Param {
    ParamKind kind = ParamKind::Literal;
    QString value;                       // literal, reference and stream values
    QList<QPair<QString, QString>> list; // list entries, in the order they were sent
    // The value of a list entry, empty when the subscript is absent.
    QString At(const QString& subscript) const;
};

// One remote procedure call as the server received it.
struct Request {
    QString name;
    QString version;
    QList<Param> params;
    // The value of parameter i, empty when absent.
    QString Literal(int i) const;
    const Param* At(int i) const;
};

// The state of one workstation's connection.
struct Session {
    qint64 connectionId = 0;
    QString duz;        // signed-on user; empty until the codes were accepted
    QString division;   // chosen division's code
    QString context;    // current application context; empty until one is created
    QString pendingDuz; // codes accepted but the verify code must change first
    QString peerAddress;
    int serverPort = 0;           // the listener port the workstation connected to
    int failedSignons = 0;        // wrong codes given on this connection
    bool closeAfterReply = false; // the connection is closed once this call is answered
};

// Raised by a handler: the reply's data is character 24 followed by the text.
struct ServerError {
    QString text;
};

// Raised by a handler: the reply's segment one carries the text (the call failed).
struct SegmentOneError {
    QString text;
};

struct CallEnv {
    Store& store;
    Session& session;
    // Set by a handler whose reply tells of a refusal (a failed sign-on): journaled as the
    // call's error, the call as failed.
    QString journalError = {};
};

// Returns the result lines; the server joins them with CR LF.
using Handler = std::function<QStringList(CallEnv&, const Request&)>;

// Who may run a procedure: anyone connected, a signed-on user, or a user in an application
// context that lists the procedure.
enum class Access { Connected, SignedOn, Context };

// Parameters that carry a code (sign-on, signature): never journaled.
struct Secrets {
    QList<int> params; // their indexes
    bool all = false;  // every parameter
    bool Covers(int index) const { return all || params.contains(index); }
};

struct Procedure {
    QString name;
    Access access = Access::Context;
    Handler handler;
    Secrets secrets;
};

// The process-wide table of procedures. Names compare exactly.
void RegisterProcedure(const QString& name, Access access, Handler handler, Secrets secrets = {});
const Procedure* FindProcedure(const QString& name);
// The secret parameters of the procedure of this name in any case and spacing, so that a
// misspelt call to a sign-on or signature procedure keeps its codes out of the journal too.
Secrets SecretsOf(const QString& name);
QStringList ProcedureNames();

// The application context that holds every application procedure.
inline constexpr const char* kAnticoagContext = "QVZT ANTICOAGULATION CONTEXT";

} // namespace sim
