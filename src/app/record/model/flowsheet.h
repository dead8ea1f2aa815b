#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// One grid row of the flowsheet (grid row i + 1 for entry i).
struct GridRow {
    QString Date;   // the INR date: the text after the first "|" of piece 1
    QString Inr;    // piece 3
    QString Notice; // piece 8
    QString Twd;    // piece 6
    QString Comp;   // " *" when the entry has complications
};

using TCommArr = QVector<QStringList>;
using TCompArr = QVector<QStringList>;
using TDUZArr = QStringList;

// "QVZT1 FLOWTT", oldest entry first: each row line, its comment lines, its complication lines.
struct Flowsheet {
    int GridRowCount = 1;   // grid rows with the header: the number of result lines, and at
                            // least one more than the entries so that the newest shows
    QStringList FlowRows;   // the row lines, oldest first
    QVector<GridRow> Grid;  // one per row
    TCommArr EntryComments; // one element per result line; rows past the last stay empty
    TCompArr EntryComplications;
    TDUZArr EntryAuthors;
    QString LatestEntryId = QStringLiteral("0");
    int LatestRowIndex = 0; // 0 also when no row has a positive identifier
    QString OutsideINRQuery = QStringLiteral("^");

    int EntryCount() const { return int(FlowRows.size()); }
};

// Parses the flowsheet with its cursor. A comment count that is not an integer, or the INR date
// of an outside row that is not a date, throws EConvertError. Counts that would move the cursor
// back, or past the end, are held to the lines that exist.
Flowsheet ParseFlowsheet(const QStringList& lines);

// Row pieces.
QString RowInrDate(const QString& row);  // text after the first "|" of piece 1
QString RowLocation(const QString& row); // first "|" part of piece 4
bool IsHomeLab(const QString& location); // "KovanMC" or "PKovanMC"

// What the newest entry gives the window.
struct LastEntryInfo {
    bool Exists = false;
    QString Location;            // first "|" part of piece 4
    QString LabPhone;            // non-empty second part
    QString LabFax;              // non-empty third part
    bool OutsideLab = false;     // a location other than the home labs: edtLoc takes it and the
                                 // "Enter Outside Lab Data" page shows; otherwise edtLoc is emptied
    QString PillStrength;        // piece 5
    QString DosingPiece;         // piece 7 as received
    QStringList DailyMilligrams; // piece 7's seven "|" parts, Sunday to Saturday
    QString VisitKindText;       // piece 13
};
LastEntryInfo ParseLastEntry(const Flowsheet& flow);

// The resumption of a temporarily saved latest entry.
struct TempSaveResumption {
    std::optional<int> VisitKind; // last row's piece 13 when not empty
    QStringList Comments;         // row LatestRowIndex's comments, the last line emptied
    bool OutsideLab = false;      // the last row names a lab other than "KovanMC"
    QString Location, LabPhone, LabFax;
    bool HasOutsideInr = false;         // with an outside lab and an INR on the last row
    QString OutsideInr, OutsideInrDate; // of row LatestRowIndex
    QString PatientNotice;              // piece 8 of row LatestRowIndex
};
// Throws EConvertError when piece 13 is not an integer.
TempSaveResumption ResumeTempSave(const Flowsheet& flow);

// The grid row to scroll to first: n - 7 for more than nine entries, else 1.
int FirstVisibleGridRow(int entries);

// Selecting a grid cell (row counted with the header row as 0).
struct CellSelection {
    QString Caption;      // "Complications Noted:" or "Comments:"
    QStringList Lines;    // what memComm shows
    bool NoEntry = false; // the row is past the last entry: "No results for this entry"
};
CellSelection SelectCell(const Flowsheet& flow, int column, int row);

inline constexpr const char* kNoResultsText = "No results for this entry";
inline constexpr const char* kNoResultsTitle = "No Results";
