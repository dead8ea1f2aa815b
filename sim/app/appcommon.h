#pragma once

// Shared routines of the clinic's remote procedures: arguments, dates, site switches.

#include "procedure.h"
#include "replywriter.h"
#include "store.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

namespace sim::app {

// Argument i (from 0) of a call as text; absent arguments and the broker's stand-in for an
// empty value (character 1) read as empty.
QString Arg(const Request& req, int i);
// A list argument as subscript -> value, subscripts without parentheses or quotes.
QMap<QString, QString> ListArg(const Request& req, int i);
// The values of a list argument in the order they were sent.
QStringList ListValues(const Request& req, int i);
// A list subscript as the procedures address it: "(1202)" and "\"1202\"" read as "1202".
QString NormalSubscript(const QString& subscript);
QString CleanValue(const QString& value);

// Dates the server writes: "MM/DD/YY".
QString DateText(const QDate& d);
// Reads a date sent by a workstation: M/D/YYYY or MM/DD/YY, optionally followed by "@" or a
// blank and a time. Invalid QDate when it is none.
QDate ReadDate(const QString& text);
// As ReadDate; raises a server-side error naming the field when the text is not a date.
QDate RequireDate(const QString& text, const QString& field);
QString Iso(const QDate& d);
QDate FromIso(const QString& text);
QDate FromIsoUtf8(QByteArrayView text);
// DateText's characters in a buffer of eight; false (nothing written) for an invalid date.
bool WriteDateText(const QDate& d, char* out);
// Axis position of a result on the INR chart: days since 1 January 1900.
int AxisPosition(const QDate& d);
QDate Today();

// A site switch from the settings table; `fallback` when unset.
QString SiteSetting(Store& store, const QString& key, const QString& fallback);

// Raises a server-side error with this text.
[[noreturn]] void Fail(const QString& text);

// The first ";" part of a clinic identifier, as statistics and records keep it.
QString ClinicKey(const QString& clinicId);

// The 21-piece profile header of a record as stored (the pieces a header update sent).
QStringList HeaderPieces(const QString& header);
bool PatientExists(Store& store, const QString& dfn);
bool RecordExists(Store& store, const QString& dfn);
// Creates the anticoagulation record when it does not exist yet.
void EnsureRecord(Store& store, const QString& dfn);
QString PatientName(Store& store, const QString& dfn);
// The caller's signed-on user.
QString Duz(const CallEnv& env);

// Registration of each area's procedures.
void RegisterPatientProcedures();
void RegisterRecordProcedures();
void RegisterFlowsheetProcedures();
void RegisterStatisticsProcedures();
void RegisterNoteProcedures();
void RegisterSiteProcedures();

// Folder of the letter templates shipped with the server, ending in "/".
QString ReportFolder(Store& store);

// The appointment match text of a patient for a clinic today; empty when none.
QString AppointmentMatch(Store& store, const QString& dfn, const QString& clinicId);

} // namespace sim::app
