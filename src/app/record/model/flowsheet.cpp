#include "flowsheet.h"

#include "cp1252.h"
#include "dates.h"
#include "exceptions.h"
#include "patientrecord.h"
#include "pieces.h"
#include "stringpool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

// Whole months of 30.4375 days between a date (at midnight) and a moment, either way.
int WholeMonthsFrom(const QDate& date, const QDateTime& now) {
    const double days =
        std::abs(double(date.daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0);
    return int(days / 30.4375);
}

// The home labs' names, plain ASCII: they read the same in Windows-1252 bytes.
constexpr QLatin1StringView kHomeLabs[] = {QLatin1StringView("KovanMC"),
                                           QLatin1StringView("PKovanMC")};

// A location in bytes of the reply names a home lab.
bool IsHomeLabBytes(QByteArrayView location) {
    return std::any_of(std::begin(kHomeLabs), std::end(kHomeLabs), [&](QLatin1StringView lab) {
        return location == QByteArrayView(lab.data(), lab.size());
    });
}

} // namespace

bool IsHomeLab(QStringView location) {
    return std::any_of(std::begin(kHomeLabs), std::end(kHomeLabs),
                       [&](QLatin1StringView lab) { return location == lab; });
}

bool IsOutsideLocation(const QString& location) {
    return !location.isEmpty() && !IsHomeLab(location);
}

namespace {

// Piece 1 of a row: its counts before the first "|", its INR date after it.
struct CountsAndDate {
    QStringView Counts, InrDate;
};
CountsAndDate SplitFirstPiece(QStringView first) {
    const qsizetype bar = first.indexOf('|');
    if (bar < 0) return {first, {}};
    return {first.left(bar), first.mid(bar + 1)};
}

// An INR from a laboratory other than the home labs, dated less than six whole months from
// `now`.
bool RecentOutsideResult(QStringView inr, QStringView location, QStringView inrDate,
                         const QDateTime& now) {
    return !inr.isEmpty() && !IsHomeLab(location) &&
           WholeMonthsFrom(ReadResultDate(inrDate.toString()), now) < 6;
}

// One recent outside INR of "QVZT1 OUTINR"'s query: "^" INR "^" date.
void AppendOutsideInr(QString& query, QStringView inr, QStringView inrDate) {
    query += u'^';
    query += inr;
    query += u'^';
    query += inrDate;
}

} // namespace

FlowsheetEntry FlowsheetEntry::FromRow(const QString& row, TStringPool* pool) {
    // Fields of few values come from the pool: a long flowsheet repeats them row after row.
    const auto text = [pool](QStringView v) { return pool ? pool->Get(v) : v.toString(); };
    FlowsheetEntry e;
    const auto piece = FirstPieces<13>(row, u'^');
    const CountsAndDate first = SplitFirstPiece(piece[0]);
    e.Counts = text(first.Counts);
    e.InrDate = first.InrDate.toString();
    e.Id = piece[1].toString();
    e.Inr = text(piece[2]);
    const auto lab = FirstPieces<3>(piece[3], u'|');
    e.Location = text(lab[0]);
    e.LabPhone = text(lab[1]);
    e.LabFax = text(lab[2]);
    e.PillStrength = text(piece[4]);
    e.WeeklyMg = text(piece[5]);
    e.DailyMgText = text(piece[6]);
    e.PatientNotice = text(piece[7]);
    if (!e.Counts.isEmpty()) e.Author = text(piece[9]);
    e.Indication = text(piece[10]);
    e.Goal = text(piece[11]);
    e.VisitKindText = text(piece[12]);
    return e;
}

QString FlowsheetEntry::LabText() const {
    if (LabPhone.isEmpty() && LabFax.isEmpty()) return Location;
    return Location + "|" + LabPhone + "|" + LabFax;
}

QStringList FlowsheetEntry::DailyMg() const {
    QStringList days;
    if (DailyMgText.isEmpty()) return days;
    for (int d = 1; d <= 7; ++d)
        days << GetPiece(DailyMgText, '|', d);
    return days;
}

std::optional<int> FlowsheetEntry::VisitKind() const {
    if (VisitKindText.isEmpty()) return std::nullopt;
    return StrToInt(VisitKindText);
}

QDate FlowsheetEntry::InrDateValue() const {
    return ReadResultDate(InrDate);
}

namespace {

QString FirstWord(const QString& line) {
    return line.section(' ', 0, 0);
}

bool IsStatusWord(const QString& word) {
    return word == QLatin1String("Next") || word == QLatin1String("Missed");
}

} // namespace

