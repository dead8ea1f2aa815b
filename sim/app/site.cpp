// Site parameters: clinics, their three parameter lines and the indications for care.

#include "appcommon.h"

#include "pieces.h"

namespace sim::app {
namespace {

// The first line carries the count, as in "2^clinics", followed by one name^id row per clinic. A
// lone "0" stands for both a site set to unconfigured and an empty table.
QStringList Clinics(CallEnv& env, const Request&) {
    if (SiteSetting(env.store, "clinics.configured", "1") == "0") return {"0"};
    QStringList rows;
    QSqlQuery q = env.store.Exec("SELECT name, id FROM clinics ORDER BY seq, name");
    while (q.next())
        rows << q.value(0).toString() + "^" + q.value(1).toString();
    if (rows.isEmpty()) return {"0"};
    return QStringList{QString::number(rows.size()) + "^clinics"} + rows;
}

QStringList SiteParameters(CallEnv& env, const Request& req) {
    const QString id = Arg(req, 0).trimmed();
    // Matches the full id, or the part before its first semicolon against ClinicKey. The added ';'
    // lets ids without one work: "7;A" and "7" both give "7". Ordering by the comparison puts an
    // exact match ahead of a partial one before LIMIT 1 cuts the rest.
    QSqlQuery q = env.store.Exec("SELECT line1, line2, line3 FROM clinics WHERE id = ? OR "
                                 "(? <> '' AND substr(id, 1, instr(id || ';', ';') - 1) = ?) "
                                 "ORDER BY id = ? DESC LIMIT 1",
                                 {id, ClinicKey(id), ClinicKey(id), id});
    if (id.isEmpty() || !q.next()) return {"0"};
    QStringList line3 = q.value(2).toString().split('^');
    // Index 7 is used below, so a short line is padded to ten pieces first. A folder stored in the
    // line wins over ReportFolder.
    while (line3.size() < 10)
        line3 << QString();
    // The report folder is where this server's letter templates are.
    if (line3[7].isEmpty()) line3[7] = ReportFolder(env.store);
    return {q.value(0).toString(), q.value(1).toString(), line3.join('^')};
}

QStringList Indications(CallEnv& env, const Request&) {
    QStringList out;
    QSqlQuery q = env.store.Exec("SELECT text, code FROM indications ORDER BY seq");
    while (q.next())
        out << q.value(0).toString() + "^" + q.value(1).toString();
    return out.isEmpty() ? QStringList{"0"} : out;
}

} // namespace

void RegisterSiteProcedures() {
    RegisterProcedure("QVZTSET GETCLINS", Access::Context, Clinics);
    RegisterProcedure("QVZTSET GET", Access::Context, SiteParameters);
    RegisterProcedure("QVZTSET INDICS", Access::Context, Indications);
}

} // namespace sim::app
