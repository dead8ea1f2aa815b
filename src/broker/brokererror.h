#pragma once

#include "exceptions.h"

// The exception of the server connection.
class EBrokerError : public Exception {
public:
    EBrokerError(const QString& message, const QString& action = {}, int code = 0,
                 const QString& mnemonic = {})
        : Exception(message), Action(action), Code(code), Mnemonic(mnemonic) {}
    QString Action;
    int Code = 0;
    QString Mnemonic;
};

// Codes of the program's own failures.
enum BrokerErrorCode : int {
    kErrNoHeap = 20001,
    kErrServer = 20002,
    kErrSignOn = 20004,
    kErrConnectionList = 20005,
    kErrNoRpcVersion = 20006,
    kErrBadReads = 20008,
    kErrExeNoMemory = 20100,
    kErrExeNoFile = 20102,
    kErrExeNoPath = 20103,
    kErrExeSharing = 20105,
    kErrExeSeparateData = 20106,
    kErrExeLowMemory = 20108,
    kErrExeWindowsVersion = 20110,
    kErrExeInvalid = 20111,
    kErrExeOtherOS = 20112,
    kErrRpcNotRegistered = 20201,
};

// The text for an error code: the program's own texts, the Winsock constant names, otherwise
// the decimal number.
QString BrokerMnemonic(int code);

// "Error encountered.\r\nFunction was: " + action + "\r\nError was: " + mnemonic
QString NetErrorMessage(const QString& action, const QString& mnemonic);

// The complete error for an action and a code, as RaiseNetError raises it.
EBrokerError NetError(const QString& action, int code);
