// Statistics computed from the stored flowsheets and records.

#include "appcommon.h"

#include "exceptions.h"
#include "pieces.h"

#include <QMap>
#include <cmath>

namespace sim::app {
namespace {

// An INR text as a number: ">" and "<" signs dropped; false when it is no number.
bool InrValue(const QString& text, double& v) {
    // Signs are dropped only at the front, in any number and including "=", so ">=4.5" counts as
    // 4.5. The second trim handles a blank after the sign, as in "> 8".
    QString t = text.trimmed();
    while (!t.isEmpty() && (t[0] == '>' || t[0] == '<' || t[0] == '='))
        t.remove(0, 1);
    return TryStrToFloat(t.trimmed(), v);
}

// A goal such as "2.0-3.0" includes both ends, and the 1e-9 margin keeps rounding in the parsed
// numbers from pushing a value on the limit outside. An INR or goal that can't be read counts as
// not in goal, not as an error.
bool InGoal(const QString& inr, const QString& goal) {
    double v = 0, lo = 0, hi = 0;
    if (!InrValue(inr, v)) return false;
    if (!TryStrToFloat(GetPiece(goal, '-', 1).trimmed(), lo) ||
        !TryStrToFloat(GetPiece(goal, '-', 2).trimmed(), hi))
        return false;
    return v >= lo - 1e-9 && v <= hi + 1e-9;
}

// The whole must not be 0, so callers test their total first. Halves round up: 1 of 8 is 12.5 and
// gives "13".
QString Percent(int part, int whole) {
    return QString::number(int(std::lround(100.0 * part / whole)));
}

// Empty text, fractions and negative numbers fail the call. 0 is accepted and makes the period
// start today.
int Days(const QString& text) {
    bool ok = false;
    int days = text.trimmed().toInt(&ok);
    if (!ok || days < 0) Fail("Invalid number of days: '" + text + "'");
    return days;
}

// The goal is header piece 2. For a patient without a record the QVariant is invalid and its text
// empty.
QString RecordGoal(Store& store, const QString& dfn) {
    return GetPiece(store.Scalar("SELECT header FROM records WHERE dfn = ?", {dfn}).toString(), '^',
                    2);
}

// Answers "percent^count" over the saved entries: 3 of 5 in goal gives "60^5", and no usable entry
// gives "0^0".
QStringList PercentInGoal(CallEnv& env, const Request& req) {
    const QString dfn = Arg(req, 0).trimmed();
    const bool stableOnly = Arg(req, 1).trimmed() == "1";
    const QString recordGoal = RecordGoal(env.store, dfn);
    QSqlQuery q = env.store.Exec("SELECT inr, goal, complex FROM entries WHERE dfn = ? AND "
                                 "deleted = 0 AND state = 'SAVE' AND inr <> ''",
                                 {dfn});
    int total = 0, inGoal = 0;
    while (q.next()) {
        double v = 0;
        // Skipped before the total is raised, so an INR text that is no number does not lower the
        // percentage.
        if (!InrValue(q.value(0).toString(), v)) continue;
        // toInt gives 0 for empty text, so an entry without a complexity value counts as stable.
        if (stableOnly && q.value(2).toInt() != 0) continue;
        // The goal stored with the entry wins, so a later change of the record's goal affects only
        // entries that have none of their own.
        QString goal = q.value(1).toString().isEmpty() ? recordGoal : q.value(1).toString();
        ++total;
        if (InGoal(q.value(0).toString(), goal)) ++inGoal;
    }
    return {(total ? Percent(inGoal, total) : "0") + "^" + QString::number(total)};
}

// Visits the patient came to (drawn on the scheduled day, a day off or later) against all
// visits with an attendance class; a missed appointment (class 3) is a no-show.
QStringList ShowRate(CallEnv& env, const Request& req) {
    QSqlQuery q = env.store.Exec("SELECT visit_kind FROM entries WHERE dfn = ? AND deleted = 0 "
                                 "AND state = 'SAVE' AND visit_kind IN ('0', '1', '2', '3')",
                                 {Arg(req, 0).trimmed()});
    // Classes 0, 1, 2 and 3, one visit each, give 3 shown of 4 and the reply "75^4".
    int visits = 0, shown = 0;
    while (q.next()) {
        ++visits;
        if (q.value(0).toString() != "3") ++shown;
    }
    // Keeps Percent from dividing by 0. The percentage is left empty here, where PercentInGoal
    // sends "0".
    if (visits == 0) return {"^0"};
    return {Percent(shown, visits) + "^" + QString::number(visits)};
}

QString PatientLabel(const QString& name, const QString& ssn) {
    return name + " (" + ssn.right(4) + ")";
}

// The first line is the percentage, followed by one line for each patient not at goal, in name
// order.
QStringList ClinicInGoal(CallEnv& env, const Request& req) {
    const int days = Days(Arg(req, 0));
    const QString clinic = ClinicKey(Arg(req, 1));
    const QString since = Iso(Today().addDays(-days));
    // The last entry of each patient of the clinic within the period.
    QSqlQuery q = env.store.Exec(
        "SELECT p.name, p.ssn, e.inr, e.goal, r.header, e.entry_date FROM entries e "
        "JOIN records r ON r.dfn = e.dfn JOIN patients p ON p.dfn = e.dfn "
        "WHERE r.clinic = ? AND e.deleted = 0 AND e.state = 'SAVE' AND e.entry_date >= ? "
        "AND e.id = (SELECT e2.id FROM entries e2 WHERE e2.dfn = e.dfn AND e2.deleted = 0 "
        "AND e2.state = 'SAVE' ORDER BY e2.entry_date DESC, e2.id DESC LIMIT 1) "
        "ORDER BY p.name",
        {clinic, since});
    int total = 0, inGoal = 0;
    QStringList notAtGoal;
    while (q.next()) {
        // Raised before the INR is looked at, so unlike in PercentInGoal a blank or unreadable INR
        // counts against the percentage and the patient is listed.
        ++total;
        QString inr = q.value(2).toString();
        QString goal = q.value(3).toString();
        if (goal.isEmpty()) goal = GetPiece(q.value(4).toString(), '^', 2);
        if (InGoal(inr, goal)) {
            ++inGoal;
            continue;
        }
        QString label = PatientLabel(q.value(0).toString(), q.value(1).toString());
        QString when = DateText(FromIso(q.value(5).toString()));
        notAtGoal << (inr.trimmed().isEmpty()
                          ? label + "  no INR at last visit " + when
                          : label + "  INR " + inr + " (goal " + goal + ") " + when);
    }
    // With no patients the reply is one empty line, the case for which JoinLines adds a line
    // ending.
    QStringList out = {total ? Percent(inGoal, total) : QString()};
    out << notAtGoal;
    return out;
}

bool Inactive(const QString& header) {
    return GetPiece(header, '^', 10).trimmed() == "2";
}

QStringList ClinicLoad(CallEnv& env, const Request& req) {
    const QString clinic = ClinicKey(Arg(req, 0));
    // The window includes today and excludes the day 45 days ahead, so it spans 45 days.
    const QDate from = Today(), to = Today().addDays(45);
    // QMap iterates in key order, which puts the output in date order without a sort. A new key
    // starts at 0, and days without a return date get no line.
    QMap<QDate, int> load;
    QSqlQuery q = env.store.Exec("SELECT header FROM records WHERE clinic = ?", {clinic});
    while (q.next()) {
        const QString header = q.value(0).toString();
        if (Inactive(header)) continue;
        QDate d = ReadDate(GetPiece(header, '^', 4));
        if (d.isValid() && d >= from && d < to) ++load[d];
    }
    QStringList out;
    for (auto it = load.cbegin(); it != load.cend(); ++it)
        out << DateText(it.key()) + "   " + QString::number(it.value());
    return out;
}

// Lists the clinic's active patients without recent entries. Unlike in ClinicInGoal, an entry in
// any state counts as activity unless it is deleted.
QStringList LostToFollowUp(CallEnv& env, const Request& req) {
    const int days = Days(Arg(req, 0));
    const QString clinic = ClinicKey(Arg(req, 1));
    const QDate cutoff = Today().addDays(-days);
    QSqlQuery q = env.store.Exec(
        "SELECT p.name, p.ssn, r.header, (SELECT max(e.entry_date) FROM entries e "
        "WHERE e.dfn = r.dfn AND e.deleted = 0) FROM records r JOIN patients p ON p.dfn = r.dfn "
        "WHERE r.clinic = ? ORDER BY p.name",
        {clinic});
    QStringList out;
    while (q.next()) {
        if (Inactive(q.value(2).toString())) continue;
        // max() over no rows is NULL, which gives empty text and no valid date, so such a patient
        // is reported as having no activity.
        QDate last = FromIso(q.value(3).toString());
        // An entry dated on the cutoff day still counts as recent: with 30 days, one made exactly
        // 30 days ago keeps the patient off the list.
        if (last.isValid() && last >= cutoff) continue;
        QString label = PatientLabel(q.value(0).toString(), q.value(1).toString());
        out << (last.isValid() ? label + "  last activity " + DateText(last)
                               : label + "  no flowsheet activity");
    }
    return out;
}

} // namespace

void RegisterStatisticsProcedures() {
    RegisterProcedure("QVZT1 PCGOAL", Access::Context, PercentInGoal);
    RegisterProcedure("QVZT2 SHOWRATE", Access::Context, ShowRate);
    RegisterProcedure("QVZT2 ALLGOAL", Access::Context, ClinicInGoal);
    RegisterProcedure("QVZT2 PTAPPT", Access::Context, ClinicLoad);
    RegisterProcedure("QVZT2 NOACT", Access::Context, LostToFollowUp);
}

} // namespace sim::app
