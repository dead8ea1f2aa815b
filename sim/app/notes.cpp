// Progress notes, electronic signature and cosigners.

#include "appcommon.h"

#include "dates.h"
#include "encrypt.h"
#include "pieces.h"
#include "users.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>

namespace sim::app {
namespace {

// Carries a note from creation through changes to signature or deletion, and answers questions
// about signature codes and cosigners. The notes table holds one row per note and note_lines its
// text. The status column controls the flow: UpdateNote, SignNote and DeleteNote act only while it
// is UNSIGNED, and SignNote moves it to SIGNED, after which all three refuse. PrintNotes writes a
// patient's notes out as JSON.
bool EsigValid(Store& store, const QString& duz, const QString& code) {
    // An empty code is turned down before the stored one is consulted, which also covers a
    // scrambled text that decrypts to nothing.
    return !code.isEmpty() && users::CheckEsig(store, duz, code);
}

// The code as typed; a scrambled code is accepted too.
QStringList SigCheck(CallEnv& env, const Request& req) {
    const QString code = Arg(req, 0);
    // The text is tried as it stands first and decrypted only if that fails. SignNote differs: it
    // always decrypts, so it does not take a code as typed.
    bool ok = EsigValid(env.store, Duz(env), code) || EsigValid(env.store, Duz(env), Decrypt(code));
    return {ok ? "1" : "0"};
}

// Line number of a note text subscript: "\"TEXT\",3,0" -> 3; -1 for any other subscript.
int TextLineNumber(const QString& subscript) {
    // Quotes and letter case around TEXT do not matter, and parts after the second are ignored. A
    // number below 0 is returned as it is, and CreateNote drops it along with the -1.
    QStringList parts = subscript.split(',');
    if (parts.size() < 2) return -1;
    QString head = parts.at(0).trimmed();
    head.remove('"');
    if (head.compare("TEXT", Qt::CaseInsensitive) != 0) return -1;
    bool ok = false;
    int n = parts.at(1).trimmed().toInt(&ok);
    return ok ? n : -1;
}

QStringList CreateNote(CallEnv& env, const Request& req) {
    const QString dfn = Arg(req, 0).trimmed(), title = Arg(req, 1).trimmed();
    if (!PatientExists(env.store, dfn)) Fail("Unknown patient: " + dfn);
    if (title.isEmpty()) Fail("A note needs a title");
    QList<QPair<int, QString>> lines;
    // Text lines are gathered from every list argument, whatever its position; entries with other
    // subscripts are skipped without an error.
    for (int i = 0; i < req.params.size(); ++i) {
        if (req.params.at(i).kind != ParamKind::List) continue;
        for (const auto& [sub, value] : req.params.at(i).list) {
            int n = TextLineNumber(sub);
            if (n >= 0) lines.append({n, CleanValue(value)});
        }
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The visit string is the last literal argument ("location;appointment;kind").
    QString visit;
    for (int i = req.params.size() - 1; i >= 0; --i)
        if (req.params.at(i).kind == ParamKind::Literal) {
            visit = CleanValue(req.params.at(i).value);
            break;
        }
    // No status is given here, so the column's default has to supply the UNSIGNED that the later
    // steps test for.
    env.store.Exec("INSERT INTO notes(dfn, title, author, visit, created) VALUES (?, ?, ?, ?, ?)",
                   {dfn, title, Duz(env), visit, Dates::Now().toString(Qt::ISODate)});
    // Must be read before the lines are inserted, since each of those inserts changes
    // last_insert_rowid.
    const QString ien = env.store.Scalar("SELECT last_insert_rowid()").toString();
    // Lines are renumbered from 1 without gaps: subscripts 2, 5 and 9 are stored as 1, 2 and 3.
    for (int i = 0; i < lines.size(); ++i)
        env.store.Exec("INSERT INTO note_lines(ien, seq, text) VALUES (?, ?, ?)",
                       {ien, i + 1, lines.at(i).second});
    return {ien};
}

// A title marked for cosignature needs a cosigner unless the author holds "PROVIDER" or
// "QVES".
QStringList RequiresCosignature(CallEnv& env, const Request& req) {
    const QString title = Arg(req, 0).trimmed();
    QString duz = Arg(req, 2).trimmed();
    if (duz.isEmpty()) duz = Duz(env);
    QVariant flag = env.store.Scalar("SELECT cosign FROM note_titles WHERE ien = ?", {title});
    // Only a listed title with a flag of 0 is settled here. A title that is not listed is treated
    // like a marked one and goes on to the key check.
    if (flag.isValid() && flag.toInt() == 0) return {"0"};
    bool independent =
        users::HasKey(env.store, duz, "PROVIDER") || users::HasKey(env.store, duz, "QVES");
    return {independent ? "0" : "1"};
}

// An unknown note gives an empty text, which the callers use to tell a missing note from a signed
// one.
QString NoteStatus(Store& store, const QString& ien) {
    return store.Scalar("SELECT status FROM notes WHERE ien = ?", {ien}).toString();
}

// The answer is read as one whole number: the note's number, or 0 when nothing was changed (an
// unknown or signed note, a field that cannot be set, an unknown user).
QStringList UpdateNote(CallEnv& env, const Request& req) {
    const QString ien = Arg(req, 0).trimmed();
    if (NoteStatus(env.store, ien) != "UNSIGNED") return {"0"};
    const QMap<QString, QString> fields = ListArg(req, 1);
    static const QMap<QString, QString> columns = {
        {"1202", "author"}, {"1208", "cosigner"}, {"1205", "location1"}, {"1211", "location2"}};
    // Every field is checked before any is written, so a refusal changes nothing.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (!columns.contains(it.key())) return {"0"};
        // The author and cosigner fields must name a known user; the two location fields are
        // stored without a check.
        if ((it.key() == "1202" || it.key() == "1208") &&
            users::Name(env.store, it.value()).isEmpty())
            return {"0"};
    }
    // The column name cannot be a bound value, so it is joined into the statement. It comes from
    // the fixed map, and the loop above has already turned away keys the map lacks.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        env.store.Exec("UPDATE notes SET " + columns.value(it.key()) + " = ? WHERE ien = ?",
                       {it.value(), ien});
    return {ien};
}

// Answers "1", or "0^" and a reason. The status is tested before the code, so a signed note is
// reported as such whatever code was sent. The signer recorded is the signed-on user, who need not
// be the note's author.
QStringList SignNote(CallEnv& env, const Request& req) {
    const QString ien = Arg(req, 0).trimmed();
    const QString status = NoteStatus(env.store, ien);
    if (status.isEmpty()) return {"0^No such document"};
    if (status != "UNSIGNED") return {"0^Document is already signed"};
    const QString code = Decrypt(Arg(req, 1));
    if (!EsigValid(env.store, Duz(env), code)) return {"0^Invalid electronic signature code"};
    env.store.Exec("UPDATE notes SET status = 'SIGNED', signed = ?, signer = ? WHERE ien = ?",
                   {Dates::Now().toString(Qt::ISODate), Duz(env), ien});
    return {"1"};
}

// The reply runs the other way from SignNote: "0" means deleted, and "1^" precedes the reason for
// a refusal.
QStringList DeleteNote(CallEnv& env, const Request& req) {
    const QString ien = Arg(req, 0).trimmed();
    const QString status = NoteStatus(env.store, ien);
    if (status.isEmpty()) return {"1^No such document"};
    if (status != "UNSIGNED") return {"1^A signed document may not be deleted"};
    env.store.Exec("DELETE FROM note_lines WHERE ien = ?", {ien});
    env.store.Exec("DELETE FROM notes WHERE ien = ?", {ien});
    return {"0"};
}

// One empty line stands both for no default cosigner and for a stored one whose name cannot be
// found.
QStringList DefaultCosigner(CallEnv& env, const Request&) {
    const QString cosigner =
        env.store.Scalar("SELECT default_cosigner FROM users WHERE duz = ?", {Duz(env)}).toString();
    if (cosigner.isEmpty()) return {""};
    const QString name = users::Name(env.store, cosigner);
    return {name.isEmpty() ? QString() : cosigner + "^" + name};
}

// Providers in alphabetical order from the start text on (a name equal to the start text is
// included, so that a default cosigner's own name finds it).
QStringList Cosigners(CallEnv& env, const Request& req) {
    const QString start = Arg(req, 0).toUpper();
    // Returns at most 44 names per call. To go on, a caller passes the last name received and gets
    // that name again as the first line, since the comparison includes equality.
    QSqlQuery q = env.store.Exec(
        "SELECT u.duz, u.name, u.title FROM users u WHERE (u.is_provider = 1 OR EXISTS "
        "(SELECT 1 FROM user_keys k WHERE k.duz = u.duz AND k.key = 'PROVIDER')) "
        "AND upper(u.name) >= ? ORDER BY upper(u.name) LIMIT 44",
        {start});
    QStringList out;
    while (q.next())
        out << q.value(0).toString() + "^" + q.value(1).toString() + "^" + q.value(2).toString();
    return out;
}

} // namespace

