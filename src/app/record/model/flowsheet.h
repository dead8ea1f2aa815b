#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class TStringPool;

// One grid row of the flowsheet (grid row i + 1 for entry i).
struct GridRow {
    QString Date; // the INR date
    QString Inr;
    QString Notice; // the patient notice
    QString Twd;    // the total weekly dose
    QString Comp;   // " *" when the entry has complications
};

// The home medical centre's own laboratories: "KovanMC" and "PKovanMC".
bool IsHomeLab(QStringView location);
// A lab location that names an outside laboratory: not empty and not a home lab.
bool IsOutsideLocation(const QString& location);

// What the closing status line of an entry's comments says.
enum class EntryState {
    Open,       // no status line (or one this program does not write)
    NextDraw,   // "Next draw: ..."
    Missed,     // "Missed Appt; return: ..."
    Discharged, // "Patient d/c'd from clinic - ..."
    InProgress, // "ENTRY IN PROGRESS - ...": saved temporarily, to be completed
};

// One flowsheet entry of "QVZT1 FLOWTT": every piece of its row line by name, and the comment
// and complication lines that follow the row.
struct FlowsheetEntry {
    QString Counts;        // "c,k" before the first "|" of piece 1; empty: the row has none
    QString InrDate;       // after the first "|" of piece 1, a short date text
    QString Id;            // piece 2, the entry identifier
    QString Inr;           // piece 3, as reported (may carry ">" or "<"); empty without an INR
    QString Location;      // piece 4, first "|" part: the lab location
    QString LabPhone;      // piece 4, second part
    QString LabFax;        // piece 4, third part
    QString PillStrength;  // piece 5, milligrams
    QString WeeklyMg;      // piece 6, the total weekly dose text ("---" when not recorded)
    QString DailyMgText;   // piece 7 as received: milligrams Sunday to Saturday, "|" between
    QString PatientNotice; // piece 8
    QString Author;        // piece 10, who entered it (kept only for a row with counts)
    QString Indication;    // piece 11
    QString Goal;          // piece 12
    QString VisitKindText; // piece 13
    QStringList Comments;  // "none" for a comment count of 0
    QStringList Complications;

    // The row's pieces, the author only for a row with counts; comments and complications are
    // left to the flowsheet's cursor. Fields that take few values come from `pool` when given.
    static FlowsheetEntry FromRow(const QString& row, TStringPool* pool = nullptr);

    bool HomeLab() const { return IsHomeLab(Location); }
    bool OutsideLab() const { return IsOutsideLocation(Location); }
    // Piece 4 as filed: location, phone and fax joined by "|" (the location alone without them).
    QString LabText() const;
    // Piece 7's seven parts, Sunday first (empty parts included); none when piece 7 is empty.
    QStringList DailyMg() const;
    // Piece 13 as a number; none when empty. Throws EConvertError when it is not an integer.
    std::optional<int> VisitKind() const;
    // The INR date read as a date; throws EConvertError when it is not one.
    QDate InrDateValue() const;
    // The closing status line: the last comment line when it begins with "Next" or "Missed",
    // or the line before a last line beginning with "Edited"; empty when there is none.
    QString StatusLine() const;
    EntryState State() const;
    // The entry is asked for as an outside INR: it has an INR from a laboratory other than the
    // home labs, dated less than six whole months from `now`.
    bool RecentOutsideInr(const QDateTime& now) const;
    // The grid row's cells.
    GridRow Cells() const;
};

// "QVZT1 FLOWTT", oldest entry first: each row line, its comment lines, its complication lines.
struct Flowsheet {
    int GridRowCount = 1; // grid rows with the header: the number of result lines, and at least
                          // one more than the entries so that the newest shows
    QVector<FlowsheetEntry> Entries; // oldest first
    QString LatestEntryId = QStringLiteral("0");
    int LatestRowIndex = 0; // 0 also when no row has a positive identifier
    QString OutsideINRQuery = QStringLiteral("^");

    int EntryCount() const { return int(Entries.size()); }
    // The newest entry (the last row); nullptr when there is none.
    const FlowsheetEntry* Last() const { return Entries.isEmpty() ? nullptr : &Entries.last(); }
    // Entry `index`'s lines; none for an index past the entries.
    QStringList CommentsOf(int index) const;
    QStringList ComplicationsOf(int index) const;
};

// "QVZT1 OUTINR"'s query for the entries: "^", then "^" INR "^" date for each recent outside
// INR.
QString OutsideInrQueryOf(const QVector<FlowsheetEntry>& entries, const QDateTime& now);

// The same query read straight from the reply's lines, without parsing the entries: what
// ParseFlowsheet(lines).OutsideINRQuery is at `now`, its errors included.
QString OutsideInrQueryOfReply(const QStringList& lines, const QDateTime& now);
// And from the reply's data before it is decoded into lines: what the query of its lines is.
QString OutsideInrQueryOfReply(QByteArrayView data, const QDateTime& now);

// Parses the flowsheet with its cursor. A comment count that is not an integer, or the INR date
// of an outside row that is not a date, throws EConvertError. Counts that would move the cursor
// back, or past the end, are held to the lines that exist.
Flowsheet ParseFlowsheet(const QStringList& lines);

// The resumption of a temporarily saved latest entry.
struct TempSaveResumption {
    std::optional<int> VisitKind; // last row's piece 13 when not empty
    QStringList Comments;         // row LatestRowIndex's comments, the last line emptied
    bool OutsideLab = false;      // the last row names a lab other than the home labs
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
