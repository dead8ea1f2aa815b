/*
 * Builds the page where a week's doses are entered as tablets and mg per day, next to a panel with
 * the entry's values, patient notice and comments. Show copies a visit draft into the controls and
 * Store reads them back, while clicks and edits leave as signals, so the owner does the dose
 * arithmetic and decides what a button means. A typed character in a day field passes eventFilter,
 * then the validator, and is then reported through DayEdited. The m_showing flag keeps Edited
 * quiet while Show fills the controls.
 */
#include "tsNewFSEntry.h"

#include "dosing.h"
#include "qvcombobox.h"
#include "uikit.h"
#include "visitdraft.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLocale>
#include <QValidator>

namespace {

// The workstation's decimal separator.
QChar Separator() {
    // The dosing filters take a single character, so just the first one of the locale's separator
    // is used, with a dot as the fallback.
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar('.') : point.at(0);
}

// Text put into a day field by any route (typing, pasting, dropping) keeps only the digits and
// the first decimal separator.
class TDayValidator : public QValidator {
public:
    using QValidator::QValidator;
    // The line edit takes the changed input back, so unwanted characters are dropped and the rest
    // of a paste survives. Returning Acceptable in every case means no text is refused outright.
    // The cursor is clamped to the shorter text: at position 5 with three characters left, it
    // moves to 3.
    State validate(QString& input, int& pos) const override {
        const QString filtered = Dosing::FilterDayPaste(QString(), input, Separator());
        if (filtered != input) {
            pos = std::min(pos, int(filtered.size()));
            input = filtered;
        }
        return Acceptable;
    }
};

} // namespace

using namespace UiKit;