void PrintNotes(Store& store, const QString& dfn, QTextStream& out) {
    QSqlQuery q =
        store.Exec("SELECT ien, title, author, cosigner, location1, location2, visit, "
                   "status, created, signed, signer FROM notes WHERE dfn = ? ORDER BY ien",
                   {dfn});
    // These names label the columns by position and must stay in the order of the SELECT above.
    const QStringList names{"ien",   "title",  "author",  "cosigner", "location1", "location2",
                            "visit", "status", "created", "signed",   "signer"};
    while (q.next()) {
        QJsonObject note;
        for (int i = 0; i < names.size(); ++i)
            note[names[i]] = q.value(i).toString();
        QJsonArray lines;
        QSqlQuery l =
            store.Exec("SELECT text FROM note_lines WHERE ien = ? ORDER BY seq", {q.value(0)});
        while (l.next())
            lines.append(l.value(0).toString());
        note["lines"] = lines;
        // Compact JSON has no line breaks of its own, so each note takes exactly one output line.
        out << QJsonDocument(note).toJson(QJsonDocument::Compact) << '\n';
    }
}

void RegisterNoteProcedures() {
    RegisterProcedure("QVZT SIGCHECK", Access::Context, SigCheck, Secrets{{}, true});
    RegisterProcedure("DXN CREATE RECORD", Access::Context, CreateNote);
    RegisterProcedure("DXN REQUIRES COSIGNATURE", Access::Context, RequiresCosignature);
    RegisterProcedure("DXN UPDATE RECORD", Access::Context, UpdateNote);
    // The 1 is the position of the signature code among SignNote's arguments, so the two have to
    // change together.
    RegisterProcedure("DXN SIGN RECORD", Access::Context, SignNote, Secrets{{1}, false});
    RegisterProcedure("DXN DELETE RECORD", Access::Context, DeleteNote);
    RegisterProcedure("QVWTPP GETDCOS", Access::Context, DefaultCosigner);
    RegisterProcedure("QVWTPP GETCOS", Access::Context, Cosigners);
}

} // namespace sim::app

namespace sim {
// Makes the function available in the outer namespace. The app:: prefix is needed, as a plain call
// would find this function again and recurse.
void PrintNotes(Store& store, const QString& dfn, QTextStream& out) {
    app::PrintNotes(store, dfn, out);
}
} // namespace sim
