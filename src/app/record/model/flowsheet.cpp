#include "flowsheet.h"

#include "dates.h"
#include "exceptions.h"
#include "patientrecord.h"
#include "pieces.h"

#include <algorithm>
#include <cmath>

namespace {

QString Piece(const QString& line, int n) {
    return GetPiece(line, '^', n);
}

QString NonEmptyPart(const QString& text, int n) {
    return GetPiece(text, '|', n);
}

// Whole months of 30.4375 days between a date (at midnight) and a moment, either way.
int WholeMonthsFrom(const QDate& date, const QDateTime& now) {
    const double days =
        std::abs(double(date.daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0);
    return int(days / 30.4375);
}

} // namespace

QString RowInrDate(const QString& row) {
    const QString first = Piece(row, 1);
    const qsizetype bar = first.indexOf('|');
    return bar < 0 ? QString() : first.mid(bar + 1);
}

QString RowLocation(const QString& row) {
    return GetPiece(Piece(row, 4), '|', 1);
}

bool IsHomeLab(const QString& location) {
    return location == QLatin1String("KovanMC") || location == QLatin1String("PKovanMC");
}

Flowsheet ParseFlowsheet(const QStringList& lines) {
    Flowsheet f;
    const int n = int(lines.size());
    f.EntryComments.resize(n);
    f.EntryComplications.resize(n);
    f.EntryAuthors.resize(n);
    int latest = 0;
    const QDateTime now = Dates::Now();

    int p = 0, i = 0;
    while (p < n) {
        const QString& row = lines[p];
        f.FlowRows << row;

        const QString id = Piece(row, 2);
        if (!id.isEmpty()) {
            const int value = StrToIntDef(id, -1);
            if (value > latest) {
                latest = value;
                f.LatestEntryId = id;
                f.LatestRowIndex = i;
            }
        }

        const QString inr = Piece(row, 3);
        if (!inr.isEmpty() && !IsHomeLab(Piece(row, 4))) {
            const QString date = RowInrDate(row);
            if (WholeMonthsFrom(ReadResultDate(date), now) < 6)
                f.OutsideINRQuery += "^" + inr + "^" + date;
        }

        int k = 0;
        const QString counts = GetPiece(Piece(row, 1), '|', 1);
        if (!counts.isEmpty()) {
            const int c = StrToInt(GetPiece(counts, ',', 1));
            QStringList comments;
            if (c > 0) {
                comments = lines.mid(p + 1, c);
                p += std::min(c, n - 1 - p);
            } else if (c == 0) {
                comments << QStringLiteral("none");
            }
            k = StrToIntDef(GetPiece(counts, ',', 2), -1);
            QStringList complications;
            if (k > 0) complications = lines.mid(p + 1, k);
            f.EntryComments[i] = comments;
            f.EntryComplications[i] = complications;
            f.EntryAuthors[i] = Piece(row, 10);
        }

        f.Grid.append({RowInrDate(row), inr, Piece(row, 8), Piece(row, 6),
                       f.EntryComplications[i].isEmpty() ? QString() : QStringLiteral(" *")});

        p += k >= 1 ? std::min(k, n - p) + 1 : 1;
        ++i;
    }
    f.GridRowCount = std::max(n, i + 1);
    return f;
}

LastEntryInfo ParseLastEntry(const Flowsheet& flow) {
    LastEntryInfo e;
    if (flow.FlowRows.isEmpty()) return e;
    const QString& row = flow.FlowRows.last();
    e.Exists = true;
    const QString lab = Piece(row, 4);
    if (!lab.isEmpty()) {
        e.Location = NonEmptyPart(lab, 1);
        e.LabPhone = NonEmptyPart(lab, 2);
        e.LabFax = NonEmptyPart(lab, 3);
        e.OutsideLab = !e.Location.isEmpty() && !IsHomeLab(e.Location);
    }
    e.PillStrength = Piece(row, 5);
    e.DosingPiece = Piece(row, 7);
    for (int d = 1; d <= 7; ++d)
        e.DailyMilligrams << GetPiece(e.DosingPiece, '|', d);
    e.VisitKindText = Piece(row, 13);
    return e;
}

TempSaveResumption ResumeTempSave(const Flowsheet& flow) {
    TempSaveResumption r;
    if (flow.FlowRows.isEmpty()) return r;
    const QString& last = flow.FlowRows.last();
    const QString& latest = flow.FlowRows.value(flow.LatestRowIndex);

    const QString kind = Piece(last, 13);
    if (!kind.isEmpty()) r.VisitKind = StrToInt(kind);

    r.Comments = flow.EntryComments.value(flow.LatestRowIndex);
    if (!r.Comments.isEmpty())
        r.Comments.last().clear(); // the in-progress stamp of the temporary save

    const QString lab = Piece(last, 4);
    const QString location = GetPiece(lab, '|', 1);
    if (!location.isEmpty() && location != QLatin1String("KovanMC")) {
        r.OutsideLab = true;
        r.Location = location;
        r.LabPhone = GetPiece(lab, '|', 2);
        r.LabFax = GetPiece(lab, '|', 3);
        if (!Piece(last, 3).isEmpty()) {
            r.HasOutsideInr = true;
            r.OutsideInr = Piece(latest, 3);
            r.OutsideInrDate = RowInrDate(latest);
        }
    }
    r.PatientNotice = Piece(latest, 8);
    return r;
}

int FirstVisibleGridRow(int entries) {
    return entries > 9 ? entries - 7 : 1;
}

CellSelection SelectCell(const Flowsheet& flow, int column, int row) {
    CellSelection s;
    const int entry = row - 1;
    const bool exists = entry >= 0 && entry < flow.EntryCount();
    if (column == 4 && exists && flow.Grid[entry].Comp == QLatin1String(" *")) {
        s.Caption = QStringLiteral("Complications Noted:");
        s.Lines = flow.EntryComplications.value(entry);
    } else {
        s.Caption = QStringLiteral("Comments:");
        s.Lines = flow.EntryComments.value(entry);
    }
    s.NoEntry = !exists;
    return s;
}
