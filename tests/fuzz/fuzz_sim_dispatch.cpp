// Fuzz target for the training server after its request reader: a script of requests (see
// simfuzz.h) from one workstation, signed on or not, on a fresh demo site. No call fails inside
// the server: every reply is a result, a refusal or the server's own error text.
#include "simfuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    simfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<sim::Request> requests =
        simfuzz::ReadScript(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (requests.size() > 64) return 0;
    simfuzz::Server server;
    for (const sim::Request& request : requests) {
        const sim::Reply reply = server.Call(request);
        if (reply.data.startsWith("\x18Internal error"))
            simfuzz::Finding("fuzz_sim_dispatch", request.name + ": " + reply.data.mid(1));
    }
    return 0;
}
