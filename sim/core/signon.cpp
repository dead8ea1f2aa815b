/*
 * Answers the calls by which a workstation signs on, changes its verify code, picks a division and
 * creates a context. RegisterCoreProcedures ties the name of each call to a handler, which returns
 * the lines of the reply. The handlers share the connection's Session: duz names the signed-on
 * user, pendingDuz one who gave the right codes but must first replace an expired verify code.
 * SignOn moves a session into the signed-on state, whichever handler got there. Wrong codes go
 * through CountFailure, which has the connection closed at the third.
 */
#include "signon.h"

#include "encrypt.h"
#include "procedure.h"
#include "scrambletable.h"
#include "settings.h"
#include "store.h"
#include "users.h"

#include <QHash>
#include <QStringList>
#include <cstring>

namespace sim {

namespace {

// One text for both an unknown access code and a wrong verify code; only the journal note tells
// them apart.
const char* const kBadCodes = "Not a valid ACCESS CODE/VERIFY CODE pair.";

QStringList SettingLines(Store& store, const QString& key, const QString& fallback) {
    const QString text = settings::Get(store, key, fallback);
    // Splitting an empty text would give one empty line, so it is turned into no lines. Empty
    // pieces inside a text are kept: "a||b" gives "a", a blank line and "b".
    return text.isEmpty() ? QStringList() : text.split('|');
}

// "CARTER,DANA" -> "DANA CARTER"
QString StandardName(const QString& name) {
    const QString family = name.section(',', 0, 0).trimmed();
    // Everything after the first comma is the given part, so "CARTER,DANA,JR" becomes "DANA,JR
    // CARTER". A name without a comma comes back as the family name alone.
    const QString given = name.section(',', 1).trimmed();
    return given.isEmpty() ? family : given + ' ' + family;
}

QString DefaultDivisionCode(Store& store, const QString& duz) {
    const QList<Division> divisions = users::Divisions(store, duz);
    for (const Division& d : divisions)
        if (d.isDefault) return d.code;
    // Without a flagged default, a sole division is taken. With none or several the code stays
    // empty until DivisionSet picks one.
    return divisions.size() == 1 ? divisions[0].code : QString();
}

// Expects a user whose right to sign on has been checked by the caller. The context is cleared, so
// CreateContext has to grant one anew for this user.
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
        // An account that fails one of these checks leaves the session untouched and known at "0".
        // The user then goes through AvCode, which can say that the sign-on is refused or the code
        // expired.
        if (users::Exists(store, duz) && !users::SignonRefused(store, duz) &&
            !users::VerifyExpired(store, duz)) {
            SignOn(store, env.session, duz);
            known = "1";
        }
    }
    // The workstation reads these lines by position; known has to stay the sixth.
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

// Wrong codes a connection may give before it is refused and closed.
constexpr int kMaxFailedSignons = 3;
const char* const kTooManyFailures =
    "Too many failed sign-on attempts. The connection is closed; please see your trainer.";

// Counts a wrong code given for the user (empty: an access code that names nobody) and says in
// the journal what happened. True when the connection has used up its attempts: it is closed
// after this reply.
bool CountFailure(CallEnv& env, const QString& duz, const QString& what) {
    // Two counts run side by side: this one covers the connection, whichever users were tried, and
    // AddFailedSignon keeps one for the user. An access code that names nobody raises only the
    // first.
    Session& session = env.session;
    ++session.failedSignons;
    QString note = duz.isEmpty() ? QStringLiteral("Sign-on failed: %1").arg(what)
                                 : QStringLiteral("Sign-on failed for user %1: %2 (%3 failed "
                                                  "since the last sign-on)")
                                       .arg(duz, what)
                                       .arg(users::AddFailedSignon(env.store, duz));
    // The attempt just counted is included: after two earlier failures the count is now 3, and 3
    // >= 3 closes the connection.
    const bool exhausted = session.failedSignons >= kMaxFailedSignons;
    if (exhausted) {
        note += QStringLiteral("; %1 failed attempts on this connection, connection closed")
                    .arg(session.failedSignons);
        // Connection::Answer looks at this flag once the reply is ready, so the workstation is
        // still sent the reason before the close.
        session.closeAfterReply = true;
    }
    env.journalError = note;
    return exhausted;
}

// A call that needs a code hash can be left by an exception and run again from its start (see
// Connection::HandleCall). What stands before the checks must therefore bear repeating, and a
// failure is counted only after them.
QStringList AvCode(CallEnv& env, const Request& req) {
    Store& store = env.store;
    Session& session = env.session;
    const QString codes = Decrypt(req.Literal(0));
    const QString access = codes.section(';', 0, 0).toUpper();
    // The verify code is all that follows the first ";": "ab;cd;ef" gives access "AB" and verify
    // "CD;EF". Both are upper-cased, so case does not matter to the user.
    const QString verify = codes.section(';', 1).toUpper();
    auto reply = [](const QString& duz, bool refused, bool expired, const QString& text,
                    const QStringList& message = {}) {
        // Six fixed lines, then the message. Two message lines for user 7 give "7", "0", "0", "",
        // "0", "2" and the two lines; the sixth must match the number that follow.
        QStringList lines{duz,
                          refused ? "1" : "0",
                          expired ? "1" : "0",
                          text,
                          "0",
                          QString::number(message.size())};
        return lines + message;
    };
    // A new attempt ends the earlier sign-on first, so a failure leaves nobody signed on.
    session.duz.clear();
    session.pendingDuz.clear();
    session.context.clear();
    const QString found = users::FindByAccess(store, access);
    if (found.isEmpty())
        users::CheckNobody(store, verify); // as long as a wrong verify code of a real user
    const QString duz = !found.isEmpty() && users::CheckVerify(store, found, verify) ? found : "";
    if (duz.isEmpty()) {
        // found keeps the user whose access code matched even though duz is empty, so a wrong
        // verify code is counted against that user.
        const QString what = found.isEmpty() ? QStringLiteral("not a known access code")
                                             : QStringLiteral("wrong verify code");
        if (CountFailure(env, found, what)) return reply("0", true, false, kTooManyFailures);
        return reply("0", false, false, kBadCodes);
    }
    users::ClearFailedSignons(store, duz);
    if (users::SignonRefused(store, duz))
        return reply("0", true, false,
                     "Your sign-on has been refused by the server. Please see your trainer.");
    if (users::VerifyExpired(store, duz)) {
        // Only pendingDuz is set: the user may call ChangeVerify but does not count as signed on
        // until the change succeeds.
        session.pendingDuz = duz;
        return reply("0", false, true, "Your VERIFY CODE has expired.");
    }
    SignOn(store, session, duz);
    QStringList message = SettingLines(store, "signon.message", {});
    for (QString& line : message)
        line.replace("{name}", users::Name(store, duz));
    return reply(duz, false, false, {}, message);
}

// The first and last characters of a scrambled code name its two rows: character 35 stands for row
// 3.
bool IsMarker(QChar c) {
    return c.unicode() >= 32 && c.unicode() <= 51;
}

// The longest "KLS CVC" text read: three scrambled codes of up to 64 characters and their two
// separators. Longer texts are refused without a hash.
constexpr qsizetype kMaxCvcText = 3 * (64 + 2) + 2;
// Splits whose current code is checked, at most; and first parts looked at.
constexpr int kMaxCvcChecks = 3;
// Each first part looked at costs a pass over all carets, so this bounds the work even when no
// code is ever checked.
constexpr int kMaxCvcFirstParts = 8;

// The three scrambled codes joined by "^". A scrambled code may itself contain "^", so the
// separators are found among the carets that stand between two row markers; the first part, the
// current code, must decode to printable characters other than "^" and ";" (the other two are
// checked as codes later). The first part's text is decoded once for each row a part may end
// with, so finding the parts takes time linear in the text.
class CvcText {
public:
    // In "#ab$^%cd&^'ef(" the carets are 4 and 9, and the parts are [0, 4), [5, 9) and [10, 14).
    struct Split {
        qsizetype first = 0, second = 0; // the two separating carets
    };

