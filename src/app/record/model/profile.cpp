#include "profile.h"

#include "dates.h"
#include "exceptions.h"
#include "patientrecord.h"
#include "pieces.h"

namespace {

QString Piece(const QString& line, int n) {
    return GetPiece(line, '^', n);
}

QString HeaderLine(const QStringList& lines) {
    // value() gives an empty string when there are fewer than four lines, where indexing would be
    // out of range.
    return lines.value(3);
}

// Each block assigns `v` and tests it in one step; an empty piece leaves the field as it was and
// makes no call. `p.ReminderLines` must be filled beforehand, since the reminder notice is built
// from it.
void LoadHeader(const QString& h, const QString& patientName, Profile& p, ProfileSink& sink) {
    QString v;
    if (!(v = Piece(h, 2)).isEmpty()) {
        p.Goal = v;
        sink.ApplyGoal(v);
    }
    if (!(v = Piece(h, 3)).isEmpty()) {
        // "abc=123" gives the text "abc" and the code "123".
        p.IndicationText = GetPiece(v, '=', 1);
        p.IndicationCode = GetPiece(v, '=', 2);
        sink.ApplyIndication(p.IndicationText, p.IndicationCode);
    }
    if (!(v = Piece(h, 4)).isEmpty()) {
        p.StoredNextDraw = Dates::StrToDateTime(v);
        sink.ApplyNextDraw(p.StoredNextDraw);
    }
    if (!(v = Piece(h, 5)).isEmpty()) {
        p.StartDate = v;
        sink.ApplyStartDate(v);
    }
    if (!(v = Piece(h, 6)).isEmpty()) {
        p.StopDate = v;
        // The match is exact, so "inactive" in lower case counts as an ordinary date text.
        p.StopKind = v == QLatin1String("Indefinite") ? StopDateKind::Indefinite
                     : v == QLatin1String("Inactive") ? StopDateKind::Inactive
                                                      : StopDateKind::Date;
        sink.ApplyStopDate(v, p.StopKind);
    }
    if (!(v = Piece(h, 7)).isEmpty()) {
        p.Duration = v;
        sink.ApplyDuration(v);
    }
    if (!(v = Piece(h, 8)).isEmpty()) {
        p.SignedAgreement = v;
        sink.ApplySignedAgreement(v, SignedAgreementLabel(v));
    }
    if (!(v = Piece(h, 9)).isEmpty()) {
        p.OrientationDate = v;
        sink.ApplyOrientationDate(v);
    }
    if (!(v = Piece(h, 10)).isEmpty()) {
        // The optional keeps a piece that was not sent apart from a sent 0. A failed conversion
        // throws before the field is set.
        p.Complexity = StrToInt(v);
        sink.ApplyComplexity(*p.Complexity);
    }
    if (!(v = Piece(h, 11)).isEmpty()) {
        p.AnsweringMachinePermission = StrToInt(v);
        sink.ApplyAnsweringMachinePermission(*p.AnsweringMachinePermission);
    }
    if (!(v = Piece(h, 12)).isEmpty()) {
        p.MorningMeds = StrToInt(v);
        sink.ApplyMorningMeds(*p.MorningMeds);
    }
    if (!(v = Piece(h, 13)).isEmpty()) {
        p.StoredEntryState = v;
        sink.ApplyEntryState(v);
    }
    v = Piece(h, 14);
    // Unlike the others, this piece is applied even when empty, so the sink hears of a fee basis
    // of 0.
    p.FeeBasis = v.isEmpty() ? 0 : StrToInt(v);
    sink.ApplyFeeBasis(p.FeeBasis);
    if (!(v = Piece(h, 15)).isEmpty()) {
        p.FeeBasisExpiry = ReadResultDate(v);
        sink.ApplyFeeBasisExpiry(p.FeeBasisExpiry);
    }
    if (!(v = Piece(h, 17)).isEmpty()) {
        p.StandingOrderExpiry = ReadResultDate(v);
        sink.ApplyStandingOrderExpiry(p.StandingOrderExpiry);
    }
    if (!(v = Piece(h, 18)).isEmpty()) {
        p.ReminderDate = ReadResultDate(v);
        p.Reminder = ReminderState::Held;
        // A reminder dated today is already due. For a later date the state stays Held and no
        // notice is built.
        if (p.ReminderDate <= Dates::Today()) {
            p.ReminderNotice = ReminderNoticeText(patientName, p.ReminderLines);
            p.Reminder = ReminderState::NoticePending;
        }
        sink.ApplyReminder(p.ReminderDate, p.Reminder, p.ReminderNotice);
    }
    // "1|USER" locks the record for USER; with anything but "1" before the bar the piece is
    // ignored.
    if (!(v = Piece(h, 19)).isEmpty() && GetPiece(v, '|', 1) == QLatin1String("1")) {
        p.Locked = true;
        p.LockHolder = GetPiece(v, '|', 2);
        sink.ApplyLockedBy(p.LockHolder);
    }
    if (!(v = Piece(h, 21)).isEmpty()) {
        p.NoDrawDays = v;
        sink.ApplyNoDrawDays(v, NoDrawTicks(v), NoDrawLabel(v));
    }
}

} // namespace