TNewEntryPage::TNewEntryPage(QWidget* parent) : QWidget(parent) {
    setObjectName("tsNewFSEntry");

    gbxDailyDosing = Group(this, "gbxDailyDosing", "Current Daily Dosing", 4, 2, 330, 170);
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // Arrays of the members' addresses let one loop create the named fields. Index 0 is Sunday and
    // 6 is Saturday, the same day numbers that DayField and the schedule's lists use.
    QLineEdit** tablets[] = {&edtCTSun, &edtCTMon, &edtCTTue, &edtCTWed,
                             &edtCTThu, &edtCTFri, &edtCTSat};
    QLineEdit** mg[] = {&edtCMSun, &edtCMMon, &edtCMTue, &edtCMWed,
                        &edtCMThu, &edtCMFri, &edtCMSat};
    Label(gbxDailyDosing, "lblTabs", "Tablets", 6, 58, 44);
    Label(gbxDailyDosing, "lblMgs", "mg", 6, 86, 44);
    for (int d = 0; d < 7; ++d) {
        // Columns are 34 pixels apart and 32 wide: Sunday starts at 50, Saturday at 254 and ends
        // at 286, just left of the totals at 290.
        const int x = 50 + d * 34;
        Label(gbxDailyDosing, QByteArray("lblDay").append(days[d]).constData(), days[d], x, 36, 32);
        *tablets[d] =
            Edit(gbxDailyDosing, QByteArray("edtCT").append(days[d]).constData(), x, 55, 32);
        *mg[d] = Edit(gbxDailyDosing, QByteArray("edtCM").append(days[d]).constData(), x, 83, 32);
        (*tablets[d])->setEnabled(false);
        (*mg[d])->setEnabled(false);
    }
    Label(gbxDailyDosing, "lblTotal", "Total", 290, 36, 34);
    edtTotT = Edit(gbxDailyDosing, "edtTotT", 290, 55, 34);
    edtTotM = Edit(gbxDailyDosing, "edtTotM", 290, 83, 34);
    edtTotT->setEnabled(false);
    edtTotM->setEnabled(false);
    lblPillStrength = Label(gbxDailyDosing, "lblPillStrength", "Pill Strength (mg):", 6, 19, 100);
    cboPS = Named(new TQVComboBox(gbxDailyDosing), "cboPS", 108, 15, 70, 21);
    cboPS->SetItems(Dosing::StrengthItems());
    cboPS->SetListItemsOnly(true);
    cboPS->SetMaxLength(4);
    cboPS->SetAutoSelect(true);
    btnDD = Button(gbxDailyDosing, "btnDD", "Change &daily dosing", 6, 138, 150);
    btnCanDose = Button(gbxDailyDosing, "btnCanDose", "&Cancel", 162, 138, 75);
    btnCanDose->hide();
    lblAM = Label(gbxDailyDosing, "lblAM", "Takes AM meds", 200, 19, 110);
    lblAM->hide();
    ckbTWD = Check(gbxDailyDosing, "ckbTWD", "Record total weekly dose", 6, 114, 200);
    // Set before the toggled signal is connected below, so this default is not reported as an
    // edit.
    ckbTWD->setChecked(true);

    pnlNComm = Named(new QFrame(this), "pnlNComm", 338, 2, 260, 330);
    pnlNComm->setFrameShape(QFrame::StyledPanel);
    lblFSentry = Label(pnlNComm, "lblFSentry", "New Flow Sheet Entry:", 6, 4, 200);
    Label(pnlNComm, "lblNINR", "INR:", 6, 24, 70);
    lblNINRval = Label(pnlNComm, "lblNINRval", {}, 80, 24, 80);
    Label(pnlNComm, "lblNidateCap", "INR Date:", 6, 42, 70);
    lblNidate = Label(pnlNComm, "lblNidate", {}, 80, 42, 100);
    Label(pnlNComm, "lblNdateCap", "Note Date:", 6, 60, 70);
    lblNdate = Label(pnlNComm, "lblNdate", {}, 80, 60, 100);
    Label(pnlNComm, "lblNTWD", "TWD:", 6, 78, 70);
    lblNTWDval = Label(pnlNComm, "lblNTWDval", {}, 80, 78, 100);
    Label(pnlNComm, "lblPtNote", "Patient Notice:", 6, 98, 100);
    edtPtNote = Edit(pnlNComm, "edtPtNote", 6, 114, 246);
    Label(pnlNComm, "lblNCom", "Comments:", 6, 140, 100);
    memNCom = Memo(pnlNComm, "memNCom", 6, 156, 246, 136);
    btnNEntry = Button(pnlNComm, "btnNEntry", "&Update", 177, 298, 75);
    btnClose = Button(pnlNComm, "btnClose", "&OK", 6, 298, 75);
    btnCanEnt = Button(pnlNComm, "btnCanEnt", "&Cancel", 90, 298, 75);
    btnNoINR = Button(this, "btnNoINR", "C&lear INR", 4, 180, 100);
    btnMissedAppt = Button(this, "btnMissedAppt", "&Missed Appt", 110, 180, 100);

    // textChanged also fires when code sets the text, so the flag is tested at the moment of each
    // signal to tell a user's change from a refresh by Show.
    const auto edited = [this] {
        if (!m_showing) emit Edited();
    };
    // The strength box is left out here; its text is reported through StrengthLeft when the user
    // leaves it.
    for (QLineEdit* e :
         TabletFields() + MgFields() + QList<QLineEdit*>{edtTotT, edtTotM, edtPtNote})
        connect(e, &QLineEdit::textChanged, this, edited);
    connect(ckbTWD, &QCheckBox::toggled, this, edited);
    connect(memNCom, &QPlainTextEdit::textChanged, this, edited);

    for (const Dosing::DayKind kind : {Dosing::DayKind::Tablets, Dosing::DayKind::Mg})
        for (int d = 0; d < 7; ++d) {
            QLineEdit* field = DayField(kind, d);
            field->setValidator(new TDayValidator(field));
            field->installEventFilter(this);
            // textEdited, unlike textChanged, does not fire for setText. The owner can therefore
            // write recalculated values into the day fields without getting DayEdited back, and no
            // m_showing test is needed. An edit by the user raises both DayEdited and Edited.
            connect(field, &QLineEdit::textEdited, this, [this, kind, d, field](const QString& t) {
                emit DayEdited(kind, d, t, field->hasFocus());
            });
        }
    connect(cboPS, &TQVComboBox::OnExit, this, [this] { emit StrengthLeft(cboPS->Text()); });
    connect(btnDD, &QPushButton::clicked, this, &TNewEntryPage::DosingChangeClicked);
    connect(btnCanDose, &QPushButton::clicked, this, &TNewEntryPage::DosingCancelClicked);
    connect(btnNoINR, &QPushButton::clicked, this, &TNewEntryPage::ClearInrClicked);
    connect(btnMissedAppt, &QPushButton::clicked, this, &TNewEntryPage::MissedApptClicked);
    connect(btnClose, &QPushButton::clicked, this, &TNewEntryPage::EntryAccepted);
    connect(btnCanEnt, &QPushButton::clicked, this, &TNewEntryPage::EntryCancelled);
    // Return in the patient notice goes on to the comments.
    connect(edtPtNote, &QLineEdit::returnPressed, memNCom, [this] { memNCom->setFocus(); });
}

