// Fuzz target for the sign-on exchange: AuthenticateUser against a broker whose replies come from
// the input. Input: one flag byte, then the replies in order, separated by byte 0x1E; a reply
// that begins with byte 0x01 fails with the rest as segment one's text. Once the replies run out
// the connection is lost.
//
// The sign-on either succeeds or fails with "Sign-on was not completed." and leaves the broker's
// own procedure, parameters and settings as they were; it makes a bounded number of calls.
#include "broker.h"
#include "brokererror.h"
#include "cp1252.h"
#include "messagebox.h"
#include "settings.h"
#include "signon.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

class QuietMessageBox : public MessageBoxHandler {
public:
    int Show(const QString&, const QString&, int flags) override {
        return (flags & 0xF) == MB_YESNO ? IDYES : IDOK;
    }
};

class ScriptedBroker : public TDUVUrizod {
public:
    QList<QByteArray> replies;
    QStringList calls;

    QByteArray CallForBuffer() override {
        BrokerErrorText.clear();
        calls << RemoteProcedure();
        if (ClearParameters()) Params().Clear();
        if (replies.isEmpty())
            return Fail(EBrokerError(QStringLiteral("connection lost"),
                                     QStringLiteral("connection lost"), 10054));
        const QByteArray reply = replies.takeFirst();
        if (reply.startsWith('\x01'))
            return Fail(
                EBrokerError(FromCp1252(reply.mid(1)), QStringLiteral("Error Returned"), 0));
        return reply;
    }

private:
    // As the broker does: raised, or only recorded with an empty result.
    QByteArray Fail(const EBrokerError& error) {
        BrokerErrorText = error.Message();
        if (ShowErrorMsgs == semRaise) throw error;
        return {};
    }
};

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "fuzz_signon: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir settings;
    Registry::SetSettingsFolder(settings.path());
    static QuietMessageBox quiet;
    SetMessageBoxHandler(&quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    ScriptedBroker broker;
    broker.replies = rest.split('\x1e');
    broker.ShowErrorMsgs = (flags & 8) ? semQuiet : semRaise;
    broker.SetRemoteProcedure(QStringLiteral("APP PROC"));
    broker.Param(0).Kind = literal;
    broker.Param(0).Value = QStringLiteral("kept");
    broker.SetClearParameters(false);
    broker.SetClearResults(false);

    TCodesSignonDelegate codes(QStringLiteral("PHARM1"), QStringLiteral("COUMADIN1"));
    if (flags & 1) codes.NewVerifyCode = QStringLiteral("WARFARIN22");
    codes.ChangeVerify = flags & 2;
    if (flags & 4) codes.DivisionCode = QStringLiteral("501");
    SetSignonDelegate(&codes);

    try {
        AuthenticateUser(broker);
    } catch (const EBrokerError& e) {
        if (e.Code != kErrSignOn) Finding("a broker error other than sign-on not completed");
    } catch (...) {
        Finding("an exception other than a broker error escaped");
    }
    SetSignonDelegate(nullptr);

    if (broker.RemoteProcedure() != QLatin1String("APP PROC") || broker.Params().Count() != 1 ||
        broker.Param(0).Value != QLatin1String("kept") || broker.ClearParameters() ||
        broker.ClearResults())
        Finding("the broker's own state was not restored");
    if (broker.calls.size() > 32) Finding("the sign-on made more than 32 calls");
    return 0;
}
