#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class InrChartTable;

// "QVZT PATIENT": the patient line.
struct PatientInfo {
    QString PatientDFN;  // "0" or empty when no patient is selected
    QString PatientName; // family name "," given names
    QString NameCaption; // the header's name text: the name and one blank
    QString PatientSex;
    QString SSN;         // as the header shows it, "000-00-0000"
    QString ServerToday; // the first 8 characters of the server's date
    QString ClinicId;
    int IdleSeconds = 300; // 300 when empty or not a number
    QString ApptMatch;

    bool PatientSelected() const { return !PatientDFN.isEmpty() && PatientDFN != "0"; }
};
PatientInfo ParsePatient(const QString& line);

// "Mr. " / "Ms. " by sex, then the given names and the family name.
QString SalutationName(const QString& sex, const QString& patientName);

// "QVZT HCT": value, date, test name.
struct HctInfo {
    QString Value;
    QString Date;
    QString TestName;
    bool HgbShown = false; // the result is a hemoglobin
    QString Caption = QStringLiteral("Last HCT"); // or "Last Hgb"
};
HctInfo ParseHct(const QString& line);

// The header's last INR.
struct LastInr {
    QString Value; // may carry ">" or "<"
    QString Date;
};

// "QVZT INR": laboratory results, newest first (raw value ^ not read ^ date ^ axis position).
// Processed last to first: each line becomes the last INR and a chart point (when numeric), so
// the newest stays in the header. Throws EConvertError for an axis position that is not a number.
LastInr LoadLabInrs(const QStringList& lines, InrChartTable& chart);
// Plots lines [first, end) as LoadLabInrs does, the last of them first: the lines plotted from
// the end back, a part at a time, give the points LoadLabInrs gives.
void PlotLabInrLines(const QStringList& lines, qsizetype first, qsizetype end,
                     InrChartTable& chart);
// What LoadLabInrs finds without plotting: the index of the line it throws at (the first, from
// the last back, whose value is plotted and whose axis position is not a number), -1 when it
// throws at none; and the last INR it returns then.
qsizetype FirstUnreadableLabInr(const QStringList& lines);
LastInr NewestLabInr(const QStringList& lines);

// "QVZT1 OUTINR": outside results (raw value ^ axis position ^ date), processed last to first
// into the chart; then the last line replaces `last` when its value is not empty and either the
// header has no date or the outside date is a later calendar day. Returns true when it replaced.
// Throws EConvertError for a date or axis position that does not read.
bool LoadOutsideInrs(const QStringList& lines, InrChartTable& chart, LastInr& last);

// "QVZT3 PTADR": the contact group's texts after the empty lines closed up.
struct AddressInfo {
    QString Sadr1, Sadr2, Sadr3, CSZ;
    bool BadAddress = false;
    bool Temporary = false; // address type ".121"
    QString Caption = QStringLiteral("Official Contact Information"); // or "TEMPORARY address:"
};
AddressInfo ParseAddress(const QString& line);

inline constexpr const char* kBadAddressText =
    "Patient has a 'Bad Address Indicator' flag.\r\nPlease confirm his/her contact information "
    "and\r\ncorrect it if necessary.";
inline constexpr const char* kBadAddressTitle = "Bad Address Indicator";

// "QVZT3 PTFONE": the two phone captions.
struct PhoneInfo {
    QString Home = QStringLiteral("Home Phone:"); // "Home Phone: " + phone + " " once read
    QString Work = QStringLiteral("Work Phone:");
};
PhoneInfo ParsePhones(const QString& line);

// A new patient's first special-instruction line: the two phone captions without their
// trailing blanks, joined by ";  ".
QString NewPatientPhoneLine(const PhoneInfo& phones);

// Result pieces 2, 3, ... of a line, stopping at the first empty one.
QStringList PiecesUntilEmpty(const QString& line, int first = 2);

// Reads a date, or a date with a time, as the server writes them; throws EConvertError.
QDate ReadResultDate(const QString& text);