bool TNewEntryPage::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field) return QWidget::eventFilter(watched, event);
    // A field that is not in the tablets row counts as mg. This holds because the filter is
    // installed on the fourteen day fields alone; installing it on another line edit would report
    // that one as mg.
    const Dosing::DayKind kind =
        TabletFields().contains(field) ? Dosing::DayKind::Tablets : Dosing::DayKind::Mg;
    if (event->type() == QEvent::KeyPress) {
        // Typed characters: digits, Backspace and one decimal separator.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys without text, such as the arrows, and control characters other than Backspace skip
        // the check, so Tab and the shortcuts still work. Pasted text is left to the validator.
        // Returning true swallows a refused key before the field sees it.
        if (!text.isEmpty() && (text.at(0).isPrint() || text.at(0) == QChar(8)) &&
            !Dosing::AcceptDayKey(field->text(), field->selectedText(), text.at(0), Separator()))
            return true;
    } else if (event->type() == QEvent::FocusOut) {
        // The event still goes on to the field, which needs it for its own focus handling. Qt also
        // sends FocusOut when the window is deactivated, so DayLeft does not prove that the user
        // moved to another field.
        emit DayLeft(kind);
    }
    return QWidget::eventFilter(watched, event);
}

QLineEdit* TNewEntryPage::DayField(Dosing::DayKind kind, int day) const {
    // value() returns a null pointer for a day outside 0 to 6, which is why SelectDay tests the
    // result before using it.
    return (kind == Dosing::DayKind::Tablets ? TabletFields() : MgFields()).value(day);
}

void TNewEntryPage::SelectDay(Dosing::DayKind kind, int day, int start, int length) {
    if (QLineEdit* field = DayField(kind, day)) field->setSelection(start, length);
}

void TNewEntryPage::FocusStrength() {
    cboPS->Edit()->setFocus();
}

void TNewEntryPage::FocusFirstDay() {
    // A disabled widget does not take the focus, so Show must first have opened the day fields
    // with ChangeOpen set.
    edtCTSun->setFocus();
}

