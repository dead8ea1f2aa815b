/*
 * Keeps a week's dose as two rows of seven texts, tablets and milligrams, each of which can be
 * rebuilt from the other through one pill strength. An edit is normalised in its own row and that
 * row's total rewritten, then Convert rebuilds the other row and its total. Opening and cancelling
 * load one row, from the stored text or the suggested week, set the strength, and only then
 * convert. The warning flags live in the schedule, so an edit, the conversion it sets off and
 * later edits share them.
 */
#include "dosing.h"

#include "exceptions.h"

namespace Dosing {

QString DailyMaximumText() {
    return QStringLiteral("Dosage excedes daily maximum of ") + FormatGeneral(kDailyMaximumMg) +
           QStringLiteral(" mg.\r\nYou may wish to reconsider.");
}

QStringList StrengthItems() {
    return {"1", "2", "2.5", "3", "4", "5", "6", "7.5", "10"};
}

// The choice is made on the text rounded to two decimals, not on the number: 37.5 becomes "37.50",
// whose 50 needs one decimal, while 11.25 leaves 25 and needs two.
int DecimalsFor(double x) {
    const QString text = QString::number(x, 'f', 2);
    const int h = text.right(2).toInt();
    if (h == 0) return 0;
    if (h < 10) return 1;
    return h % 10 == 0 ? 1 : 2;
}

QString FormatTotal(double x) {
    return QString::number(x, 'f', DecimalsFor(x));
}

// Seven significant digits hide the noise of widening a float: 2.1f is about 2.0999999 as a double
// but prints as "2.1".
QString FormatGeneral(float x) {
    return QString::number(double(x), 'g', 7);
}

QString NormaliseDay(const QString& text) {
    if (text.isEmpty()) return QStringLiteral("0");
    const qsizetype dot = text.indexOf('.');
    if (dot < 0 || text.size() - dot - 1 < 2) return text;
    const float v = ReadNumber(text);
    // Dropping the decimals absorbs what a rounded conversion leaves: 5 mg at 7.5 mg a tablet is
    // held as "0.67" tablets, which converts back to 5.025 and becomes "5" here.
    if (text.at(dot + 1) == '0') return QString::number(double(v), 'f', 0);
    return QString::number(double(v), 'f', 2);
}

float ReadNumber(const QString& text) {
    QString t = text.trimmed();
    // A comma counts as the decimal separator only when there is no point, so "2,5" reads as 2.5
    // and a text with both goes on unchanged.
    if (!t.contains('.')) t.replace(',', '.');
    double v = 0;
    return TryStrToFloat(t, v) ? float(v) : 0.0f;
}

namespace {

float SumOf(const QStringList& values) {
    float sum = 0;
    for (const QString& v : values)
        sum += ReadNumber(v);
    return sum;
}

void EnsureDays(QStringList& days) {
    while (days.size() < 7)
        days << QStringLiteral("0");
}

// A day field's text after a change, with the selection and the warnings it brings.
QString NormaliseField(DosingSchedule& s, DayKind kind, const QString& text, bool focused,
                       int startupStage, DayEdit& edit) {
    const QString out = NormaliseDay(text);
    if (text.isEmpty()) {
        edit.SelStart = 0;
        edit.SelLength = int(out.size());
    }
    // Warnings wait for stage 99, so the conversions that pass stage 0, as TabletsToMg and
    // MgToTablets do, raise none.
    const bool started = startupStage == 99;
    if (kind == DayKind::Tablets) {
        const qsizetype dot = text.indexOf('.');
        const QString decimals = dot < 0 ? QString() : text.mid(dot + 1);
        if (focused && started && !s.PartialTabletWarned && !decimals.isEmpty()) {
            // Only the decimals are judged: "1.25" gives 0.25 and warns, "1.50" gives 0.5 and does
            // not. Both 0 and 0.5 are exact in a float, so comparing directly works.
            const float part = ReadNumber("0." + decimals);
            if (part != 0.0f && part != 0.5f) {
                edit.PartialTablet = true;
                s.PartialTabletWarned = true;
                // The selection refers to the normalised text, not the typed one. "1.25" selects
                // two characters from position 2; "1.05", normalised to "1", has no decimals left
                // and gets the caret at its end.
                const qsizetype outDot = out.indexOf('.');
                edit.SelStart = int(outDot < 0 ? out.size() : outDot + 1);
                edit.SelLength = int(outDot < 0 ? 0 : out.size() - outDot - 1);
            }
        }
    } else if (started && !s.DailyMaximumWarned && ReadNumber(out) > kDailyMaximumMg) {
        // Set before returning, so the remaining days of a running conversion stay silent too. The
        // comparison is strict: exactly 30 mg does not warn.
        s.DailyMaximumWarned = true;
        edit.DailyMaximumDay = 0; // set by the caller to the day
        edit.SelStart = 0;
        edit.SelLength = int(out.size());
    }
    return out;
}

// One row from the other at the pill strength; a milligram field over the maximum warns once.
void Convert(DosingSchedule& s, DayKind to, int startupStage, int* maximumDay) {
    EnsureDays(s.Tablets);
    EnsureDays(s.Mg);
    for (int d = 0; d < 7; ++d) {
        // 1.5 tablets of 5 mg make 7.5 mg; the other way divides, and a strength of 0 gives 0
        // tablets instead of a division by zero.
        float v = 0;
        if (to == DayKind::Mg)
            v = ReadNumber(s.Tablets[d]) * s.PillStrength;
        else
            v = s.PillStrength != 0.0f ? ReadNumber(s.Mg[d]) / s.PillStrength : 0.0f;
        DayEdit edit;
        // Passed as not focused, so a converted tablet such as "0.67" never brings the partial
        // tablet warning; only typed text can.
        const QString text = NormaliseField(s, to, FormatGeneral(v), false, startupStage, edit);
        (to == DayKind::Mg ? s.Mg : s.Tablets)[d] = text;
        // NormaliseField only marks that the maximum was passed; the day's index is known here.
        if (edit.DailyMaximumDay >= 0 && maximumDay) *maximumDay = d;
    }
    if (to == DayKind::Mg)
        SumMg(s);
    else
        SumTablets(s);
}

void TakeStored(DosingSchedule& s) {
    const QStringList parts = s.Stored.split('|');
    s.Mg.clear();
    for (int d = 0; d < 7; ++d) {
        // A missing or empty piece sorts before "0" and becomes "0", so a short stored text still
        // fills seven days.
        const QString v = parts.value(d);
        s.Mg << (v < QLatin1String("0") ? QStringLiteral("0") : NormaliseDay(v));
    }
    // This total keeps the general format, because the MgToTablets call that follows in the
    // callers rewrites only the tablet total.
    s.TotM = FormatGeneral(SumOf(s.Mg));
}

// Fills the tablet side alone; the caller must set the pill strength and then call TabletsToMg, or
// the milligrams stay those of the earlier state.
void TakeSuggested(DosingSchedule& s) {
    s.Tablets = QStringList(7, QStringLiteral("1"));
    s.TotT = QStringLiteral("7");
}

} // namespace

void SumTablets(DosingSchedule& s) {
    s.TotT = FormatTotal(SumOf(s.Tablets));
}

void SumMg(DosingSchedule& s) {
    s.TotM = FormatTotal(SumOf(s.Mg));
}

void TabletsToMg(DosingSchedule& s) {
    Convert(s, DayKind::Mg, 0, nullptr);
}

void MgToTablets(DosingSchedule& s) {
    Convert(s, DayKind::Tablets, 0, nullptr);
}

bool AcceptDayKey(const QString& text, const QString& selected, QChar key, QChar separator) {
    if (key == QChar(8) || (key >= '0' && key <= '9')) return true;
    if (key != separator) return false;
    // The key will replace the selection, so a separator inside it does not count: with "2.5" and
    // ".5" selected, a new "." is accepted.
    QString rest = text;
    if (!selected.isEmpty()) rest.remove(rest.indexOf(selected), selected.size());
    return !rest.contains(separator);
}

QString FilterDayPaste(const QString& textWithoutSelection, const QString& pasted,
                       QChar separator) {
    // Pasting "1.2.3" into a field without a separator gives "1.23"; into one that has a separator
    // it gives "123".
    bool haveSeparator = textWithoutSelection.contains(separator);
    QString out;
    for (const QChar c : pasted) {
        if (c >= '0' && c <= '9') {
            out += c;
        } else if (c == separator && !haveSeparator) {
            out += c;
            haveSeparator = true;
        }
    }
    return out;
}

DayEdit EditDay(DosingSchedule& s, DayKind kind, int day, const QString& text, bool focused,
                int startupStage) {
    EnsureDays(s.Tablets);
    EnsureDays(s.Mg);
    DayEdit edit;
    QStringList& row = kind == DayKind::Tablets ? s.Tablets : s.Mg;
    // The day must be 0 to 6. The typed text is stored first because the total and the conversion
    // below read it from the row.
    row[day] = NormaliseField(s, kind, text, focused, startupStage, edit);
    if (edit.DailyMaximumDay >= 0) edit.DailyMaximumDay = day;
    if (kind == DayKind::Tablets) {
        SumTablets(s);
        // A tablet edit can push milligrams over the maximum, as 7 tablets of 5 mg make 35. All
        // seven days are converted, so the day reported need not be the edited one.
        int maximumDay = -1;
        Convert(s, DayKind::Mg, startupStage, &maximumDay);
        if (maximumDay >= 0) edit.DailyMaximumDay = maximumDay;
    } else {
        SumMg(s);
        // The typed milligrams are not recomputed from the rounded tablets, so they stay as
        // entered.
        Convert(s, DayKind::Tablets, startupStage, nullptr);
    }
    return edit;
}

// A maximum warning raised through a tablet edit is given again only after a milligram field is
// left, since each kind clears its own flag.
void LeaveDay(DosingSchedule& s, DayKind kind) {
    if (kind == DayKind::Tablets)
        s.PartialTabletWarned = false;
    else
        s.DailyMaximumWarned = false;
}

bool LeaveStrength(DosingSchedule& s, const QString& text, bool newPatient) {
    const QString typed = text.trimmed();
    if (newPatient && typed.isEmpty()) return false;
    // Remembered even when the new text is not taken. Once this is above 0, ClinicStrength no
    // longer applies a clinic's default.
    s.PreviousPillStrength = s.PillStrength;
    double v = 0;
    QString number = typed;
    if (!number.contains('.')) number.replace(',', '.');
    const bool isNumber = !typed.isEmpty() && TryStrToFloat(number, v);
    if (isNumber && float(v) >= 1.0f) {
        s.PillStrength = float(v);
        s.StrengthText = typed;
        // The dose in milligrams is held and the tablets follow: 5 mg a day moves from 1 tablet to
        // 2 when the strength goes from 5 to 2.5.
        MgToTablets(s);
        return true;
    }
    // Not taken: the box shows the strength that stays, as the note and letters print it.
    s.PillStrength = s.PreviousPillStrength;
    s.StrengthText = FormatGeneral(s.PillStrength);
    return true;
}

void ClinicStrength(DosingSchedule& s, float defaultPillStrength) {
    if (!(s.PreviousPillStrength > 0)) s.PillStrength = defaultPillStrength;
    s.StrengthText = FormatGeneral(s.PillStrength);
    MgToTablets(s);
}

void OpenChange(DosingSchedule& s) {
    s.ChangeOpen = true;
    s.Caption = QStringLiteral("New Daily Dosing");
}

void AcceptChange(DosingSchedule& s) {
    s.ChangeOpen = false;
}

void CancelChange(DosingSchedule& s, bool newPatient, float defaultPillStrength) {
    s.ChangeOpen = false;
    // The milligrams are reloaded from Stored, which edits never touch, and the tablets are
    // derived from them again after the strength is put back.
    if (!newPatient && !s.Stored.isEmpty()) {
        TakeStored(s);
        if (s.PreviousPillStrength > 0) s.PillStrength = s.PreviousPillStrength;
        s.StrengthText = FormatGeneral(s.PillStrength);
        MgToTablets(s);
        s.Caption = QStringLiteral("Current Daily Dosing");
        return;
    }
    // A new patient, or a patient whose last entry stored no schedule: the suggested one.
    TakeSuggested(s);
    s.PillStrength =
        newPatient || !(s.PreviousPillStrength > 0) ? defaultPillStrength : s.PreviousPillStrength;
    s.StrengthText = FormatGeneral(s.PillStrength);
    TabletsToMg(s);
    s.Caption = QStringLiteral("Suggested Daily Dosing");
}

DosingSchedule MakeInitialSchedule(const QString& storedSchedule, const QString& entryStrength,
                                   bool hasLastEntry, float defaultPillStrength) {
    DosingSchedule s;
    s.Stored = storedSchedule;
    // An empty or unreadable strength reads as 0, which both branches below treat as absent and
    // replace with the default.
    const float strength = ReadNumber(entryStrength);
    if (!storedSchedule.isEmpty()) {
        TakeStored(s);
        s.PillStrength = strength > 0 ? strength : defaultPillStrength;
        s.StrengthText = FormatGeneral(s.PillStrength);
        MgToTablets(s);
        s.Caption = QStringLiteral("Current Daily Dosing");
        return s;
    }
    TakeSuggested(s);
    if (hasLastEntry && strength > 0) {
        s.PillStrength = strength;
        // Remembering the entry's strength lets ClinicStrength keep it, and lets CancelChange
        // return to it for a patient who is not new.
        s.PreviousPillStrength = strength;
    } else {
        s.PillStrength = defaultPillStrength;
    }
    s.StrengthText = FormatGeneral(s.PillStrength);
    TabletsToMg(s);
    s.Caption = QStringLiteral("Suggested Daily Dosing");
    return s;
}

} // namespace Dosing
