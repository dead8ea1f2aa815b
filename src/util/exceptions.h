#pragma once

#include <QString>
#include <exception>

// The program's ordinary exception: a message for the user. Every error the program raises on
// purpose derives from it, so the application's handler of uncaught errors can show it.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& Message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A text that should have been a number or a date and is not.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Reads an integer the way the server's texts are read: surrounding blanks allowed, nothing else.
// Throws EConvertError("'" + text + "' is not a valid integer value") otherwise.
int StrToInt(const QString& text);
int StrToInt(QStringView text);
// As StrToInt, giving `fallback` instead of throwing.
int StrToIntDef(const QString& text, int fallback);
int StrToIntDef(QStringView text, int fallback);
// A floating-point number ("." as separator); throws EConvertError("'" + text + "' is not a valid
// floating point value").
double StrToFloat(const QString& text);
double StrToFloat(QStringView text);
bool TryStrToFloat(const QString& text, double& value);
bool TryStrToFloat(QStringView text, double& value);
