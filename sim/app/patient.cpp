// Patient selection, demographics, laboratory results, encounters, orders and consults.

#include "appcommon.h"

#include "dates.h"
#include "exceptions.h"
#include "pieces.h"
#include "users.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>

namespace sim::app {
namespace {

// Answers a workstation's questions about a patient and files encounters, orders and consult
// completions. Each handler stands alone: it reads its arguments by position, queries the store
// and returns caret-joined lines whose piece order is the contract with the caller. Bad input is
// met in three ways, depending on the handler: a failed call, a reply starting with "0", or an
// empty reply. The Print function at the end writes orders out as JSON.
QString ProperName(const QString& name) {
    // "FAMILY,GIVEN" -> "GIVEN FAMILY"
    QString family = GetPiece(name, ',', 1).trimmed();
    // Takes everything after the first comma, so a second comma stays in the given part. A name
    // without a comma is returned unchanged apart from trimming.
    QString given = name.section(',', 1).trimmed();
    return given.isEmpty() ? family : given + " " + family;
}

// Without a patient number it uses the one the user last selected. The reply is "0" when there is
// none or the patient is unknown, otherwise a single line of ten pieces.
QStringList Patient(CallEnv& env, const Request& req) {
    QString dfn = Arg(req, 0).trimmed();
    if (dfn.isEmpty()) dfn = users::SelectedPatient(env.store, Duz(env));
    if (dfn.isEmpty() || !PatientExists(env.store, dfn)) return {"0"};
    QSqlQuery q = env.store.Exec("SELECT name, sex, dob, ssn, clinic_id FROM patients "
                                 "WHERE dfn = ?",
                                 {dfn});
    // The row is there, because PatientExists has just confirmed this number.
    q.next();
    // The clinic that follows the patient: the record's, once it names one.
    QString clinicId = q.value(4).toString();
    // The record holds only the part of a clinic id before the first semicolon. Adding ";" before
    // searching makes ids without one work too: "5;ABC" and "5" both yield "5". With no match, the
    // clinic from the patient row stays.
    QVariant followed = env.store.Scalar(
        "SELECT c.id FROM records r JOIN clinics c ON substr(c.id, 1, instr(c.id || ';', ';') - 1) "
        "= r.clinic WHERE r.dfn = ? AND r.clinic <> ''",
        {dfn});
    if (followed.isValid()) clinicId = followed.toString();
    QString idle = SiteSetting(env.store, "signon.timeout", "900");
    QDate dob = FromIso(q.value(2).toString());
    // An unreadable birth date gives an empty age, so the pieces after it keep their places.
    QString age = dob.isValid() ? QString::number(dob.daysTo(Today()) / 365) : QString();
    // Built only after the clinic is settled, since both the clinic piece and the appointment
    // match at the end use it. The current date and time form one piece, joined by "@".
    QStringList pieces = {dfn,
                          q.value(0).toString(),
                          q.value(1).toString(),
                          DateText(dob),
                          age,
                          q.value(3).toString(),
                          DateText(Today()) + "@" + Dates::Now().toString("HH:mm"),
                          clinicId,
                          idle,
                          AppointmentMatch(env.store, dfn, clinicId)};
    return {pieces.join('^')};
}

// Answers "99" when the package is switched off, before the patient is even looked at; then "0"
// when the patient already has a record and "1" when one is still to be made. An unknown patient
// fails the call.
QStringList PatientCheck(CallEnv& env, const Request& req) {
    if (SiteSetting(env.store, "package.configured", "1") == "0") return {"99"};
    QString dfn = Arg(req, 0).trimmed();
    if (!PatientExists(env.store, dfn)) Fail("Unknown patient: " + dfn);
    return {RecordExists(env.store, dfn) ? "0" : "1"};
}

QStringList HasKey(CallEnv& env, const Request& req) {
    return {users::HasKey(env.store, Duz(env), Arg(req, 0).trimmed()) ? "1" : "0"};
}

// Returns the signed-on user's number, name with the given part first, and initials.
QStringList Provider(CallEnv& env, const Request&) {
    QString duz = Duz(env);
    return {duz + "^" + ProperName(users::Name(env.store, duz)) + "^" +
            users::Initials(env.store, duz)};
}

// Hematocrit and hemoglobin compete for the one line returned, and the most recent wins; the test
// name in the third piece tells the caller which it is. Results taken at the same time are decided
// by the higher id.
QStringList Hematocrit(CallEnv& env, const Request& req) {
    QSqlQuery q = env.store.Exec("SELECT value, taken, test_name FROM labs WHERE dfn = ? AND "
                                 "test IN ('HCT', 'HGB') ORDER BY taken DESC, id DESC LIMIT 1",
                                 {Arg(req, 0)});
    if (!q.next()) return {};
    return {q.value(0).toString() + "^" + DateText(FromIso(q.value(1).toString())) + "^" +
            q.value(2).toString()};
}

// Newest first, with the pieces value, test name, date and axis position. OutsideInrs uses another
// order, both of lines and of pieces, so the two replies cannot be read by the same code.
QStringList LabInrs(CallEnv& env, const Request& req) {
    QStringList out;
    QSqlQuery q = env.store.Exec("SELECT value, taken, test_name FROM labs WHERE dfn = ? AND "
                                 "test = 'INR' ORDER BY taken DESC, id DESC",
                                 {Arg(req, 0)});
    while (q.next()) {
        QDate d = FromIso(q.value(1).toString());
        out << q.value(0).toString() + "^" + q.value(2).toString() + "^" + DateText(d) + "^" +
                   QString::number(AxisPosition(d));
    }
    return out;
}

QStringList Address(CallEnv& env, const Request& req) {
    QSqlQuery q = env.store.Exec("SELECT street1, street2, street3, city, state, zip, "
                                 "bad_address, address_type FROM patients WHERE dfn = ?",
                                 {Arg(req, 0)});
    // An unknown patient gives a reply with no lines, whereas a known one with no address gives a
    // line of empty pieces.
    if (!q.next()) return {};
    QStringList pieces;
    // The 8 must match the number of columns selected above.
    for (int i = 0; i < 8; ++i)
        pieces << q.value(i).toString();
    return {pieces.join('^')};
}

QStringList Phones(CallEnv& env, const Request& req) {
    QSqlQuery q =
        env.store.Exec("SELECT home_phone, work_phone FROM patients WHERE dfn = ?", {Arg(req, 0)});
    if (!q.next()) return {};
    return {q.value(0).toString() + "^" + q.value(1).toString()};
}

// The outside INRs named in the query ("^" then "^" value "^" date for each), oldest first so
// that the last line is the newest.
QStringList OutsideInrs(CallEnv&, const Request& req) {
    QStringList parts = Arg(req, 0).split('^');
    struct Point {
        QDate date;
        QString value;
        int order;
    };
    QList<Point> points;
    // The two leading carets leave two empty parts, so pairs start at index 2: "^^2.5^DATE" splits
    // into "", "", "2.5" and DATE. A value at the end without a date is ignored.
    for (int i = 2; i + 1 < parts.size(); i += 2) {
        QString value = parts.at(i).trimmed();
        QDate d = ReadDate(parts.at(i + 1));
        // A pair with no value or an unreadable date is skipped, and the rest are still returned.
        if (value.isEmpty() || !d.isValid()) continue;
        // The same value on the same date is kept once. Values are compared as text, so "2.5" and
        // "2.50" count as two points.
        bool seen = std::any_of(points.begin(), points.end(),
                                [&](const Point& p) { return p.date == d && p.value == value; });
        if (!seen) points.append({d, value, int(points.size())});
    }
    // A stable sort keeps points of the same date in the order they were named, so the last one
    // named for the newest date ends the list.
    std::stable_sort(points.begin(), points.end(),
                     [](const Point& a, const Point& b) { return a.date < b.date; });
    QStringList out;
    for (const Point& p : points)
        out << p.value + "^" + QString::number(AxisPosition(p.date)) + "^" + DateText(p.date);
    return out;
}

QStringList ApptMatch(CallEnv& env, const Request& req) {
    return {AppointmentMatch(env.store, Arg(req, 0), Arg(req, 1))};
}

// Each stored line break starts a new reply line. An unknown patient gets the same fixed sentence
// as one with no text on file.
QStringList ServiceSummary(CallEnv& env, const Request& req) {
    QString text =
        env.store.Scalar("SELECT sc_summary FROM patients WHERE dfn = ?", {Arg(req, 0)}).toString();
    return text.isEmpty() ? QStringList{"No service connection information on file."}
                          : text.split('\n');
}

QStringList ServiceQuestions(CallEnv& env, const Request& req) {
    QString text =
        env.store.Scalar("SELECT sc_questions FROM patients WHERE dfn = ?", {Arg(req, 0)})
            .toString();
    // With nothing on file the caller still gets eight "0^0" pairs, so it can split the reply as
    // usual.
    return {text.isEmpty() ? "0^0;0^0;0^0;0^0;0^0;0^0;0^0;0^0" : text};
}

// Apart from the patient, the arguments are stored as received. Each call adds a row, so sending
// the same encounter twice records it twice.
QStringList EncounterSet(CallEnv& env, const Request& req) {
    QString dfn = Arg(req, 0);
    if (!PatientExists(env.store, dfn)) Fail("Unknown patient: " + dfn);
    env.store.Exec("INSERT INTO encounters(dfn, provider, location, appt, kind, indication, "
                   "primary_indication, filed_by, filed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {dfn, Arg(req, 1), Arg(req, 2), Arg(req, 3), Arg(req, 4), Arg(req, 5),
                    Arg(req, 6), Duz(env), Dates::Now().toString(Qt::ISODate)});
    return {"1"};
}

// Refusals come back as "0^" and a reason, not as a failed call, and the order row is written only
// after all the checks pass. The provider is the one ordering; the signed-on user is stored
// separately as the one who placed it.
QStringList Order(CallEnv& env, const Request& req) {
    QString dfn = Arg(req, 0), provider = Arg(req, 1), item = Arg(req, 3).trimmed();
    if (!PatientExists(env.store, dfn)) return {"0^Unknown patient"};
    // A blank item or "0" is refused without asking the database; anything else must be listed in
    // order_items.
    if (item.isEmpty() || item == "0" ||
        !env.store.Scalar("SELECT 1 FROM order_items WHERE item = ?", {item}).isValid())
        return {"0^Order item " + item + " is not orderable"};
    if (users::Name(env.store, provider).isEmpty()) return {"0^Unknown ordering provider"};
    // Either key is enough, and it is the named provider who must hold it, not the user placing
    // the order.
    if (!users::HasKey(env.store, provider, "PROVIDER") &&
        !users::HasKey(env.store, provider, "QVES"))
        return {"0^" + users::Name(env.store, provider) + " may not sign orders"};
    QString draw = Arg(req, 4);
    // The date only has to be readable. The text is stored as it was sent, not converted.
    if (!ReadDate(draw).isValid()) return {"0^Invalid draw date: " + draw};
    env.store.Exec(
        "INSERT INTO orders(dfn, provider, location, item, draw, placed_by, placed_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {dfn, provider, Arg(req, 2), item, draw, Duz(env), Dates::Now().toString(Qt::ISODate)});
    QString id = env.store.Scalar("SELECT last_insert_rowid()").toString();
    return {"1^Order " + id + " placed"};
}

// Lists pending consults only, oldest request first. A blank service lists them all, and otherwise
// the name must match in full, ignoring case.
QStringList Consults(CallEnv& env, const Request& req) {
    QString service = Arg(req, 1).trimmed();
    QStringList out;
    QSqlQuery q = env.store.Exec("SELECT requested, id, service, text FROM consults WHERE dfn = ? "
                                 "AND status = 'PENDING' AND (? = '' OR upper(service) = upper(?)) "
                                 "ORDER BY requested, id",
                                 {Arg(req, 0), service, service});
    // The service is bound twice above because the condition has two placeholders for it. The id
    // in the second piece is what CompleteConsult expects.
    while (q.next())
        out << DateText(FromIso(q.value(0).toString())) + "^" + q.value(1).toString() + "^" +
                   q.value(2).toString() + "^" + q.value(3).toString();
    return out;
}

QStringList CompleteConsult(CallEnv& env, const Request& req) {
    QString id = Arg(req, 0), note = Arg(req, 1);
    // Only a pending consult can be completed, so a second attempt answers "0" and leaves the
    // first note and name in place.
    if (!env.store.Scalar("SELECT 1 FROM consults WHERE id = ? AND status = 'PENDING'", {id})
             .isValid())
        return {"0"};
    // The note is optional, but one that is given must exist.
    if (!note.isEmpty() && !env.store.Scalar("SELECT 1 FROM notes WHERE ien = ?", {note}).isValid())
        return {"0"};
    // Without a third argument the signed-on user is recorded as the one who completed it.
    env.store.Exec("UPDATE consults SET status = 'COMPLETE', note = ?, completed_by = ? "
                   "WHERE id = ?",
                   {note, Arg(req, 2).isEmpty() ? Duz(env) : Arg(req, 2), id});
    return {"1"};
}

} // namespace

void PrintOrders(Store& store, const QString& dfn, QTextStream& out) {
    QSqlQuery q = store.Exec("SELECT id, provider, location, item, draw, placed_by, placed_at "
                             "FROM orders WHERE dfn = ? ORDER BY id",
                             {dfn});
    // Must list the selected columns in the same order, as the loop below pairs them by index.
    const QStringList names{"id", "provider", "location", "item", "draw", "placed_by", "placed_at"};
    while (q.next()) {
        QJsonObject order;
        for (int i = 0; i < names.size(); ++i)
            order[names[i]] = q.value(i).toString();
        // One order per line, in the order they were placed. Every value is written as a JSON
        // string, numbers included.
        out << QJsonDocument(order).toJson(QJsonDocument::Compact) << '\n';
    }
}

// Ties the handlers, which are private to this file, to the names callers use. A handler left out
// here could not be called.
void RegisterPatientProcedures() {
    RegisterProcedure("QVZT PATIENT", Access::Context, Patient);
    RegisterProcedure("QVZT1 PTCHECK", Access::Context, PatientCheck);
    RegisterProcedure("QVWU HASKEY", Access::Context, HasKey);
    RegisterProcedure("QVZT PROVIDER", Access::Context, Provider);
    RegisterProcedure("QVZT HCT", Access::Context, Hematocrit);
    RegisterProcedure("QVZT INR", Access::Context, LabInrs);
    RegisterProcedure("QVZT3 PTADR", Access::Context, Address);
    RegisterProcedure("QVZT3 PTFONE", Access::Context, Phones);
    RegisterProcedure("QVZT1 OUTINR", Access::Context, OutsideInrs);
    RegisterProcedure("QVZT APPTMTCH", Access::Context, ApptMatch);
    RegisterProcedure("QVWRDV SCDIS", Access::Context, ServiceSummary);
    RegisterProcedure("QVWRDV SCSEL", Access::Context, ServiceQuestions);
    RegisterProcedure("QVZTX RDVSET", Access::Context, EncounterSet);
    RegisterProcedure("QVZT ORDER", Access::Context, Order);
    RegisterProcedure("QVZTX CONSULT", Access::Context, Consults);
    RegisterProcedure("QVZT CONCOMP", Access::Context, CompleteConsult);
}

} // namespace sim::app

namespace sim {
// Passes the call on from the outer namespace; without the app:: prefix it would call itself.
void PrintOrders(Store& store, const QString& dfn, QTextStream& out) {
    app::PrintOrders(store, dfn, out);
}
} // namespace sim
