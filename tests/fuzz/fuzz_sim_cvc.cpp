// Fuzz target for the training server's verify-code change. The user whose verify code has
// expired signs on; the input's lines are the current, the new and the confirming code as typed,
// sent scrambled and joined by "^" as a workstation sends them (or, after a line "raw", the
// parameter itself). Then the user signs on with the new code and with the old one: exactly one
// of them works afterwards when the server said the code was changed, and neither when it was
// refused; a refusal always carries a reason.
#include "simfuzz.h"

#include "encrypt.h"

#include <cstddef>
#include <cstdint>

namespace {

const char* const kTarget = "fuzz_sim_cvc";

sim::Request AvCode(const QString& verify) {
    return sim::Request{QStringLiteral("KLS AV CODE"),
                        QStringLiteral("0"),
                        {simfuzz::Encrypted("EXPIRED1;" + verify)}};
}

// The user is fully signed on with these codes (not refused, not expired).
bool SignsOn(simfuzz::Server& server, const QString& verify) {
    QStringList lines;
    return server.Succeeds(AvCode(verify), &lines) && lines.value(0) != QLatin1String("0");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    simfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines =
        QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size))
            .split(QLatin1Char('\n'));
    const bool raw = lines.value(0) == QLatin1String("raw");
    QString param;
    if (raw)
        param = lines.mid(1).join(QLatin1Char('\n'));
    else
        param = Encrypt(lines.value(0).toUpper()) + '^' + Encrypt(lines.value(1).toUpper()) + '^' +
                Encrypt(lines.value(2).toUpper());

    simfuzz::Server server;
    QStringList reply;
    if (!server.Succeeds(AvCode(QStringLiteral("OLDCODE1")), &reply) ||
        reply.value(2) != QLatin1String("1"))
        simfuzz::Finding(kTarget, QStringLiteral("the expired user is not asked for a new code"));
    const sim::Request cvc{
        QStringLiteral("KLS CVC"), QStringLiteral("0"), {simfuzz::Literal(param)}};
    const sim::Reply answer = server.Call(cvc);
    if (answer.data.startsWith("\x18Internal error")) simfuzz::Finding(kTarget, answer.data.mid(1));
    const QStringList result = QString::fromLatin1(answer.data).split(QStringLiteral("\r\n"));
    const bool changed = result.value(0) == QLatin1String("0");
    if (!changed && result.value(1).trimmed().isEmpty())
        simfuzz::Finding(kTarget, QStringLiteral("a refusal without a reason"));

    const bool withOld = SignsOn(server, QStringLiteral("OLDCODE1"));
    if (withOld) simfuzz::Finding(kTarget, QStringLiteral("the expired code signs on"));
    if (changed && !raw && !SignsOn(server, lines.value(1)))
        simfuzz::Finding(kTarget, QStringLiteral("the new code does not sign on"));
    if (!changed && !raw && lines.value(1).compare("OLDCODE1", Qt::CaseInsensitive) != 0 &&
        SignsOn(server, lines.value(1)))
        simfuzz::Finding(kTarget, QStringLiteral("a refused code signs on"));
    return 0;
}