    // The bounds leave two characters on either side of a caret, the least a part can have, and
    // keep both neighbour lookups inside the text.
    explicit CvcText(const QString& text) : m_text(text) {
        for (qsizetype p = 2; p + 3 <= text.size(); ++p)
            if (text[p] == '^' && IsMarker(text[p - 1]) && IsMarker(text[p + 1])) m_separators << p;
    }

    const QList<qsizetype>& Separators() const { return m_separators; }

    // [begin, end) is a scrambled code: two different row markers around the characters.
    bool Part(qsizetype begin, qsizetype end) const {
        return end - begin >= 2 && IsMarker(m_text[begin]) && IsMarker(m_text[end - 1]) &&
               m_text[begin] != m_text[end - 1];
    }
    // The part [0, end) is a scrambled code that decodes to printable characters other than
    // "^" and ";".
    bool CleanFirstPart(qsizetype end) {
        if (!Part(0, end)) return false;
        const QList<int>& bad = Unclean(m_text[0].unicode() - 32, m_text[end - 1].unicode() - 32);
        // Prefix counts make this one subtraction. For end 4 it is bad[3] - bad[1], the characters
        // 1 and 2; the markers at 0 and 3 are left out.
        return bad[end - 1] - bad[1] == 0;
    }

    // Upper case as in AvCode, so that a code is checked and stored in the form in which sign-on
    // will compare it.
    QString Code(qsizetype begin, qsizetype end) const {
        return Decrypt(m_text.mid(begin, end - begin)).toUpper();
    }

private:
    // For rows (a, b): how many of the first k characters decode to anything but a printable
    // character other than "^" and ";".
    const QList<int>& Unclean(int a, int b) {
        QList<int>& counts = m_unclean[a * kScrambleRowCount + b];
        // A finished list has at least one entry, so an empty one means this row pair has not been
        // counted yet. The reference returned holds only until another pair is added to the hash.
        if (!counts.isEmpty()) return counts;
        counts.resize(m_text.size() + 1);
        for (qsizetype k = 0; k < m_text.size(); ++k) {
            const QChar c = Decoded(m_text[k], a, b);
            const bool clean = c.unicode() > 32 && c.unicode() < 127 && c != '^' && c != ';';
            counts[k + 1] = counts[k] + (clean ? 0 : 1);
        }
        return counts;
    }

