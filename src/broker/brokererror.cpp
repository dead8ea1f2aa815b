/*
 * Turns numeric error codes into text and builds the exception that carries them. NetError is the
 * full path: it looks the code up through BrokerMnemonic, has NetErrorMessage wrap the result
 * together with the failed action, and puts both texts and the code into an EBrokerError. The
 * exception is returned, not thrown, so the caller decides whether to raise or record it. The only
 * shared state is one constant table. CallBroker and OpenSession tell failures apart by the Code
 * number, so the texts serve for display.
 */
#include "brokererror.h"

#include <QHash>

namespace {

// Gives out a reference to the one table, not a copy. BrokerMnemonic depends on this: it calls the
// function twice and compares an iterator from one call with the end of the other, which is valid
// only when both belong to the same container.
const QHash<int, QString>& Mnemonics() {
    // Filled on the first call and kept until the program ends, so an error met during another
    // unit's static initialisation still finds its text. A code may stand here once: of two
    // entries with the same key QHash keeps only the later one.
    static const QHash<int, QString> table = {
        {kErrNoHeap, QStringLiteral("Insufficient Heap")},
        {kErrServer, QStringLiteral("M Error - Use ^KTER")},
        {kErrSignOn, QStringLiteral("Sign-on was not completed.")},
        {kErrConnectionList, QStringLiteral("BrokerConnections list could not be created")},
        {kErrNoRpcVersion, QStringLiteral("RpcVersion cannot be empty.\rDefault is 0 (zero).")},
        {kErrBadReads, QStringLiteral("Server unable to read input data correctly.")},
        {kErrExeNoMemory,
         QStringLiteral("System was out of memory, executable file was corrupt, or "
                        "relocations were invalid.")},
        {kErrExeNoFile, QStringLiteral("File was not found.")},
        {kErrExeNoPath, QStringLiteral("Path was not found.")},
        {kErrExeSharing, QStringLiteral("Attempt was made to dynamically link to a task, or there "
                                        "was a sharing or network-protection error.")},
        {kErrExeSeparateData,
         QStringLiteral("Library required separate data segments for each task.")},
        {kErrExeLowMemory,
         QStringLiteral("There was insufficient memory to start the application.")},
        {kErrExeWindowsVersion, QStringLiteral("Windows version was incorrect.")},
        {kErrExeInvalid, QStringLiteral("Executable file was invalid. Either it was not a Windows "
                                        "application or there was an error in the .EXE image.")},
        {kErrExeOtherOS,
         QStringLiteral("Application was designed for a different operating system.")},
        {kErrRpcNotRegistered, QStringLiteral("Remote procedure not registered to application.")},

        {10004, QStringLiteral("WSAEINTR")},
        {10009, QStringLiteral("WSAEBADF")},
        {10014, QStringLiteral("WSAEFAULT")},
        {10022, QStringLiteral("WSAEINVAL")},
        {10024, QStringLiteral("WSAEMFILE")},
        {10035, QStringLiteral("WSAEWOULDBLOCK")},
        {10036, QStringLiteral("WSAEINPROGRESS")},
        {10037, QStringLiteral("WSAEALREADY")},
        {10038, QStringLiteral("WSAENOTSOCK")},
        {10039, QStringLiteral("WSAEDESTADDRREQ")},
        {10040, QStringLiteral("WSAEMSGSIZE")},
        {10041, QStringLiteral("WSAEPROTOTYPE")},
        {10042, QStringLiteral("WSAENOPROTOOPT")},
        {10043, QStringLiteral("WSAEPROTONOSUPPORT")},
        {10044, QStringLiteral("WSAESOCKTNOSUPPORT")},
        {10045, QStringLiteral("WSAEOPNOTSUPP")},
        {10046, QStringLiteral("WSAEPFNOSUPPORT")},
        {10047, QStringLiteral("WSAEAFNOSUPPORT")},
        {10048, QStringLiteral("WSAEADDRINUSE")},
        {10049, QStringLiteral("WSAEADDRNOTAVAIL")},
        {10050, QStringLiteral("WSAENETDOWN")},
        {10051, QStringLiteral("WSAENETUNREACH")},
        {10052, QStringLiteral("WSAENETRESET")},
        {10053, QStringLiteral("WSAECONNABORTED")},
        {10054, QStringLiteral("WSAECONNRESET")},
        {10055, QStringLiteral("WSAENOBUFS")},
        {10056, QStringLiteral("WSAEISCONN")},
        {10057, QStringLiteral("WSAENOTCONN")},
        {10058, QStringLiteral("WSAESHUTDOWN")},
        {10059, QStringLiteral("WSAETOOMANYREFS")},
        {10060, QStringLiteral("WSAETIMEDOUT")},
        {10061, QStringLiteral("WSAECONNREFUSED")},
        {10062, QStringLiteral("WSAELOOP")},
        {10063, QStringLiteral("WSAENAMETOOLONG")},
        {10064, QStringLiteral("WSAEHOSTDOWN")},
        {10065, QStringLiteral("WSAEHOSTUNREACH")},
        {10066, QStringLiteral("WSAENOTEMPTY")},
        {10067, QStringLiteral("WSAEPROCLIM")},
        {10068, QStringLiteral("WSAEUSERS")},
        {10069, QStringLiteral("WSAEDQUOT")},
        {10070, QStringLiteral("WSAESTALE")},
        {10071, QStringLiteral("WSAEREMOTE")},
        {10091, QStringLiteral("WSASYSNOTREADY")},
        {10092, QStringLiteral("WSAVERNOTSUPPORTED")},
        {10093, QStringLiteral("WSANOTINITIALISED")},
        {11001, QStringLiteral("WSAHOST_NOT_FOUND")},
        {11002, QStringLiteral("WSATRY_AGAIN")},
        {11003, QStringLiteral("WSANO_RECOVERY")},
        {11004, QStringLiteral("WSANO_DATA")},
    };
    return table;
}

} // namespace

// An unknown code is not a failure: 10061 gives "WSAECONNREFUSED", while 12345 has no entry and
// gives "12345". The result is therefore never empty.
QString BrokerMnemonic(int code) {
    // constFind adds nothing for a missing code, so the table stays as it was built.
    const auto it = Mnemonics().constFind(code);
    return it != Mnemonics().constEnd() ? *it : QString::number(code);
}

// Both texts go in as they are. An empty action still leaves its "Function was: " line, so the
// message keeps its three lines.
QString NetErrorMessage(const QString& action, const QString& mnemonic) {
    return QStringLiteral("Error encountered.\r\nFunction was: ") + action +
           QStringLiteral("\r\nError was: ") + mnemonic;
}

// NetError("connect", 10061) carries Action "connect", Code 10061 and Mnemonic "WSAECONNREFUSED",
// and its message ends in "Error was: WSAECONNREFUSED".
EBrokerError NetError(const QString& action, int code) {
    // Looked up once, so the message and the Mnemonic field hold the same text.
    const QString mnemonic = BrokerMnemonic(code);
    return EBrokerError(NetErrorMessage(action, mnemonic), action, code, mnemonic);
}
