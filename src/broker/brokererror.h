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

// Builds the message "Error encountered.\r\nFunction was: " + action + "\r\nError was: " +
// mnemonic for a code, with the program's own mnemonics and the Winsock names.
QString BrokerMnemonic(int code);