    // One character scrambled from row a to row b, back in row a.
    static QChar Decoded(QChar c, int a, int b) {
        // Characters outside ASCII are not looked up and come back unchanged, which Unclean then
        // counts as bad.
        if (c.unicode() >= 128) return c;
        const char* to = kScrambleRows[b];
        const char* at = std::strchr(to, char(c.unicode()));
        // strchr also finds the terminating zero of the row, hence the separate test for a zero
        // character.
        return at && c.unicode() != 0 ? QChar(kScrambleRows[a][at - to]) : c;
    }

    // Held by reference: the text must outlive this object.
    const QString& m_text;
    QList<qsizetype> m_separators;
    QHash<int, QList<int>> m_unclean;
};

QStringList ChangeVerify(CallEnv& env, const Request& req) {
    Store& store = env.store;
    Session& session = env.session;
    // A signed-on user changes the code at will; one with an expired code is known only by
    // pendingDuz.
    const QString duz = session.duz.isEmpty() ? session.pendingDuz : session.duz;
    if (duz.isEmpty()) return {"1", "You are not signed on."};
    const QString text = req.Literal(0);
    if (text.size() > kMaxCvcText) return {"1", "The verify codes are too long."};

    CvcText cvc(text);
    const QList<qsizetype>& carets = cvc.Separators();
    const qsizetype end = text.size();
    bool readable = false;
    int firstParts = 0, checks = 0;
    QStringList codes; // old, new, confirmation of the split whose old code is right
    for (qsizetype i : carets) {
        if (firstParts >= kMaxCvcFirstParts || checks >= kMaxCvcChecks) break;
        if (!cvc.CleanFirstPart(i)) continue;
        // Counted before the splits are sought, so a clean first part without a fitting rest uses
        // up one of the looks too.
        ++firstParts;
        QList<CvcText::Split> splits;
        // The new code may hold carets of its own, so several second separators can fit the same
        // first one. All are kept, since only the codes themselves can tell which was meant.
        for (qsizetype j : carets)
            if (j > i && cvc.Part(i + 1, j) && cvc.Part(j + 1, end)) splits.append({i, j});
        if (splits.isEmpty()) continue;
        readable = true;
        // The old code depends on the first separator alone, so one check serves all splits
        // collected for it.
        const QString oldCode = cvc.Code(0, i);
        ++checks;
        // A wrong code here may just mean a caret inside the old code was taken for the separator;
        // the next candidate is tried.
        if (!users::CheckVerify(store, duz, oldCode)) continue;
        // The new code and its confirmation as the workstation meant them: where they agree.
        CvcText::Split chosen = splits.front();
        for (const CvcText::Split& s : splits)
            if (cvc.Code(s.first + 1, s.second) == cvc.Code(s.second + 1, end)) {
                // If no split agrees, the first one stays chosen and VerifyCodeProblem judges its
                // two codes, normally reporting the mismatch.
                chosen = s;
                break;
            }
        codes = {oldCode, cvc.Code(chosen.first + 1, chosen.second),
                 cvc.Code(chosen.second + 1, end)};
        break;
    }
    if (!readable) return {"1", "The verify codes could not be read."};
    // The text was readable but no reading held the current code. This counts as one failed
    // attempt, however many readings were checked.
    if (codes.isEmpty()) {
        if (CountFailure(env, duz, QStringLiteral("wrong current verify code at the change")))
            return {"1", kTooManyFailures};
        return {"1", "The current VERIFY CODE is not correct."};
    }
    users::ClearFailedSignons(store, duz);
    const QString oldCode = codes[0], newCode = codes[1], confirm = codes[2];
    QString problem = VerifyCodeProblem(oldCode, newCode, confirm);
    if (problem.isEmpty() && users::FindByAccess(store, newCode) == duz)
        problem = "The VERIFY CODE must not be the same as the ACCESS CODE.";
    if (!problem.isEmpty()) return {"1", problem};
    users::SetVerify(store, duz, newCode);
    // An expired user becomes signed on here. One who was signed on already keeps the division and
    // context in use.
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
    // The session stores only the code; the full "ien^name^code" text is looked up again. It stays
    // empty when no division is chosen.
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
    // With one division there is nothing to choose, since SignOn has taken it; the answer is "0"
    // just as for none.
    if (divisions.size() <= 1) return {"0"};
    QStringList lines{QString::number(divisions.size())};
    for (const Division& d : divisions)
        lines << d.ien + '^' + d.name + '^' + d.code + '^' + (d.isDefault ? "1" : "0");
    return lines;
}

QStringList DivisionSet(CallEnv& env, const Request& req) {
    const QString code = req.Literal(0).trimmed();
    for (const Division& d : users::Divisions(env.store, env.session.duz)) {
        // Either the code or the ien is accepted, but the code is stored because UserInfo compares
        // by it. An empty argument matches nothing, and an unknown one leaves the current division
        // in place.
        if (!code.isEmpty() && (d.code == code || d.ien == code)) {
            env.session.division = d.code;
            return {"1"};
        }
    }
    return {"0"};
}

QStringList CreateContext(CallEnv& env, const Request& req) {
    const QString name = Decrypt(req.Literal(0));
    // An empty name is answered with success and leaves the present context as it is.
    if (name.isEmpty()) return {"1"};
    Session& session = env.session;
    if (session.duz.isEmpty() || !users::HasContext(env.store, session.duz, name)) {
        // A refused request also takes away the context granted before; the error leaves as an
        // exception instead of a reply line.
        session.context.clear();
        const QString who = session.duz.isEmpty() ? QStringLiteral("Unknown user")
                                                  : users::Name(env.store, session.duz);
        throw ServerError{
            QStringLiteral("User %1 does not have access to option %2").arg(who, name)};
    }
    session.context = name;
    return {"1"};
}

// Needs no work of its own: on a connection not signed on, Connection::Handle restarts the sign-on
// clock for each message.
QStringList ImHere(CallEnv&, const Request&) {
    return {"1"};
}

QStringList BrokerInfo(CallEnv& env, const Request&) {
    return {settings::Get(env.store, "broker.keepalive", "180")};
}

} // namespace

