/*
 * Offers remote calls with typed arguments on one process-wide broker. OpenSession reads the
 * switches, connects and selects a context; the first context selected becomes the base context.
 * CallRemote then sets the parameters, returns to the base context if another one is current, and
 * hands over to CallBroker, which leaves the reply in the broker's Results. SendCallsAhead builds
 * the same requests beforehand without touching the broker's own parameters. The broker pointer,
 * the session flag, both contexts and the cursor hook are shared file-level state.
 */
#include "calllayer.h"

#include "callhistory.h"
#include "exceptions.h"
#include "messagebox.h"
#include "pieces.h"
#include "settings.h"

#include <QCoreApplication>
#include <QPointer>
#include <cmath>

namespace {

// The application object owns the broker. When it deletes the broker this pointer becomes null by
// itself, so HasBroker turns false and EnsureBroker makes a new one.
QPointer<DIRAVOVOZerivu> g_broker;
bool g_sessionOpened = false; // OpenSession connected the broker
QString g_baseContext;
QString g_currentContext;
TBusyCursorHook g_busyCursor;

// Switches the cursor back in its destructor, so the hook also gets its false when a call ends in
// an exception.
class BusyCursor {
public:
    BusyCursor() {
        if (g_busyCursor) g_busyCursor(true);
    }
    ~BusyCursor() {
        if (g_busyCursor) g_busyCursor(false);
    }
};

} // namespace

// The sign is set aside and added at the end. 1200 becomes digits "12" with exponent 3 and gives
// "1200"; 123.5 becomes "1235" with exponent 2 and gives "123.5".
QString FormatFloatParam(double value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (std::fabs(value) < 1e-13) return QStringLiteral("0");
    // 15 significant digits as d.dddddddddddddde[+-]x; then the general format.
    const QString scientific = QString::number(std::fabs(value), 'e', 14);
    const qsizetype ePos = scientific.indexOf(QLatin1Char('e'));
    QString digits = scientific.left(ePos).remove(QLatin1Char('.'));
    const int exponent = scientific.mid(ePos + 1).toInt();
    // Keeps at least one digit: 1e20 is left with "1", not with an empty text.
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString text;
    // Within these limits the number is written without an exponent. 0.00015 has digits "15" and
    // exponent -4, so three zeros follow the point; 1.5e-7 falls outside and gives "1.5E-7".
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            text = "0." + QString(-exponent - 1, QLatin1Char('0')) + digits;
        } else if (digits.size() <= exponent + 1) {
            text = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
        } else {
            text = digits.left(exponent + 1) + "." + digits.mid(exponent + 1);
        }
    } else {
        text = digits.left(1);
        if (digits.size() > 1) text += "." + digits.mid(1);
        text += "E" + QString::number(exponent);
    }
    return value < 0 ? "-" + text : text;
}

DIRAVOVOZerivu& EnsureBroker() {
    if (!g_broker) {
        // Without an application object the broker has no owner and lives until ResetBroker.
        g_broker = new DIRAVOVOZerivu(QCoreApplication::instance());
        g_broker->SetKernelLogIn(true);
        g_broker->LogIn().Mode = lmAppHandle;
        g_broker->SetClearParameters(true);
        g_broker->SetClearResults(true);
        g_broker->DebugMode = false;
    }
    return *g_broker;
}

bool HasBroker() {
    return !g_broker.isNull();
}

void ResetBroker() {
    delete g_broker.data();
    g_broker.clear();
    g_sessionOpened = false;
    g_baseContext.clear();
    g_currentContext.clear();
}

QString BaseContext() {
    return g_baseContext;
}
QString CurrentContext() {
    return g_currentContext;
}

bool SessionOpened() {
    return g_sessionOpened;
}

bool OpenSession(const QString& context) {
    QStringList arguments;
    if (QCoreApplication::instance()) arguments = QCoreApplication::arguments().mid(1);
    return OpenSession(context, arguments);
}

bool OpenSession(const QString& context, const QStringList& arguments) {
    bool debug = false;
    QString server;
    QString port;
    for (const QString& argument : arguments) {
        // Switches and names are matched in upper case, but the server and port values are cut
        // from the argument as typed.
        const QString word = argument.toUpper();
        if (word == QLatin1String("DEBUG")) debug = true;
        if (word == QLatin1String("SHOWRPCS")) SetShowRpcs(true);
        if (!argument.contains(QLatin1Char('='))) continue;
        const QString name = GetPiece(word, QLatin1Char('='), 1);
        if (name == QLatin1String("S") || name == QLatin1String("SERVER"))
            server = GetPiece(argument, QLatin1Char('='), 2);
        else if (name == QLatin1String("P") || name == QLatin1String("PORT"))
            port = GetPiece(argument, QLatin1Char('='), 2);
    }
    if (server.isEmpty() || port.isEmpty()) {
        // Any result but 1 ends here, before a broker is created or changed.
        if (SelectServerDialog(server, port) != 1) return false;
    }
    const int portNumber = StrToIntDef(port, kDefaultListenerPort);

    try {
        DIRAVOVOZerivu& broker = EnsureBroker();
        broker.SetServer(server);
        if (portNumber > 0) broker.ListenerPort = portNumber;
        broker.DebugMode = debug;
        broker.SetConnected(true);
        // Once true it stays true: a later OpenSession that does not connect leaves it set, and
        // only ResetBroker clears it.
        g_sessionOpened = g_sessionOpened || broker.Connected();
        bool result = false;
        if (SwitchContext(context)) result = broker.Connected();
        // Raised only after connecting and selecting the context, which still run under the
        // earlier limit. It is set even when the context was refused.
        broker.SetCallTimeLimit(300);
        return result;
    } catch (const EBrokerError& e) {
        // A sign-on that was not completed returns false without a box; other broker errors are
        // shown first. Exceptions of other types pass through to the caller.
        if (e.Code != kErrSignOn)
            ShowMessageBox(e.Message(), QStringLiteral("Error"), MB_OK | MB_ICONSTOP);
        return false;
    }
}