void TNewEntryPage::Show(const VisitDraft& visit) {
    // Stays set until the last control is filled. An early return added in between would leave
    // Edited silent from then on.
    m_showing = true;
    const DosingSchedule& s = visit.Schedule;
    const QList<QLineEdit*> tablets = TabletFields();
    const QList<QLineEdit*> mg = MgFields();
    for (int d = 0; d < 7; ++d) {
        // value() gives an empty string past the end of the list, so a schedule with fewer than
        // seven entries shows blank days.
        ShowText(tablets[d], s.Tablets.value(d));
        ShowText(mg[d], s.Mg.value(d));
    }
    ShowText(edtTotT, s.TotT);
    ShowText(edtTotM, s.TotM);
    // A strength from the list is selected by its index; one that is not in the list is shown as
    // plain text, so the stored value stays visible.
    if (cboPS->Text() != s.StrengthText) {
        const int item = Dosing::StrengthItems().indexOf(s.StrengthText);
        if (item >= 0)
            cboPS->SelectIndex(item);
        else
            cboPS->SetText(s.StrengthText);
    }
    if (gbxDailyDosing->title() != s.Caption) gbxDailyDosing->setTitle(s.Caption);
    // The day fields open only while the schedule is being changed.
    for (QLineEdit* f : TabletFields() + MgFields())
        f->setEnabled(s.ChangeOpen);
    // The totals open with the day fields, but just for a screen reader, because a disabled field
    // cannot be reached with Tab.
    edtTotT->setEnabled(s.ChangeOpen && ScreenReader);
    edtTotM->setEnabled(s.ChangeOpen && ScreenReader);
    // The strength is locked while the days are open, so the two are not edited at the same time.
    // The same flag turns the change button into OK and shows Cancel beside it.
    cboPS->setEnabled(!s.ChangeOpen);
    ShowText(btnDD, s.ChangeOpen ? "&OK" : "Change &daily dosing");
    btnCanDose->setVisible(s.ChangeOpen);
    ShowText(btnNoINR, visit.Inr.ClearedNow ? "&Undo" : "C&lear INR");
    ShowChecked(ckbTWD, s.RecordWeeklyDose);
    lblAM->setVisible(visit.Profile.TakesAMMeds == QLatin1String("1"));

    ShowText(lblFSentry,
             visit.Entry.InProgress ? "Flow Sheet Entry in Progress:" : "New Flow Sheet Entry:");
    ShowText(edtPtNote, visit.Entry.PatientNotice);
    ShowLines(memNCom, visit.Entry.Comments);
    m_showing = false;
}

void TNewEntryPage::Store(VisitDraft& visit) const {
    DosingSchedule& s = visit.Schedule;
    // The lists are emptied first because the loops append; without this a second Store would
    // leave fourteen entries instead of seven. ChangeOpen, the caption and the cleared-INR state
    // are not written, as the page just displays them.
    s.Tablets.clear();
    s.Mg.clear();
    for (QLineEdit* t : TabletFields())
        s.Tablets << t->text();
    for (QLineEdit* m : MgFields())
        s.Mg << m->text();
    s.TotT = edtTotT->text();
    s.TotM = edtTotM->text();
    s.StrengthText = cboPS->Text();
    s.RecordWeeklyDose = ckbTWD->isChecked();
    visit.Entry.PatientNotice = edtPtNote->text();
    visit.Entry.Comments = Paragraphs(memNCom);
}

// These four labels are not filled by Show, so the caller has to refresh them separately when the
// values change. The weekly dose is shown as passed in, not read from the mg total.
void TNewEntryPage::ShowEntryValues(const QString& inr, const QString& inrDate,
                                    const QString& noteDate, const QString& weeklyMg) {
    lblNINRval->setText(inr);
    lblNidate->setText(inrDate);
    lblNdate->setText(noteDate);
    lblNTWDval->setText(weeklyMg);
}

void TNewEntryPage::ShowNewPatient() {
    SetBase(cboPS, kRequiredColour);
    MarkRequired(lblPillStrength);
}

// Goes day by day rather than row by row: Sunday tablets, Sunday mg, Monday tablets and so on,
// then the two totals, sixteen fields in all. The caller applies the order.
QList<QWidget*> TNewEntryPage::DosingTabOrder() const {
    QList<QWidget*> order;
    const QList<QLineEdit*> tablets = TabletFields();
    const QList<QLineEdit*> mg = MgFields();
    for (int d = 0; d < 7; ++d)
        order << tablets[d] << mg[d];
    order << edtTotT << edtTotM;
    return order;
}

void TNewEntryPage::SetTextTabStops() {
    for (QWidget* w : std::initializer_list<QWidget*>{lblNINRval, lblNidate, lblNdate, lblNTWDval,
                                                      edtTotT, edtTotM})
        TabStop(w);
}

// The position in this list and in MgFields is the day number, so both must stay in Sunday to
// Saturday order; Show, Store and DayField all index by it.
QList<QLineEdit*> TNewEntryPage::TabletFields() const {
    return {edtCTSun, edtCTMon, edtCTTue, edtCTWed, edtCTThu, edtCTFri, edtCTSat};
}

QList<QLineEdit*> TNewEntryPage::MgFields() const {
    return {edtCMSun, edtCMMon, edtCMTue, edtCMWed, edtCMThu, edtCMFri, edtCMSat};
}
