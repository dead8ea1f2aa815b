/*
 * Helpers that turn a request's parameters into plain text, move dates between the wire form and
 * the store's ISO form, and answer small questions about patients, records and appointments. Data
 * typically runs from Arg, ListArg or ListValues through ReadDate or RequireDate into queries, and
 * dates leave again through DateText. Nothing here keeps state; whatever lasts lives in the Store
 * passed in. Bad input is handled in two ways: the lenient readers return an empty string or an
 * invalid QDate, while RequireDate and EnsureRecord throw ServerError through Fail.
 */
#include "appcommon.h"

#include "dates.h"
#include "pieces.h"
#include "settings.h"
#include "users.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>

namespace sim::app {

// Only a value that is exactly character 1 becomes empty; text merely containing it passes
// unchanged.
QString CleanValue(const QString& value) {
    return value == QString(QChar(1)) ? QString() : value;
}

QString Arg(const Request& req, int i) {
    if (i < 0 || i >= req.params.size()) return {};
    const Param& p = req.params.at(i);
    if (p.kind == ParamKind::Empty || p.kind == ParamKind::List || p.kind == ParamKind::Global)
        return {};
    return CleanValue(p.value);
}

QString NormalSubscript(const QString& subscript) {
    QString s = subscript.trimmed();
    // Parentheses come off before quotes, so ("1202") loses both layers. The size test keeps a
    // lone quote, which both starts and ends with itself, from being cut.
    if (s.size() >= 2 && s.startsWith('(') && s.endsWith(')')) s = s.mid(1, s.size() - 2);
    if (s.size() >= 2 && s.startsWith('"') && s.endsWith('"')) s = s.mid(1, s.size() - 2);
    return s;
}

QMap<QString, QString> ListArg(const Request& req, int i) {
    QMap<QString, QString> out;
    if (i < 0 || i >= req.params.size()) return out;
    // Subscripts that normalise to the same key overwrite each other, so the last one sent wins.
    // The map sorts keys as text: "10" comes before "2".
    for (const auto& [sub, value] : req.params.at(i).list)
        out.insert(NormalSubscript(sub), CleanValue(value));
    return out;
}

QStringList ListValues(const Request& req, int i) {
    QStringList out;
    if (i < 0 || i >= req.params.size()) return out;
    for (const auto& entry : req.params.at(i).list)
        out << CleanValue(entry.second);
    return out;
}

QString DateText(const QDate& d) {
    // By hand: a format string is parsed again on every call, and long flowsheets call this
    // thousands of times.
    if (!d.isValid()) return {};
    // The second modulo keeps the year part in 0 to 99 for negative years too. 7 March 2025 gives
    // 3, 7, 25 and so "03/07/25"; the slashes are the fill characters left at positions 2 and 5.
    const int parts[3] = {d.month(), d.day(), ((d.year() % 100) + 100) % 100};
    QString text(8, QLatin1Char('/'));
    for (int i = 0; i < 3; ++i) {
        text[3 * i] = QLatin1Char(char('0' + parts[i] / 10));
        text[3 * i + 1] = QLatin1Char(char('0' + parts[i] % 10));
    }
    return text;
}

QDate ReadDate(const QString& text) {
    QString t = text.trimmed();
    int cut = t.indexOf('@');
    if (cut < 0) cut = t.indexOf(' ');
    if (cut >= 0) t = t.left(cut);
    QDate d;
    if (t.isEmpty() || !Dates::ReadShortDate(t, d)) return {};
    return d;
}

QDate RequireDate(const QString& text, const QString& field) {
    QDate d = ReadDate(text);
    if (!d.isValid()) Fail("Invalid " + field + ": '" + text + "'");
    return d;
}

QString Iso(const QDate& d) {
    return d.toString(Qt::ISODate);
}
QDate FromIso(const QString& text) {
    // The store's own "yyyy-MM-dd" read by hand; anything else through Qt.
    auto digits = [&](int from, int count, int& value) {
        value = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        return true;
    };
    int y = 0, m = 0, d = 0;
    // The length test runs first, so the fixed positions read after it exist. A well-formed but
    // impossible date such as 2025-02-30 gives an invalid QDate.
    if (text.size() == 10 && text[4] == '-' && text[7] == '-' && digits(0, 4, y) &&
        digits(5, 2, m) && digits(8, 2, d))
        return QDate(y, m, d);
    return QDate::fromString(text, Qt::ISODate);
}
int AxisPosition(const QDate& d) {
    return int(QDate(1900, 1, 1).daysTo(d));
}
QDate Today() {
    return Dates::Today();
}

QString SiteSetting(Store& store, const QString& key, const QString& fallback) {
    return settings::Get(store, key, fallback);
}

void Fail(const QString& text) {
    throw ServerError{text};
}

QString ClinicKey(const QString& clinicId) {
    return GetPiece(clinicId, ';', 1).trimmed();
}

QStringList HeaderPieces(const QString& header) {
    QStringList pieces = header.split('^');
    // Padding lets callers index pieces 0 to 20 even when the stored header is only a dfn, as
    // EnsureRecord writes it. Longer headers are kept whole.
    while (pieces.size() < 21)
        pieces << QString();
    return pieces;
}

bool PatientExists(Store& store, const QString& dfn) {
    return !dfn.isEmpty() && store.Scalar("SELECT 1 FROM patients WHERE dfn = ?", {dfn}).isValid();
}

bool RecordExists(Store& store, const QString& dfn) {
    return store.Scalar("SELECT 1 FROM records WHERE dfn = ?", {dfn}).isValid();
}

void EnsureRecord(Store& store, const QString& dfn) {
    if (!PatientExists(store, dfn)) Fail("Unknown patient: " + dfn);
    if (RecordExists(store, dfn)) return;
    QString clinic =
        ClinicKey(store.Scalar("SELECT clinic_id FROM patients WHERE dfn = ?", {dfn}).toString());
    store.Exec("INSERT INTO records(dfn, header, clinic, created) VALUES (?, ?, ?, ?)",
               {dfn, dfn, clinic, Iso(Today())});
}

QString PatientName(Store& store, const QString& dfn) {
    return store.Scalar("SELECT name FROM patients WHERE dfn = ?", {dfn}).toString();
}

QString Duz(const CallEnv& env) {
    return env.session.duz;
}

namespace {

// The installed templates when the program runs from its installed place, else the sources'.
QString DefaultReportFolder() {
    if (QCoreApplication::instance()) {
        // cleanPath drops a trailing slash, so one is added back before a file name is appended.
        const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                                  "/../" KAL_SIM_REPORT_INSTALLED) +
                                  '/';
        if (QFileInfo::exists(installed + "CVisit.rav")) return installed;
    }
    return QStringLiteral(KAL_SIM_REPORT_DIR);
}

} // namespace

QString ReportFolder(Store& store) {
    QString folder = SiteSetting(store, "reports.folder", DefaultReportFolder());
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

QString AppointmentMatch(Store& store, const QString& dfn, const QString& clinicId) {
    // The first ten characters of at are its ISO date, so this finds today's appointments and
    // takes the earliest. One at 10:30 on 7 March 2025 in location 32 gives "A;03/07/25@10:30;32".
    QSqlQuery q = store.Exec("SELECT at, location FROM appointments WHERE dfn = ? AND clinic = ? "
                             "AND substr(at, 1, 10) = ? ORDER BY at",
                             {dfn, ClinicKey(clinicId), Iso(Today())});
    if (!q.next()) return {};
    QDateTime at = QDateTime::fromString(q.value(0).toString(), Qt::ISODate);
    return "A;" + DateText(at.date()) + "@" + at.toString("HH:mm") + ";" + q.value(1).toString();
}

} // namespace sim::app