QString FlowsheetEntry::StatusLine() const {
    if (Comments.isEmpty()) return {};
    const QString& last = Comments.last();
    if (IsStatusWord(FirstWord(last))) return last;
    if (FirstWord(last) == QLatin1String("Edited") && Comments.size() > 1) {
        const QString& before = Comments[Comments.size() - 2];
        if (before.startsWith(QLatin1String("Next")) || before.startsWith(QLatin1String("Missed")))
            return before;
    }
    return {};
}

EntryState FlowsheetEntry::State() const {
    if (Comments.isEmpty()) return EntryState::Open;
    const QString& last = Comments.last();
    if (last.startsWith(QLatin1String("ENTRY IN PROGRESS"), Qt::CaseInsensitive))
        return EntryState::InProgress;
    if (last.startsWith(QLatin1String("Patient d/c'd from clinic"))) return EntryState::Discharged;
    // A callback line follows the next draw it belongs to.
    QString status = StatusLine();
    if (status.isEmpty() && last.startsWith(QLatin1String("Callback: ")) && Comments.size() > 1)
        status = Comments[Comments.size() - 2];
    const QString word = FirstWord(status);
    if (word == QLatin1String("Next")) return EntryState::NextDraw;
    if (word == QLatin1String("Missed")) return EntryState::Missed;
    return EntryState::Open;
}

bool FlowsheetEntry::RecentOutsideInr(const QDateTime& now) const {
    return RecentOutsideResult(Inr, Location, InrDate, now);
}

QString OutsideInrQueryOf(const QVector<FlowsheetEntry>& entries, const QDateTime& now) {
    QString query = QStringLiteral("^");
    for (const FlowsheetEntry& e : entries)
        if (e.RecentOutsideInr(now)) AppendOutsideInr(query, e.Inr, e.InrDate);
    return query;
}

GridRow FlowsheetEntry::Cells() const {
    return {InrDate, Inr, PatientNotice, WeeklyMg,
            Complications.isEmpty() ? QString() : QStringLiteral(" *")};
}

QStringList Flowsheet::CommentsOf(int index) const {
    return index >= 0 && index < Entries.size() ? Entries[index].Comments : QStringList();
}

QStringList Flowsheet::ComplicationsOf(int index) const {
    return index >= 0 && index < Entries.size() ? Entries[index].Complications : QStringList();
}

namespace {

// Steps through a flowsheet reply oldest entry first: each entry's row line, then the comment
// and complication lines its counts give ("c,k" before the "|" of its first piece). Counts
// that would move back, or past the end, are held to the lines that exist. The lines are the
// reply's strings, or views of its bytes (which hand no lines over).
template <class Lines>
class EntryWalk {
public:
    explicit EntryWalk(const Lines& lines) : m_lines(lines), m_n(int(lines.size())) {}
    bool More() const { return m_p < m_n; }
    const auto& Row() const { return m_lines[size_t(m_p)]; }
    // Moves past the row and its own lines, handing these over when asked for (a comment count
    // of 0 reads as the one line "none"). A comment count that is not an integer throws
    // EConvertError.
    void Next(QStringView counts, QStringList* comments = nullptr,
              QStringList* complications = nullptr) {
        constexpr bool kStrings = std::is_same_v<Lines, QStringList>;
        int k = 0;
        if (!counts.isEmpty()) {
            const TPieces piece(counts, ',');
            const int c = StrToInt(piece.View(1));
            if (c > 0) {
                if constexpr (kStrings)
                    if (comments) *comments = m_lines.mid(m_p + 1, c);
                m_p += std::min(c, m_n - 1 - m_p);
            } else if (c == 0 && comments) {
                *comments << QStringLiteral("none");
            }
            k = StrToIntDef(piece.View(2), -1);
            if constexpr (kStrings)
                if (k > 0 && complications) *complications = m_lines.mid(m_p + 1, k);
        }
        m_p += k >= 1 ? std::min(k, m_n - m_p) + 1 : 1;
    }

private:
    const Lines& m_lines;
    const int m_n;
    int m_p = 0;
};

// Adds the row's outside INR, if it has a recent one, to the query; its counts. Only pieces 1
// to 4 are looked at.
QStringView AddOutsideInrOfRow(QString& query, QStringView row, const QDateTime& now) {
    const auto piece = FirstPieces<4>(row, u'^');
    const CountsAndDate first = SplitFirstPiece(piece[0]);
    const qsizetype bar = piece[3].indexOf('|');
    const QStringView location = bar < 0 ? piece[3] : piece[3].left(bar);
    if (RecentOutsideResult(piece[2], location, first.InrDate, now))
        AppendOutsideInr(query, piece[2], first.InrDate);
    return first.Counts;
}

} // namespace

