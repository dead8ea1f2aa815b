#pragma once
// The training server below its request reader, for the fuzz targets: the procedures on a fresh
// copy of the demo site for each input, one workstation's session.

#include "dispatcher.h"
#include "procedure.h"
#include "store.h"

#include <QByteArray>
#include <QList>

namespace simfuzz {

// Once per process: the procedures and a database with the demo site to copy.
void Initialise();

class Server {
public:
    Server(); // on a fresh copy of the demo site
    sim::Reply Call(const sim::Request& request);
    // As Call; the lines of a reply that did not fail (segment one and a server error fail).
    bool Succeeds(const sim::Request& request, QStringList* lines = nullptr);
    // Signs on with the codes and opens the application's context.
    bool SignOn(const QString& access, const QString& verify);
    sim::Session session;
    sim::Store& store() { return *m_store; }

private:
    sim::Store* m_store;
};

// Requests written one a line: "> NAME" starts a request; then its parameters "L text"
// (literal), "R text" (reference), "E text" (a literal scrambled as codes and context names
// are), "M sub=value" (an entry of a list; consecutive entries form one list) and "N" (a new,
// empty list).
QList<sim::Request> ReadScript(const QByteArray& bytes);

sim::Param Literal(const QString& value);
sim::Param Encrypted(const QString& value);

[[noreturn]] void Finding(const char* target, const QString& what);

} // namespace simfuzz
