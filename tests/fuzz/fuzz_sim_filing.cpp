// Fuzz target for the training server's filing: the pharmacist, signed on in the application's
// context, files a visit whose list (one "SUB=VALUE" a line) comes from the input; then the
// patient's flowsheet and record are read. Neither fails inside the server, and a refused
// filing leaves the flowsheet as it was.
#include "simfuzz.h"

#include <cstddef>
#include <cstdint>

namespace {

sim::Request Named(const char* name, const QList<sim::Param>& params) {
    return sim::Request{QString::fromLatin1(name), QStringLiteral("0"), params};
}

void Check(const sim::Reply& reply, const char* name) {
    if (reply.data.startsWith("\x18Internal error"))
        simfuzz::Finding("fuzz_sim_filing", QString::fromLatin1(name) + ": " + reply.data.mid(1));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    simfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sim::Param list{sim::ParamKind::List, {}, {}};
    for (const QByteArray& line :
         QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\n')) {
        const QString entry = QString::fromLatin1(line);
        list.list.append(
            {entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1)});
    }
    const QString dfn = list.At(QStringLiteral("0")).trimmed();

    simfuzz::Server server;
    if (!server.SignOn(QStringLiteral("PHARM1"), QStringLiteral("COUMADIN1")))
        simfuzz::Finding("fuzz_sim_filing", QStringLiteral("the pharmacist cannot sign on"));
    const sim::Reply before = server.Call(Named("QVZT1 FLOWTT", {simfuzz::Literal(dfn)}));
    const sim::Reply filed = server.Call(Named("QVZT1 COMPTEST", {list}));
    Check(filed, "QVZT1 COMPTEST");
    const sim::Reply after = server.Call(Named("QVZT1 FLOWTT", {simfuzz::Literal(dfn)}));
    Check(after, "QVZT1 FLOWTT");
    const bool refused = !filed.segmentOne.isEmpty() || filed.data.startsWith('\x18');
    if (refused && after.data != before.data)
        simfuzz::Finding("fuzz_sim_filing",
                         QStringLiteral("a refused filing changed the flowsheet"));
    for (const char* name : {"QVZT1 ACDATA", "QVZT PATIENT", "QVZT1 OUTINR", "QVZT1 PCGOAL"})
        Check(server.Call(Named(name, {simfuzz::Literal(dfn)})), name);
    return 0;
}
