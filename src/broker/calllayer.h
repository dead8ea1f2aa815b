#pragma once

#include "broker.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <initializer_list>

class QObject;

// One argument of SetParam / CallRemote, keeping the type it was given with.
class TRPCArg {
public:
    enum Type {
        Integer,
        Int64,
        Boolean,
        Character,
        Float,
        Text,
        ZText,
        Ref,
        Pointer,
        List,
        Object,
        Unsupported
    };

    TRPCArg(int v) : m_type(Integer), m_int(v) {}
    TRPCArg(long v) : m_type(Int64), m_int(v) {}
    TRPCArg(long long v) : m_type(Int64), m_int(v) {}
    TRPCArg(unsigned v) : m_type(Int64), m_int(v) {}
    TRPCArg(unsigned long v) : TRPCArg((unsigned long long)v) {}
    TRPCArg(unsigned long long v)
        : m_type(Int64), m_int(qint64(v)), m_unsigned(v > quint64(INT64_MAX)) {}
    TRPCArg(bool v) : m_type(Boolean), m_int(v ? 1 : 0) {}
    TRPCArg(char v) : m_type(Character), m_char(QChar::fromLatin1(v)) {}
    TRPCArg(QChar v) : m_type(Character), m_char(v) {}
    TRPCArg(double v) : m_type(Float), m_float(v) {}
    TRPCArg(float v) : m_type(Float), m_float(v) {}
    TRPCArg(const QString& v) : m_type(Text), m_text(v) {}
    TRPCArg(const char* v) : m_type(ZText), m_text(QString::fromUtf8(v)) {}
    TRPCArg(std::nullptr_t) : m_type(Pointer) {}
    // A non-null pointer raises "Pointer type must be nil." when passed.
    TRPCArg(const void* p) : m_type(Pointer), m_pointer(p) {}
    TRPCArg(const QStringList& lines) : m_type(List), m_list(lines) {}
    // Any object other than a list of lines: an empty literal.
    TRPCArg(const QObject* object) : m_type(Object), m_pointer(object) {}
    // A value of a type the broker cannot pass.
    static TRPCArg Other() { return TRPCArg(Unsupported); }
    // A reference parameter: the name of a value on the server. Text is always a literal, so
    // only this names one.
    static TRPCArg Reference(const QString& name) {
        TRPCArg arg(Ref);
        arg.m_text = name;
        return arg;
    }

    Type ArgType() const { return m_type; }
    qint64 IntValue() const { return m_int; }
    // The decimal text of an integer argument (unsigned ones beyond the signed range included).
    QString IntText() const {
        return m_unsigned ? QString::number(quint64(m_int)) : QString::number(m_int);
    }
    QChar CharValue() const { return m_char; }
    double FloatValue() const { return m_float; }
    const QString& TextValue() const { return m_text; }
    const QStringList& ListValue() const { return m_list; }
    const void* PointerValue() const { return m_pointer; }

private:
    explicit TRPCArg(Type t) : m_type(t) {}
    Type m_type;
    qint64 m_int = 0;
    bool m_unsigned = false; // m_int holds the bits of an unsigned value above INT64_MAX
    QChar m_char;
    double m_float = 0;
    QString m_text;
    QStringList m_list;
    const void* m_pointer = nullptr;
};
using TRPCArgs = QList<TRPCArg>;

// The general format with at most 15 significant digits ("1.5", "1E20", "1.5E-7"); a magnitude
// below 1e-13 gives "0".
QString FormatFloatParam(double value);

// The process-wide broker (a DIRAVOVOZerivu owned by the application), created on first use.
DIRAVOVOZerivu& EnsureBroker();
// Whether it exists yet.
bool HasBroker();
// Frees the broker and empties BaseContext and CurrentContext (tests, program end).
void ResetBroker();

// The call layer's contexts.
QString BaseContext();
QString CurrentContext();
// OpenSession has connected the broker once: from then on a call on a broker whose connection
// was lost connects and signs on again.
bool SessionOpened();

// Reads the switches (QCoreApplication::arguments() without the program), chooses the server
// when S= and P= are not both given, connects, signs on and selects the context.
bool OpenSession(const QString& context);
// The same with an explicit argument list (without the program name).
bool OpenSession(const QString& context, const QStringList& arguments);

// Clears the broker's parameters and sets RemoteProcedure and one parameter per argument:
// text (of any first character) is a literal, TRPCArg::Reference a reference.
// Raises Exception "No RPC Name", "Pointer type must be nil." or
// "Unable to pass parameter type to Broker.".
void SetParam(const QString& name, const TRPCArgs& args = {});

// SetParam, EnsureBaseContext and CallBroker under the hourglass cursor; results in the broker's
// Results.
void CallRemote(const QString& name, const TRPCArgs& args = {});
// As CallRemote; the first result line or empty text.
QString CallRemoteValue(const QString& name, const TRPCArgs& args = {});

// A call of the call layer: the remote procedure and its arguments.
struct TRPCCall {
    QString name;
    TRPCArgs args;
};
// Sends the requests of calls that only read ahead of the CallRemote calls that make them next,
// in this order, so that the server answers each while the program is still busy with the ones
// before: the calls then take their replies without a round trip each. A call made otherwise,
// or not at all, costs only the server's time for the one sent ahead. Nothing is sent when a
// call would first select the base context or the broker has no open connection.
void SendCallsAhead(const QList<TRPCCall>& calls);

bool SwitchContext(const QString& name);
void EnsureBaseContext();

// Called with true before a call-layer call and false after it (the hourglass cursor). Empty
// by default.
using TBusyCursorHook = std::function<void(bool busy)>;
void SetBusyCursorHook(TBusyCursorHook hook);
