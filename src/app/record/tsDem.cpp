/*
 * Builds a page of figures beside an INR chart, with a pop-up panel for entering a reminder. Show
 * fills the controls from a VisitDraft and Store copies the reminder's date and text back; in
 * between, changes to those two controls raise Edited. The percent-in-goal and show-rate figures
 * come as raw lines, handed in by a caller or, after the switch button, fetched by a remote call,
 * and helpers turn them into label texts. Time in range is worked out from the chart's own table,
 * so it depends on the chart's points as well as on the goal.
 */
#include "tsDem.h"

#include "calllayer.h"
#include "dates.h"
#include "inrchartview.h"
#include "messagebox.h"
#include "pieces.h"
#include "recordhost.h"
#include "recordlogic.h"
#include "speech.h"
#include "statistics.h"
#include "timeinrange.h"
#include "uikit.h"
#include "visitdraft.h"

#include <QDate>
#include <QFrame>

using namespace UiKit;

TDemographicsPage::TDemographicsPage(QWidget* parent) : QWidget(parent) {
    setObjectName("tsDem");
    chrtINR = Named(new TInrChartView(this), "chrtINR", 4, 4, 420, 350);

    gbxPC = Group(this, "gbxPC", kPercentInGoalStable, 430, 2, 172, 78);
    gbxPC->setToolTip("Excludes visits in which the patient was considered COMPLEX");
    lbldenom = Label(gbxPC, "lbldenom", {}, 8, 22, 110);
    lblPCgoal = Label(gbxPC, "lblPCgoal", {}, 120, 22, 46);
    QFont bold = lblPCgoal->font();
    bold.setBold(true);
    lblPCgoal->setFont(bold);
    btnSwitch = Button(gbxPC, "btnSwitch", "&Switch", 8, 46, 70);
    btnSwitch->setToolTip("This button toggles Percent in Goal to include or exclude visits in "
                          "which the patient was considered Complex");

    gbxTTR = Group(this, "gbxTTR", "Time in Range:", 430, 84, 172, 62);
    Label(gbxTTR, "lblTTR6cap", "last 6 months:", 8, 20, 110);
    lblTTR6 = Label(gbxTTR, "lblTTR6", {}, 120, 20, 46);
    Label(gbxTTR, "lblTTR12cap", "last 12 months:", 8, 40, 110);
    lblTTR12 = Label(gbxTTR, "lblTTR12", {}, 120, 40, 46);
    lblTTR6->setFont(bold);
    lblTTR12->setFont(bold);

    gbxShow = Group(this, "gbxShow", "Show Rate", 430, 150, 172, 48);
    lblPctOfVisits = Label(gbxShow, "lblPctOfVisits", {}, 8, 22, 110);
    lblRSR = Label(gbxShow, "lblRSR", {}, 120, 22, 46);
    lblRSR->setFont(bold);

    gbxLastHCT = Group(this, "gbxLastHCT", "Last HCT", 430, 202, 172, 48);
    lblHCT = Label(gbxLastHCT, "lblHCT", {}, 8, 22, 50);
    lblHCT->setFont(bold);
    lblHCTdate = Label(gbxLastHCT, "lblHCTdate", {}, 64, 22, 100);

    btnRemind = Button(this, "btnRemind", "Set &Reminder", 430, 258, 110);

    // Wider than the column to its left, so that its buttons' captions fit.
    pnlRemind = Named(new QFrame(this), "pnlRemind", 398, 202, 204, 160);
    pnlRemind->setFrameShape(QFrame::Panel);
    pnlRemind->setFrameShadow(QFrame::Raised);
    pnlRemind->setAutoFillBackground(true);
    QPalette yellow = pnlRemind->palette();
    yellow.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0x80));
    pnlRemind->setPalette(yellow);
    Label(pnlRemind, "lblRemDate", "Reminder Date:", 6, 6, 90);
    dtpRemind = DatePicker(pnlRemind, "dtpRemind", 6, 22, 110);
    Label(pnlRemind, "lblRemText", "Reminder Text:", 6, 46, 90);
    memRemind = Memo(pnlRemind, "memRemind", 6, 62, 192, 62);
    btnRemClear = Button(pnlRemind, "btnRemClear", "C&lear Reminder", 6, 130, 92, 24);
    btnRemOK = Button(pnlRemind, "btnRemOK", "&OK", 102, 130, 44, 24);
    btnRemCan = Button(pnlRemind, "btnRemCan", "&Cancel", 150, 130, 48, 24);
    pnlRemind->hide();

    connect(btnSwitch, &QPushButton::clicked, this, &TDemographicsPage::btnSwitchClick);
    connect(btnRemind, &QPushButton::clicked, this, &TDemographicsPage::btnRemindClick);
    connect(btnRemCan, &QPushButton::clicked, this, &TDemographicsPage::btnRemCanClick);
    connect(btnRemOK, &QPushButton::clicked, this, &TDemographicsPage::btnRemOKClick);
    connect(btnRemClear, &QPushButton::clicked, this, &TDemographicsPage::btnRemClearClick);
    // m_showing is true while Show fills the date and the memo, so loading a draft is not reported
    // as a user's edit. The date that btnRemindClick sets does count as an edit.
    const auto edited = [this] {
        if (!m_showing) emit Edited();
    };
    connect(dtpRemind, &QDateEdit::dateChanged, this, edited);
    connect(memRemind, &QPlainTextEdit::textChanged, this, edited);
}