namespace {

// One parameter per argument, into parameters that are empty.
void FillParams(TParams& params, const TRPCArgs& args) {
    for (int i = 0; i < args.size(); ++i) {
        const TRPCArg& arg = args[i];
        params.Param(i).Kind = literal;
        switch (arg.ArgType()) {
        case TRPCArg::Integer:
        case TRPCArg::Int64:
        case TRPCArg::Boolean:
            params.Param(i).Value = arg.IntText();
            break;
        case TRPCArg::Character:
            // A null character is passed as an empty text, not as a text holding one NUL.
            params.Param(i).Value = arg.CharValue().isNull() ? QString() : QString(arg.CharValue());
            break;
        case TRPCArg::Float:
            params.Param(i).Value = FormatFloatParam(arg.FloatValue());
            break;
        case TRPCArg::Text:
        case TRPCArg::ZText:
            // Text is a literal whatever it begins with; a reference is asked for explicitly.
            params.Param(i).Value = arg.TextValue();
            break;
        case TRPCArg::Ref:
            params.Param(i).Kind = reference;
            params.Param(i).Value = arg.TextValue();
            break;
        case TRPCArg::Pointer:
            if (arg.PointerValue() != nullptr)
                throw Exception(QStringLiteral("Pointer type must be nil."));
            // A nil argument also drops the parameters of the arguments before it; those after it
            // are still stored under their own index.
            params.Clear();
            break;
        case TRPCArg::List: {
            TParamRecord& param = params.Param(i);
            param.Kind = list;
            const QStringList& lines = arg.ListValue();
            // Subscripts count from 1, so the lines "a" and "b" become ("1")=a and ("2")=b.
            for (int j = 0; j < lines.size(); ++j)
                param.Mult.Set(QString::number(j + 1), lines[j]);
            break;
        }
        case TRPCArg::Object:
            params.Param(i).Value.clear();
            break;
        case TRPCArg::Unsupported:
            throw Exception(QStringLiteral("Unable to pass parameter type to Broker."));
        }
    }
}

} // namespace

void SetParam(const QString& name, const TRPCArgs& args) {
    if (name.isEmpty()) throw Exception(QStringLiteral("No RPC Name"));
    DIRAVOVOZerivu& broker = EnsureBroker();
    // Clears the parameters at once, which FillParams needs: otherwise values of a longer earlier
    // call would remain behind the new ones.
    broker.SetClearParameters(true);
    broker.SetRemoteProcedure(name);
    FillParams(broker.Params(), args);
}

void SendCallsAhead(const QList<TRPCCall>& calls) {
    // Each call would first select the base context: not ahead of that.
    if (!HasBroker() || calls.isEmpty() || CurrentContext() != BaseContext()) return;
    DIRAVOVOZerivu& broker = EnsureBroker();
    QList<QByteArray> requests;
    try {
        for (const TRPCCall& call : calls) {
            // Requests are sent only after the loop, so one unnamed call means that none of them
            // goes out.
            if (call.name.isEmpty()) return;
            TParams params;
            FillParams(params, call.args);
            requests << broker.CallRequestBytes(call.name, params);
        }
    } catch (const Exception&) {
        return; // the call itself says what is wrong
    }
    // The result can be ignored: when nothing was sent, the calls simply make their own round
    // trips.
    broker.SendAhead(requests);
}

void CallRemote(const QString& name, const TRPCArgs& args) {
    // Declared first, so the cursor also covers a context change made by EnsureBaseContext.
    BusyCursor busy;
    SetParam(name, args);
    // May follow SetParam because CreateContext works through a temporary broker, which leaves the
    // prepared procedure and parameters in place.
    EnsureBaseContext();
    CallBroker();
}

QString CallRemoteValue(const QString& name, const TRPCArgs& args) {
    CallRemote(name, args);
    // value(0) gives an empty text when the reply had no lines.
    return EnsureBroker().Results().value(0);
}

bool SwitchContext(const QString& name) {
    DIRAVOVOZerivu& broker = EnsureBroker();
    const bool ok = broker.CreateContext(name);
    if (ok) {
        g_currentContext = name;
        // Only the first successful selection sets the base; later ones change the current context
        // alone, and the next CallRemote switches back.
        if (g_baseContext.isEmpty()) g_baseContext = name;
    }
    return ok;
}

// On failure the current context is emptied, so it still differs from the base and the next call
// tries again.
void EnsureBaseContext() {
    if (g_currentContext == g_baseContext) return;
    if (EnsureBroker().CreateContext(g_baseContext))
        g_currentContext = g_baseContext;
    else
        g_currentContext.clear();
}

void SetBusyCursorHook(TBusyCursorHook hook) {
    g_busyCursor = std::move(hook);
}