void LoadProfile(const QStringList& lines, const QString& patientName, Profile& p,
                 ProfileSink& sink) {
    const QString line6 = lines.value(5);
    if (Piece(line6, 1) == QLatin1String("1")) {
        p.BridgingEligible = true;
        sink.ApplyBridgingEligible();
    }
    // Read whether or not piece 1 is "1", and reported even when the list is empty.
    p.BridgingComments = PiecesUntilEmpty(line6);
    sink.ApplyBridgingComments(p.BridgingComments);

    // Has to come before LoadHeader, because a due reminder in the header puts these lines into
    // its notice.
    p.ReminderLines = PiecesUntilEmpty(lines.value(4));
    sink.ApplyReminderText(p.ReminderLines);

    // The header's pieces keep their places in the line; each is applied when not empty.
    LoadHeader(HeaderLine(lines), patientName, p, sink);

    p.People = PiecesUntilEmpty(lines.value(2));
    sink.ApplyPeople(p.People);
    p.Risks = PiecesUntilEmpty(lines.value(1));
    sink.ApplyRisks(p.Risks);
    p.SpecialInstructions = PiecesUntilEmpty(lines.value(0));
    sink.ApplySpecialInstructions(p.SpecialInstructions);
}

Profile ParseProfile(const QStringList& lines, const QString& patientName) {
    Profile p;
    // A plain ProfileSink ignores every call, so only the data remains.
    ProfileSink none;
    LoadProfile(lines, patientName, p, none);
    return p;
}

QString LockHolderOf(const QStringList& profileLines) {
    const QString lock = Piece(HeaderLine(profileLines), 19);
    // Applies the same test as LoadHeader but converts no other piece, so a bad number or date
    // elsewhere in the header cannot make it throw.
    return GetPiece(lock, '|', 1) == QLatin1String("1") ? GetPiece(lock, '|', 2) : QString();
}

QString ChartUnavailableText(const QString& patientName, const QString& user) {
    return "Chart for " + patientName + " not accessible; in use by " + user + ".";
}

QString SignedAgreementLabel(const QString& value) {
    if (value == QLatin1String("Y")) return QStringLiteral("Pt has a signed agreement.");
    if (value == QLatin1String("N")) return QStringLiteral("NO signed agreement.");
    return {};
}

std::array<bool, 5> NoDrawTicks(const QString& days) {
    std::array<bool, 5> ticks{};
    for (int i = 0; i < 5; ++i)
        ticks[size_t(i)] = days.contains(QChar('1' + i));
    return ticks;
}

QString NoDrawLabel(const QString& days) {
    // The blanks belong to the names and separate them in the label: "135" gives "Mon Wed Fri",
    // and "24" gives " Tues Thur" with its leading blank.
    static const char* const names[5] = {"Mon", " Tues", " Wed", " Thur", " Fri"};
    const auto ticks = NoDrawTicks(days);
    QString label;
    for (int i = 0; i < 5; ++i)
        if (ticks[size_t(i)]) label += QLatin1String(names[i]);
    return label;
}

QString ReminderNoticeText(const QString& patientName, const QStringList& reminderLines) {
    QString text = "Anticoagulation Reminder message for " + patientName + ": " + "\r\n";
    // The lines run on in one row after the heading, each with a blank before it: "a" and "b" give
    // " a b".
    for (const QString& line : reminderLines)
        text += " " + line;
    return text;
}