void TDemographicsPage::Show(const VisitDraft& visit) {
    m_showing = true;
    ShowText(lblHCT, visit.Hct.Value);
    ShowText(lblHCTdate, visit.Hct.Date);
    if (gbxLastHCT->title() != visit.Hct.Caption) gbxLastHCT->setTitle(visit.Hct.Caption);

    const PatientProfile& p = visit.Profile;
    ShowDate(dtpRemind, p.ReminderDate);
    ShowLines(memRemind, p.ReminderLines);
    const bool held =
        p.Reminder == ReminderState::Held || p.Reminder == ReminderState::NoticePending;
    // The caption doubles as state: btnRemindClick compares it with "Set &Reminder" to tell a new
    // reminder from a held one, so the wording must stay the same in both places.
    ShowText(btnRemind, held ? "View &Reminder" : "Set &Reminder");

    // The title carries the goal once there is one.
    if (!p.Goal.isEmpty() || m_goalShown) {
        // Once a goal has been shown this stays true, so that a goal which later becomes empty
        // still reaches the chart; otherwise the old goal would remain in the title.
        m_goalShown = true;
        if (chrtINR->Title() != ChartTitle(p.Goal)) chrtINR->SetGoal(p.Goal);
    }
    ShowTimeInRange(p.Goal, visit.Session.Today());
    m_showing = false;
}

void TDemographicsPage::Store(VisitDraft& visit) const {
    visit.Profile.ReminderDate = dtpRemind->date();
    visit.Profile.ReminderLines = Paragraphs(memRemind);
}

void TDemographicsPage::GreyPercentInGoal() {
    lblPCgoal->setStyleSheet("color: grey;");
    m_percentInGoalOtherGoal = true;
}

void TDemographicsPage::ToggleGroups() {
    // isHidden reads each widget's own setting, so the toggle also works while the page is not on
    // screen, when isVisible would be false for all of them. A second call restores the first
    // state.
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnRemind, chrtINR, gbxLastHCT, gbxPC, gbxTTR, gbxShow})
        w->setVisible(w->isHidden());
}

void TDemographicsPage::FocusChart() {
    chrtINR->setFocus();
}

void TDemographicsPage::SetTextTabStops() {
    for (QWidget* w : std::initializer_list<QWidget*>{lblPCgoal, lbldenom, gbxPC, lblTTR6, lblTTR12,
                                                      gbxTTR, lblRSR, lblPctOfVisits, gbxShow,
                                                      lblHCT, lblHCTdate, gbxLastHCT, chrtINR})
        TabStop(w);
}

void TDemographicsPage::ShowPercentInGoal(const QString& line) {
    // The raw line is kept because PercentInGoalShown hands it out together with the caption and
    // the other-goal flag.
    m_percentInGoalLine = line;
    const PercentInGoalTexts t = PercentInGoal(line);
    lblPCgoal->setText(t.PCgoal);
    lbldenom->setText(t.Denom);
}

PercentInGoalFigure TDemographicsPage::PercentInGoalShown() const {
    return {gbxPC->title(), m_percentInGoalLine, m_percentInGoalOtherGoal};
}