Flowsheet ParseFlowsheet(const QStringList& lines) {
    Flowsheet f;
    int latest = 0;
    const QDateTime now = Dates::Now();

    TStringPool pool;
    int i = 0;
    for (EntryWalk walk(lines); walk.More(); ++i) {
        FlowsheetEntry e = FlowsheetEntry::FromRow(walk.Row(), &pool);

        if (!e.Id.isEmpty()) {
            const int value = StrToIntDef(e.Id, -1);
            if (value > latest) {
                latest = value;
                f.LatestEntryId = e.Id;
                f.LatestRowIndex = i;
            }
        }

        // Recent results of other laboratories are asked for as outside INRs.
        if (e.RecentOutsideInr(now)) AppendOutsideInr(f.OutsideINRQuery, e.Inr, e.InrDate);

        walk.Next(e.Counts, &e.Comments, &e.Complications);
        f.Entries.append(std::move(e));
    }
    f.GridRowCount = std::max(int(lines.size()), i + 1);
    return f;
}

QString OutsideInrQueryOfReply(const QStringList& lines, const QDateTime& now) {
    QString query = QStringLiteral("^");
    for (EntryWalk walk(lines); walk.More();)
        walk.Next(AddOutsideInrOfRow(query, walk.Row(), now));
    return query;
}

QString OutsideInrQueryOfReply(QByteArrayView data, const QDateTime& now) {
    QString query = QStringLiteral("^");
    const std::vector<QByteArrayView> lines = Cp1252LineViews(data);
    QString decoded; // each row's pieces, in the same room
    for (EntryWalk walk(lines); walk.More();) {
        const QByteArrayView row = walk.Row();
        // Where pieces 1 to 4 end (the row's end for those it lacks).
        const char* const begin = row.data();
        const char* const stop = begin + row.size();
        std::array<const char*, 4> ends;
        const char* from = begin;
        for (const char*& end : ends) {
            const void* caret = from < stop ? std::memchr(from, '^', size_t(stop - from)) : nullptr;
            end = caret ? static_cast<const char*>(caret) : stop;
            from = end + 1;
        }
        // A row with no INR, or one of a home lab, adds nothing: only its counts are decoded.
        const QByteArrayView inr =
            ends[1] < stop ? QByteArrayView(ends[1] + 1, ends[2]) : QByteArrayView();
        QByteArrayView location =
            ends[2] < stop ? QByteArrayView(ends[2] + 1, ends[3]) : QByteArrayView();
        if (const qsizetype bar = location.indexOf('|'); bar >= 0) location.truncate(bar);
        const bool candidate = !inr.isEmpty() && !IsHomeLabBytes(location);
        AssignFromCp1252(decoded, begin, (candidate ? ends[3] : ends[0]) - begin);
        walk.Next(candidate ? AddOutsideInrOfRow(query, decoded, now)
                            : SplitFirstPiece(decoded).Counts);
    }
    return query;
}

TempSaveResumption ResumeTempSave(const Flowsheet& flow) {
    TempSaveResumption r;
    const FlowsheetEntry* last = flow.Last();
    if (!last) return r;
    const FlowsheetEntry& latest = flow.Entries.value(flow.LatestRowIndex);

    r.VisitKind = last->VisitKind();

    r.Comments = latest.Comments;
    if (!r.Comments.isEmpty())
        r.Comments.last().clear(); // the in-progress stamp of the temporary save

    if (last->OutsideLab()) {
        r.OutsideLab = true;
        r.Location = last->Location;
        r.LabPhone = last->LabPhone;
        r.LabFax = last->LabFax;
        if (!last->Inr.isEmpty()) {
            r.HasOutsideInr = true;
            r.OutsideInr = latest.Inr;
            r.OutsideInrDate = latest.InrDate;
        }
    }
    r.PatientNotice = latest.PatientNotice;
    return r;
}

int FirstVisibleGridRow(int entries) {
    return entries > 9 ? entries - 7 : 1;
}

CellSelection SelectCell(const Flowsheet& flow, int column, int row) {
    CellSelection s;
    const int entry = row - 1;
    const bool exists = entry >= 0 && entry < flow.EntryCount();
    if (column == 4 && exists && !flow.Entries[entry].Complications.isEmpty()) {
        s.Caption = QStringLiteral("Complications Noted:");
        s.Lines = flow.ComplicationsOf(entry);
    } else {
        s.Caption = QStringLiteral("Comments:");
        s.Lines = flow.CommentsOf(entry);
    }
    s.NoEntry = !exists;
    return s;
}
