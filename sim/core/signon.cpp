#include "signon.h"

#include "encrypt.h"
#include "procedure.h"
#include "settings.h"
#include "store.h"
#include "users.h"

#include <QStringList>

namespace sim {

namespace {

const char* const kBadCodes = "Not a valid ACCESS CODE/VERIFY CODE pair.";

QStringList SettingLines(Store& store, const QString& key, const QString& fallback) {
    const QString text = settings::Get(store, key, fallback);
    return text.isEmpty() ? QStringList() : text.split('|');
}

// "CARTER,DANA" -> "DANA CARTER"
QString StandardName(const QString& name) {
    const QString family = name.section(',', 0, 0).trimmed();
    const QString given = name.section(',', 1).trimmed();
    return given.isEmpty() ? family : given + ' ' + family;
}

QString DefaultDivisionCode(Store& store, const QString& duz) {
    const QList<Division> divisions = users::Divisions(store, duz);
    for (const Division& d : divisions)
        if (d.isDefault) return d.code;
    return divisions.size() == 1 ? divisions[0].code : QString();
}

void SignOn(Store& store, Session& session, const QString& duz) {
    session.duz = duz;
    session.pendingDuz.clear();
    session.context.clear();
    session.division = DefaultDivisionCode(store, duz);
}

QStringList SignonSetup(CallEnv& env, const Request& req) {
    Store& store = env.store;
    QString known = "0";
    const QString account = Decrypt(req.Literal(0));
    if (!account.isEmpty()) {
        const QString duz = settings::Get(store, "signon.account." + account);
        if (users::Exists(store, duz) && !users::SignonRefused(store, duz) &&
            !users::VerifyExpired(store, duz)) {
            SignOn(store, env.session, duz);
            known = "1";
        }
    }
    return {settings::Get(store, "server.name", "NORVANE TRAINING"),
            settings::Get(store, "server.volume", "TRN"),
            settings::Get(store, "server.uci", "KAL"),
            QString::number(env.session.serverPort),
            "5",
            known};
}

QStringList IntroMessage(CallEnv& env, const Request&) {
    return SettingLines(env.store, "signon.intro",
                        "Welcome to the NORVANE TRAINING server.||"
                        "This server holds demonstration data for training and testing only.|"
                        "Do not enter information about real patients.||"
                        "Your access and verify codes are given to you by your trainer.|"
                        "Training material: https://training.norvane.example/kalvera");
}

QStringList AvCode(CallEnv& env, const Request& req) {
    Store& store = env.store;
    Session& session = env.session;
    const QString codes = Decrypt(req.Literal(0));
    const QString access = codes.section(';', 0, 0).toUpper();
    const QString verify = codes.section(';', 1).toUpper();
    auto reply = [](const QString& duz, bool refused, bool expired, const QString& text,
                    const QStringList& message = {}) {
        QStringList lines{duz,
                          refused ? "1" : "0",
                          expired ? "1" : "0",
                          text,
                          "0",
                          QString::number(message.size())};
        return lines + message;
    };
    session.duz.clear();
    session.pendingDuz.clear();
    session.context.clear();
    const QString duz = users::FindByCodes(store, access, verify);
    if (duz.isEmpty()) return reply("0", false, false, kBadCodes);
    if (users::SignonRefused(store, duz))
        return reply("0", true, false,
                     "Your sign-on has been refused by the server. Please see your trainer.");
    if (users::VerifyExpired(store, duz)) {
        session.pendingDuz = duz;
        return reply("0", false, true, "Your VERIFY CODE has expired.");
    }
    SignOn(store, session, duz);
    QStringList message = SettingLines(store, "signon.message", {});
    for (QString& line : message)
        line.replace("{name}", users::Name(store, duz));
    return reply(duz, false, false, {}, message);
}

bool IsMarker(QChar c) {
    return c.unicode() >= 32 && c.unicode() <= 51;
}

// The three scrambled codes joined by "^". A scrambled code may itself contain "^", so every
// split into three well-formed parts is tried; the one whose old code matches wins.
QList<QStringList> CvcSplits(const QString& text) {
    QList<int> carets;
    for (int i = 0; i < text.size(); ++i)
        if (text[i] == '^') carets << i;
    auto wellFormed = [](const QString& part) {
        return part.size() >= 2 && IsMarker(part.front()) && IsMarker(part.back()) &&
               part.front() != part.back();
    };
    QList<QStringList> out;
    for (int i = 0; i < carets.size(); ++i) {
        for (int j = i + 1; j < carets.size(); ++j) {
            const QString a = text.left(carets[i]);
            const QString b = text.mid(carets[i] + 1, carets[j] - carets[i] - 1);
            const QString c = text.mid(carets[j] + 1);
            if (wellFormed(a) && wellFormed(b) && wellFormed(c))
                out << QStringList{Decrypt(a).toUpper(), Decrypt(b).toUpper(),
                                   Decrypt(c).toUpper()};
        }
    }
    return out;
}

QStringList ChangeVerify(CallEnv& env, const Request& req) {
    Store& store = env.store;
    Session& session = env.session;
    const QString duz = session.duz.isEmpty() ? session.pendingDuz : session.duz;
    if (duz.isEmpty()) return {"1", "You are not signed on."};
    const QList<QStringList> splits = CvcSplits(req.Literal(0));
    if (splits.isEmpty()) return {"1", "The verify codes could not be read."};
    const QStringList* codes = &splits.front();
    for (const QStringList& s : splits)
        if (users::CheckVerify(store, duz, s[0])) {
            codes = &s;
            break;
        }
    const QString oldCode = (*codes)[0], newCode = (*codes)[1], confirm = (*codes)[2];
    if (!users::CheckVerify(store, duz, oldCode))
        return {"1", "The current VERIFY CODE is not correct."};
    QString problem = VerifyCodeProblem(oldCode, newCode, confirm);
    if (problem.isEmpty() && users::FindByAccess(store, newCode) == duz)
        problem = "The VERIFY CODE must not be the same as the ACCESS CODE.";
    if (!problem.isEmpty()) return {"1", problem};
    users::SetVerify(store, duz, newCode);
    if (session.pendingDuz == duz) SignOn(store, session, duz);
    return {"0"};
}

QStringList AvHelp(CallEnv&, const Request&) {
    return {"The VERIFY CODE must be 8 to 20 characters long and contain both letters and "
            "numbers; it must differ from the current one and from the ACCESS CODE.",
            "Do not use \"^\" or \";\"."};
}

QStringList UserInfo(CallEnv& env, const Request&) {
    Store& store = env.store;
    const QString duz = env.session.duz;
    const QString name = users::Name(store, duz);
    QString division;
    for (const Division& d : users::Divisions(store, duz))
        if (d.code == env.session.division) division = d.ien + '^' + d.name + '^' + d.code;
    return {duz,
            name,
            StandardName(name),
            division,
            users::Title(store, duz),
            users::Service(store, duz),
            "",
            settings::Get(store, "signon.timeout", "900"),
            "0"};
}

QStringList DivisionGet(CallEnv& env, const Request&) {
    const QList<Division> divisions = users::Divisions(env.store, env.session.duz);
    if (divisions.size() <= 1) return {"0"};
    QStringList lines{QString::number(divisions.size())};
    for (const Division& d : divisions)
        lines << d.ien + '^' + d.name + '^' + d.code + '^' + (d.isDefault ? "1" : "0");
    return lines;
}

QStringList DivisionSet(CallEnv& env, const Request& req) {
    const QString code = req.Literal(0).trimmed();
    for (const Division& d : users::Divisions(env.store, env.session.duz)) {
        if (!code.isEmpty() && (d.code == code || d.ien == code)) {
            env.session.division = d.code;
            return {"1"};
        }
    }
    return {"0"};
}

QStringList CreateContext(CallEnv& env, const Request& req) {
    const QString name = Decrypt(req.Literal(0));
    if (name.isEmpty()) return {"1"};
    Session& session = env.session;
    if (session.duz.isEmpty() || !users::HasContext(env.store, session.duz, name)) {
        session.context.clear();
        const QString who = session.duz.isEmpty() ? QStringLiteral("Unknown user")
                                                  : users::Name(env.store, session.duz);
        throw ServerError{
            QStringLiteral("User %1 does not have access to option %2").arg(who, name)};
    }
    session.context = name;
    return {"1"};
}

QStringList ImHere(CallEnv&, const Request&) {
    return {"1"};
}

QStringList BrokerInfo(CallEnv& env, const Request&) {
    return {settings::Get(env.store, "broker.keepalive", "180")};
}

} // namespace

QString VerifyCodeProblem(const QString& oldCode, const QString& newCode,
                          const QString& confirmation) {
    if (newCode.size() < 8 || newCode.size() > 20)
        return "The VERIFY CODE must be 8 to 20 characters long.";
    bool letter = false, digit = false;
    for (QChar c : newCode) {
        if (c == '^' || c == ';' || c.unicode() < 33 || c.unicode() > 126)
            return "The VERIFY CODE may hold only printable characters other than \"^\" and "
                   "\";\".";
        letter |= c.isLetter();
        digit |= c.isDigit();
    }
    if (!letter || !digit) return "The VERIFY CODE must contain both letters and numbers.";
    if (newCode.compare(oldCode, Qt::CaseInsensitive) == 0)
        return "The new VERIFY CODE must be different from the current one.";
    if (newCode.compare(confirmation, Qt::CaseInsensitive) != 0)
        return "The confirmation does not match the new VERIFY CODE.";
    return {};
}

void RegisterCoreProcedures() {
    RegisterProcedure("KLS SIGNON SETUP", Access::Connected, SignonSetup);
    RegisterProcedure("KLS INTRO MSG", Access::Connected, IntroMessage);
    RegisterProcedure("KLS AV CODE", Access::Connected, AvCode);
    RegisterProcedure("KLS CVC", Access::Connected, ChangeVerify);
    RegisterProcedure("KLS AV HELP", Access::Connected, AvHelp);
    RegisterProcedure("KLS GET USER INFO", Access::SignedOn, UserInfo);
    RegisterProcedure("KLS DIVISION GET", Access::SignedOn, DivisionGet);
    RegisterProcedure("KLS DIVISION SET", Access::SignedOn, DivisionSet);
    RegisterProcedure("KRP CREATE CONTEXT", Access::Connected, CreateContext);
    RegisterProcedure("KRP IM HERE", Access::Connected, ImHere);
    RegisterProcedure("KRP GET BROKER INFO", Access::Connected, BrokerInfo);
}

} // namespace sim