// Returns the first problem found, or an empty string when the code is acceptable. The order
// decides which message a user sees when several rules are broken.
QString VerifyCodeProblem(const QString& oldCode, const QString& newCode,
                          const QString& confirmation) {
    if (newCode.size() < 8 || newCode.size() > 20)
        return "The VERIFY CODE must be 8 to 20 characters long.";
    bool letter = false, digit = false;
    for (QChar c : newCode) {
        if (c == '^' || c == ';' || c.unicode() < 33 || c.unicode() > 126)
            return "The VERIFY CODE may hold only printable characters other than \"^\" and "
                   "\";\".";
        // The range test above has let only ASCII through, so these mean plain letters and digits.
        letter |= c.isLetter();
        digit |= c.isDigit();
    }
    if (!letter || !digit) return "The VERIFY CODE must contain both letters and numbers.";
    // Case is ignored because codes are used in upper case: "train2024" is no change from
    // "TRAIN2024".
    if (newCode.compare(oldCode, Qt::CaseInsensitive) == 0)
        return "The new VERIFY CODE must be different from the current one.";
    if (newCode.compare(confirmation, Qt::CaseInsensitive) != 0)
        return "The confirmation does not match the new VERIFY CODE.";
    return {};
}

void RegisterCoreProcedures() {
    // The workstation account of the setup signs a known workstation on: a credential too.
    RegisterProcedure("KLS SIGNON SETUP", Access::Connected, SignonSetup, Secrets{{0}, false});
    RegisterProcedure("KLS INTRO MSG", Access::Connected, IntroMessage);
    RegisterProcedure("KLS AV CODE", Access::Connected, AvCode, Secrets{{0}, false});
    // Open to connections not signed on, because a user with an expired code has to reach it;
    // ChangeVerify itself turns away a session without any user.
    RegisterProcedure("KLS CVC", Access::Connected, ChangeVerify, Secrets{{0}, false});
    RegisterProcedure("KLS AV HELP", Access::Connected, AvHelp);
    // This handler and the two division ones use session.duz without testing it, so they rely on
    // Access::SignedOn.
    RegisterProcedure("KLS GET USER INFO", Access::SignedOn, UserInfo);
    RegisterProcedure("KLS DIVISION GET", Access::SignedOn, DivisionGet);
    RegisterProcedure("KLS DIVISION SET", Access::SignedOn, DivisionSet);
    // CreateContext tests for a user itself, and so can name "Unknown user" in its error.
    RegisterProcedure("KRP CREATE CONTEXT", Access::Connected, CreateContext);
    RegisterProcedure("KRP IM HERE", Access::Connected, ImHere);
    RegisterProcedure("KRP GET BROKER INFO", Access::Connected, BrokerInfo);
}

} // namespace sim