void TDemographicsPage::ShowTimeInRange(const QString& goal, const QDate& today) {
    const InrChartTable& chart = chrtINR->Table();
    // The summary is worked out again only when the goal, the day or the number of chart points
    // differs from last time. m_ttrPoints starts at -1, so the first call does not stop here.
    if (goal == m_ttrGoal && today == m_ttrToday && chart.Count() == m_ttrPoints) return;
    m_ttrGoal = goal;
    m_ttrToday = today;
    m_ttrPoints = chart.Count();
    const TimeInRangeTexts t = TimeInRangeSummary(chart, goal, today);
    lblTTR6->setText(t.Short);
    lblTTR12->setText(t.Long);
    // The labels have no hint of their own: the group's shows over them.
    gbxTTR->setToolTip(t.Hint);
}

void TDemographicsPage::ShowRateLine(const QString& line) {
    const ShowRateTexts t = ShowRate(line);
    lblRSR->setText(t.RSR);
    lblPctOfVisits->setText(t.PctOfVisits);
}

void TDemographicsPage::btnSwitchClick() {
    // The group's title is the only record of which variant is shown: from it come both the next
    // caption and the matching request parameter. The new texts are spoken last, because Speak
    // reads them from the labels that ShowPercentInGoal has just filled.
    const GoalSwitch next = SwitchPercentInGoal(gbxPC->title());
    gbxPC->setTitle(next.Caption);
    const QString line = CallRemoteValue("QVZT1 PCGOAL", {RecordHost().DFN(), next.Parameter});
    ShowPercentInGoal(line);
    Speech::Speak({gbxPC->title(), lbldenom->text(), lblPCgoal->text()});
}

void TDemographicsPage::btnRemindClick() {
    pnlRemind->show();
    // The panel starts at 398,202 and measures 204 by 160, so it overlaps the chart's right edge,
    // the last-HCT group and btnRemind. Raising it puts it above these siblings.
    pnlRemind->raise();
    // Only a new reminder starts from today's date; a held one keeps its own.
    if (btnRemind->text() == QLatin1String("Set &Reminder")) dtpRemind->setDate(Dates::Today());
    dtpRemind->setFocus();
    Speech::Speak("Enter the date of the Reminder.");
}

void TDemographicsPage::btnRemCanClick() {
    // Only hides the panel: the date and text stay in the controls, where Store reads them.
    pnlRemind->hide();
}

void TDemographicsPage::btnRemOKClick() {
    const QStringList lines = MemoTextLines(memRemind->toPlainText());
    if (lines.isEmpty()) {
        ShowMessageBox("Please enter the reminder text", "Reminder Text Needed",
                       MB_OK | MB_ICONWARNING);
        return;
    }
    // Today is refused as well: on 10 May the earliest date accepted is 11 May. The panel stays
    // open after either refusal, so the user can correct the entry.
    if (dtpRemind->date() <= Dates::Today()) {
        ShowMessageBox("Reminder date must be in the future", "Future Dates Only",
                       MB_OK | MB_ICONWARNING);
        return;
    }
    // Emitted before the messages, so listeners learn of the reminder whether or not the user then
    // leaves the program.
    emit ReminderHeld();
    pnlRemind->hide();
    ShowMessageBox("Reminder Set", "Reminder Complete", MB_OK | MB_ICONINFORMATION);
    if (RecordHost().IsNewPatient()) return;
    if (ShowMessageBox("Do you want to EXIT the program at this time?", "Exit Now?",
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Reached only when the patient is not new and the user chose to exit. The memo's lines travel
    // as one parameter joined by '^', and the call is made before the window closes.
    CallRemoteValue("QVZT2 REMIND", {RecordHost().DFN(), Dates::ShortDate(dtpRemind->date()),
                                     MemoLines(memRemind->toPlainText()).join(QLatin1Char('^'))});
    window()->close();
}

void TDemographicsPage::btnRemClearClick() {
    // The controls are left as they are; the signal alone carries the clearing to whoever listens.
    emit ReminderCleared();
    pnlRemind->hide();
    ShowMessageBox("Reminder will be eliminated upon completion.", "Reminder Cleared",
                   MB_OK | MB_ICONWARNING);
}
