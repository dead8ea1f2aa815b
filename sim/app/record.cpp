// The anticoagulation record: profile, header update, reminder, discharge and record locks.

#include "appcommon.h"

#include "dates.h"
#include "pieces.h"
#include "users.h"

#include <QDateTime>

namespace sim::app {
namespace {

// "LABEL^a^b^c": a profile line whose pieces 2 onward are the stored lines.
QString ProfileLine(const QString& label, const QString& joined) {
    // An empty value gives the bare label with no caret, so "RISKS" alone means nothing is stored,
    // while "a^b" becomes "RISKS^a^b".
    return joined.isEmpty() ? label : label + "^" + joined;
}

// Entries of the same date are ordered by id, so the higher id counts as the latest. A patient
// without entries gives an invalid QVariant and the answer false.
bool LatestIsTempSave(Store& store, const QString& dfn) {
    QVariant state = store.Scalar("SELECT state FROM entries WHERE dfn = ? AND deleted = 0 "
                                  "ORDER BY entry_date DESC, id DESC LIMIT 1",
                                  {dfn});
    return state.isValid() && state.toString() == "TEMPSAVE";
}

// Answers six lines in a fixed order, with the header fourth. Pieces 1, 13, 19, 20 and 21 of the
// header are set here on each read, whatever is stored. The index writes need at least 21 elements
// from HeaderPieces, since operator[] does not grow a list.
QStringList Profile(CallEnv& env, const Request& req) {
    QString dfn = Arg(req, 0).trimmed();
    QSqlQuery q = env.store.Exec("SELECT header, special, risks, people, reminder, bridging, "
                                 "bridging_comments, no_draw FROM records WHERE dfn = ?",
                                 {dfn});
    if (!q.next()) Fail("Patient " + dfn + " is not in the anticoagulation file");
    QStringList header = HeaderPieces(q.value(0).toString());
    header[0] = dfn;
    header[12] = LatestIsTempSave(env.store, dfn) ? "TEMPSAVE" : "";
    QSqlQuery lock = env.store.Exec("SELECT duz FROM locks WHERE dfn = ?", {dfn});
    // Piece 19 reports the lock: "0" when it is free or held by the caller, "1|NAME" when another
    // user holds it. The bar keeps flag and name within one caret piece.
    header[18] = "0";
    if (lock.next() && lock.value(0).toString() != Duz(env))
        header[18] = "1|" + users::Name(env.store, lock.value(0).toString());
    header[19] = "";
    header[20] = q.value(7).toString();
    // The flag itself serves as the label of the last line: a stored "1" with comment "x" is sent
    // as "1^x", and a stored value other than "1" is sent as "0".
    QString bridging = q.value(5).toString() == "1" ? "1" : "0";
    return {ProfileLine("SPECIAL", q.value(1).toString()),
            ProfileLine("RISKS", q.value(2).toString()),
            ProfileLine("PEOPLE", q.value(3).toString()),
            header.mid(0, 21).join('^'),
            ProfileLine("REMINDER", q.value(4).toString()),
            ProfileLine(bridging, q.value(6).toString())};
}

// The header line as a workstation sends it: 20 pieces, dates as typed.
QStringList HeaderUpdate(CallEnv& env, const Request& req) {
    // The list is keyed by subscript: "0" patient, "1" header, "2" to "5" special, risks, people
    // and reminder, "6" the bridging flag, "7" its comments, "8" the clinic.
    QMap<QString, QString> items = ListArg(req, 0);
    QString dfn = items.value("0").trimmed();
    if (dfn.isEmpty()) dfn = GetPiece(items.value("1"), '^', 1).trimmed();
    // Comes before the stored header is read and the UPDATE runs, because an UPDATE that matches
    // no row changes nothing and raises no error.
    EnsureRecord(env.store, dfn);
    QStringList header = items.value("1").split('^');
    // Padding and then cutting gives exactly 20 pieces, so the fixed indexes below are valid for
    // short and long input alike.
    while (header.size() < 20)
        header << QString();
    header = header.mid(0, 20);
    header[0] = dfn;
    // Pieces 15 and 17 (fee basis and standing order expiry) are not part of the update:
    // an empty piece keeps the stored date.
    QStringList stored = HeaderPieces(
        env.store.Scalar("SELECT header FROM records WHERE dfn = ?", {dfn}).toString());
    // Piece numbers count from 1 and list indexes from 0, so piece 15 is header[14].
    for (int piece : {15, 17})
        if (header.at(piece - 1).isEmpty()) header[piece - 1] = stored.at(piece - 1);
    // Dates that are not dates would come back unreadable at the next start: refuse them.
    for (int piece : {4, 15, 17, 18}) {
        QString text = header.at(piece - 1).trimmed();
        if (!text.isEmpty() && !ReadDate(text).isValid())
            Fail("Invalid date in header piece " + QString::number(piece) + ": '" + text + "'");
    }
    QString clinic = ClinicKey(items.value("8"));
    // The clinic is bound twice, once for the test and once as the new value, so an empty key
    // keeps the stored clinic. The ten values must stay in the order of the placeholders.
    env.store.Exec("UPDATE records SET header = ?, special = ?, risks = ?, people = ?, "
                   "reminder = ?, bridging = ?, bridging_comments = ?, "
                   "clinic = CASE WHEN ? = '' THEN clinic ELSE ? END WHERE dfn = ?",
                   {header.join('^'), items.value("2"), items.value("3"), items.value("4"),
                    items.value("5"), items.value("6") == "1" ? "1" : "0", items.value("7"), clinic,
                    clinic, dfn});
    return {"1"};
}

// The argument is "dfn^duz", and without a second piece the caller takes the lock. A record held
// by someone else is a normal reply starting with "0^", while an unknown patient fails the call.
QStringList Lock(CallEnv& env, const Request& req) {
    QString text = Arg(req, 0);
    QString dfn = GetPiece(text, '^', 1).trimmed();
    QString duz = GetPiece(text, '^', 2).trimmed();
    if (duz.isEmpty()) duz = Duz(env);
    if (!PatientExists(env.store, dfn)) Fail("Unknown patient: " + dfn);
    QVariant holder = env.store.Scalar("SELECT duz FROM locks WHERE dfn = ?", {dfn});
    if (holder.isValid() && holder.toString() != duz)
        return {"0^Record held by " + users::Name(env.store, holder.toString())};
    // Reached when the record is free and also when the same user asks again, which writes a new
    // time.
    env.store.Exec("INSERT OR REPLACE INTO locks(dfn, duz, since) VALUES (?, ?, ?)",
                   {dfn, duz, Dates::Now().toString(Qt::ISODate)});
    return {"1"};
}

// Only the first piece of the argument is read. A patient without a lock also gets "1", since a
// DELETE that matches no row is no error.
QStringList Unlock(CallEnv& env, const Request& req) {
    QString dfn = GetPiece(Arg(req, 0), '^', 1).trimmed();
    env.store.Exec("DELETE FROM locks WHERE dfn = ?", {dfn});
    return {"1"};
}

// The inner join leaves out a lock whose patient has no row in patients. With no locks the list is
// empty, not "0" as in the site procedures.
QStringList LockedRecords(CallEnv& env, const Request&) {
    QStringList out;
    QSqlQuery q = env.store.Exec("SELECT p.dfn, p.name, p.ssn FROM locks l JOIN patients p "
                                 "ON p.dfn = l.dfn ORDER BY p.name");
    while (q.next())
        out << q.value(0).toString() + "^" + q.value(1).toString() + "^" +
                   q.value(2).toString().right(4);
    return out;
}

QStringList PatientEnter(CallEnv& env, const Request& req) {
    EnsureRecord(env.store, Arg(req, 0).trimmed());
    return {"1"};
}

// Takes patient, date and text. The date goes into header piece 18 and the text into its own
// column with one UPDATE, so the two change together.
QStringList Remind(CallEnv& env, const Request& req) {
    QString dfn = Arg(req, 0).trimmed();
    if (!RecordExists(env.store, dfn))
        Fail("Patient " + dfn + " is not in the anticoagulation file");
    QDate date = RequireDate(Arg(req, 1), "reminder date");
    QStringList header = HeaderPieces(
        env.store.Scalar("SELECT header FROM records WHERE dfn = ?", {dfn}).toString());
    header[17] = DateText(date);
    // Only the first 20 pieces are stored, as in HeaderUpdate, because Profile sets piece 21 from
    // the no_draw column.
    env.store.Exec("UPDATE records SET header = ?, reminder = ? WHERE dfn = ?",
                   {header.mid(0, 20).join('^'), Arg(req, 2), dfn});
    return {"1"};
}

// Completes the discharge of a record whose header says "inactive" (complexity 2): the stop
// date reads "Inactive" and no return date is kept. A record that is not discharged is left
// alone, since the client calls this on every completed visit with a future return date.
QStringList Terase(CallEnv& env, const Request& req) {
    QString dfn = Arg(req, 0).trimmed(), clinicName = Arg(req, 1).trimmed();
    QSqlQuery c =
        env.store.Exec("SELECT line1 FROM clinics WHERE upper(name) = upper(?)", {clinicName});
    // The clinic is checked before the patient, so a clinic that is unknown or has an empty piece
    // 6 in line1 gets the "0^" reply even when the patient has no record.
    if (!c.next() || GetPiece(c.value(0).toString(), '^', 6).isEmpty())
        return {"0^Clinic '" + clinicName + "' has no discharge parameters defined."};
    if (!RecordExists(env.store, dfn))
        Fail("Patient " + dfn + " is not in the anticoagulation file");
    QStringList header = HeaderPieces(
        env.store.Scalar("SELECT header FROM records WHERE dfn = ?", {dfn}).toString());
    // Index 9 is piece 10, the one Inactive in stats.cpp tests. Emptying piece 4 also removes the
    // return date that ClinicLoad counts. The reply is "1" whether or not the header was changed.
    if (header.at(9).trimmed() == "2") {
        header[5] = "Inactive";
        header[3] = "";
        env.store.Exec("UPDATE records SET header = ? WHERE dfn = ?",
                       {header.mid(0, 20).join('^'), dfn});
    }
    return {"1"};
}

} // namespace

// With Access::Context, Dispatch runs these handlers only for a signed-on session that has the
// anticoagulation context, so they do not check it themselves.
void RegisterRecordProcedures() {
    RegisterProcedure("QVZT1 ACDATA", Access::Context, Profile);
    RegisterProcedure("QVZT1 ADDTOP", Access::Context, HeaderUpdate);
    RegisterProcedure("QVZT1 LOCK", Access::Context, Lock);
    RegisterProcedure("QVZT1 UNLOCK", Access::Context, Unlock);
    RegisterProcedure("QVZT1 GETPT", Access::Context, LockedRecords);
    RegisterProcedure("QVZT1 PTENTER", Access::Context, PatientEnter);
    RegisterProcedure("QVZT2 REMIND", Access::Context, Remind);
    RegisterProcedure("QVZT1 TERASE", Access::Context, Terase);
}

} // namespace sim::app
