/*
 * Cuts caret-separated server lines into the structures behind the patient header, address and
 * phone captions, and feeds INR lines to the chart table. Laboratory and outside results have
 * different piece orders but are both plotted from the last line back. The last INR taken from the
 * laboratory lines is what LoadOutsideInrs compares against, so the laboratory results have to be
 * loaded first.
 */
#include "patientrecord.h"

#include "dates.h"
#include "exceptions.h"
#include "inrchart.h"
#include "pieces.h"

namespace {

QString Piece(const QString& line, int n) {
    return GetPiece(line, '^', n);
}

QString FormatSsn(const QString& ssn) {
    QString out = ssn;
    // The later hyphen goes in first, so that it does not shift the earlier place: "000112222"
    // becomes "00011-2222", then "000-11-2222". Shorter texts get only the hyphens they reach.
    if (out.size() >= 5) out.insert(5, '-');
    if (out.size() >= 3) out.insert(3, '-');
    return out;
}

} // namespace

PatientInfo ParsePatient(const QString& line) {
    PatientInfo p;
    p.PatientDFN = Piece(line, 1);
    p.PatientName = Piece(line, 2);
    p.NameCaption = p.PatientName + " ";
    p.PatientSex = Piece(line, 3);
    p.SSN = FormatSsn(Piece(line, 6));
    p.ServerToday = Piece(line, 7).left(8);
    p.ClinicId = Piece(line, 8);
    p.IdleSeconds = StrToIntDef(Piece(line, 9), 300);
    p.ApptMatch = Piece(line, 10);
    return p;
}

QString SalutationName(const QString& sex, const QString& patientName) {
    QString title;
    if (sex == QLatin1String("M"))
        title = QStringLiteral("Mr. ");
    else if (sex == QLatin1String("F"))
        title = QStringLiteral("Ms. ");
    // "FAMILY,GIVEN" with sex "F" gives "Ms. GIVEN FAMILY"; any sex other than "M" or "F" leaves
    // the title out.
    return title + GetPiece(patientName, ',', 2) + " " + GetPiece(patientName, ',', 1);
}

HctInfo ParseHct(const QString& line) {
    HctInfo h;
    h.Value = Piece(line, 1);
    h.Date = Piece(line, 2);
    h.TestName = Piece(line, 3);
    const QString upper = h.TestName.toUpper();
    h.HgbShown =
        upper.contains(QLatin1String("HGB")) || upper.contains(QLatin1String("HEMOGLOBIN"));
    h.Caption = h.HgbShown ? QStringLiteral("Last Hgb") : QStringLiteral("Last HCT");
    return h;
}

LastInr LoadLabInrs(const QStringList& lines, InrChartTable& chart) {
    chart.Reserve(lines.size());
    PlotLabInrLines(lines, 0, lines.size(), chart);
    // Taken from the first line even if its value is not numeric and gave no point.
    return NewestLabInr(lines);
}

void PlotLabInrLines(const QStringList& lines, qsizetype first, qsizetype end,
                     InrChartTable& chart) {
    for (qsizetype i = end - 1; i >= first; --i) {
        const auto piece = FirstPieces<4>(lines[i], u'^');
        // These pieces count from 0: value, axis position and date are the line's pieces 1, 4 and
        // 3.
        chart.AddINRPoint(lines[i], piece[0], piece[3], piece[2], false);
    }
}

qsizetype FirstUnreadableLabInr(const QStringList& lines) {
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const auto piece = FirstPieces<4>(lines[i], u'^');
        double value = 999, axis = 0;
        if (!TryStrToFloat(InrValueView(piece[0]), value)) value = 999;
        // Mirrors the test in InrChartTable::Add for laboratory values and must change with it;
        // otherwise this would report lines at which plotting does not throw, or miss some.
        if (value == 999 || value < 0) continue;
        if (!TryStrToFloat(piece[3], axis)) return i;
    }
    return -1;
}

LastInr NewestLabInr(const QStringList& lines) {
    // The newest result comes first.
    LastInr last;
    if (!lines.isEmpty()) {
        const TPieces newest(lines.first(), '^');
        last.Value = newest.Piece(1);
        last.Date = newest.Piece(3);
    }
    return last;
}

QDate ReadResultDate(const QString& text) {
    QDateTime dt;
    if (!Dates::ReadDateTime(text, dt)) throw EConvertError("'" + text + "' is not a valid date");
    // Dropping the time makes comparisons go by calendar day.
    return dt.date();
}

bool LoadOutsideInrs(const QStringList& lines, InrChartTable& chart, LastInr& last) {
    chart.Reserve(lines.size());
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const TPieces piece(lines[i], '^');
        // Here the axis position is piece 2 and the date piece 3, unlike in the laboratory lines.
        chart.AddINRPoint(lines[i], piece.View(1), piece.View(2), piece.View(3), true);
    }
    if (lines.isEmpty()) return false;
    const QString& newest = lines.last();
    const QString value = Piece(newest, 1);
    if (value.isEmpty()) return false;
    const QString date = Piece(newest, 3);
    // If this throws, the points are already in the chart while `last` is still unchanged.
    const QDate outsideDate = ReadResultDate(date);
    // The same day keeps the laboratory value. An empty date is tested first, so it is never
    // parsed.
    if (!last.Date.isEmpty() && outsideDate <= ReadResultDate(last.Date)) return false;
    last.Value = value;
    last.Date = date;
    return true;
}

AddressInfo ParseAddress(const QString& line) {
    AddressInfo a;
    a.Sadr1 = Piece(line, 1) + " ";
    a.Sadr2 = Piece(line, 2) + " ";
    a.Sadr3 = Piece(line, 3) + " ";
    const QString city = Piece(line, 4), state = Piece(line, 5), zip = Piece(line, 6);
    if (!city.isEmpty() || !state.isEmpty() || !zip.isEmpty())
        a.CSZ = city + ",  " + state + "  " + zip + " ";
    if (a.Sadr2 == QLatin1String(" ")) {
        a.Sadr2 = a.Sadr3;
        a.Sadr3.clear();
    }
    if (a.Sadr2 == QLatin1String(" ")) {
        a.Sadr2 = a.CSZ;
        a.CSZ.clear();
    }
    a.BadAddress = Piece(line, 7) == QLatin1String("1");
    a.Temporary = Piece(line, 8) == QLatin1String(".121");
    a.Caption = a.Temporary ? QStringLiteral("TEMPORARY address:")
                            : QStringLiteral("Official Contact Information");
    return a;
}

PhoneInfo ParsePhones(const QString& line) {
    return {"Home Phone: " + Piece(line, 1) + " ", "Work Phone: " + Piece(line, 2) + " "};
}

QString NewPatientPhoneLine(const PhoneInfo& phones) {
    auto trimRight = [](QString s) {
        while (!s.isEmpty() && s.back() == QChar(' '))
            s.chop(1);
        return s;
    };
    return trimRight(phones.Home) + ";  " + trimRight(phones.Work);
}

QStringList PiecesUntilEmpty(const QString& line, int first) {
    const QStringList pieces = line.split('^');
    QStringList out;
    // `first` counts from 1, the list from 0. "1^a^b^^c" with first = 2 gives "a" and "b"; "c" is
    // lost behind the empty piece.
    for (qsizetype n = first - 1; n >= 0 && n < pieces.size() && !pieces[n].isEmpty(); ++n)
        out << pieces[n];
    return out;
}
