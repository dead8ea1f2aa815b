// Every window of the program walked as a screen reader and as an eye would: each control has
// a name, and no caption needs more room than it has.

#include "access.h"
#include "dischargereasons.h"
#include "headerpanel.h"
#include "tsSTAT.h"
#include "uiwalk.h"
#include "walkfixture.h"

#include "qvlistbox.h"
#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// Adds to the shared fixture the cut-off check that two of the tests below run, each with a
// different patient.
class WindowWalkTest : public WindowWalkFixture {
protected:
    // Needs StartPatient first, since the walk reads the main window it creates. The checks are
    // EXPECTs, so one run reports the clipped captions of each state instead of stopping at the
    // first.
    void ExpectNothingCutOff() {
        ForEachTab([this](const QString& tab) {
            const QList<uiwalk::Clip> clips = uiwalk::ClippedCaptions(window.get(), true);
            EXPECT_TRUE(clips.isEmpty()) << tab.toStdString() << ":\n"
                                         << uiwalk::Describe(clips).toStdString();
        });
        // The second pass takes hidden controls too, which catches captions that no walked state
        // brought up. It runs once, in whatever state the walk left the window.
        const QList<uiwalk::Clip> hidden = uiwalk::ClippedCaptions(window.get(), false);
        EXPECT_TRUE(hidden.isEmpty()) << "shown later:\n" << uiwalk::Describe(hidden).toStdString();
    }
};

// Puts each path on a line of its own, so a failure message reads as a list.
QString Names(const QStringList& list) {
    return list.join(QLatin1Char('\n'));
}

// Checks two things: that the controls have names, and that the walk really reached the boxes of
// the Exit tab, which the fixture may skip without failing.
TEST_F(WindowWalkTest, MainWindowNamesEveryControlOnEveryTab) {
    StartPatient();
    QStringList states;
    ForEachTab([this, &states](const QString& tab) {
        // Remembers the label of each visited state for the check at the end of the test.
        states << tab;
        const QStringList unnamed = uiwalk::UnnamedControls(window.get(), true);
        EXPECT_TRUE(unnamed.isEmpty()) << tab.toStdString() << ":\n"
                                       << Names(unnamed).toStdString();
    });
    const QStringList hidden = uiwalk::UnnamedControls(window.get(), false);
    EXPECT_TRUE(hidden.isEmpty()) << "shown later:\n" << Names(hidden).toStdString();
    // ForEachExitBox passes over a letter box whose button is disabled or whose box stays hidden,
    // so without this loop the test could pass without having looked at it. The labels are built
    // from captions: tab "Exit" and box title "Completed Visit Letter" give "Exit / Completed
    // Visit Letter". Renaming a tab or a box therefore means changing this list as well.
    for (const char* box :
         {"Exit / Completed Visit Letter", "Exit / Missed Appointment Letter", "Exit / consults",
          "Exit / Interim Progress Note", "Exit / discharge reasons"})
        EXPECT_TRUE(states.contains(box)) << box << " not walked: " << Names(states).toStdString();
}

// Passes visibleOnly as false, so parts of a dialog that stay hidden until later need names too.
TEST_F(WindowWalkTest, DialogsNameEveryControl) {
    StartPatient();
    for (QWidget* dialog : Dialogs()) {
        // Showing the dialog and running the pending events lets its show handling finish before
        // the controls are read.
        dialog->show();
        QApplication::processEvents();
        const QStringList unnamed = uiwalk::UnnamedControls(dialog, false);
        EXPECT_TRUE(unnamed.isEmpty()) << dialog->objectName().toStdString() << ":\n"
                                       << Names(unnamed).toStdString();
        // Takes the dialog off the screen before the next one comes up; the object itself lives
        // on, since the loop does not own it.
        dialog->hide();
    }
}

// Measures with the widgets on screen, because the room a caption has is known only once the
// layout has run.
TEST_F(WindowWalkTest, NoCaptionIsCutOff) {
    StartPatient();
    ExpectNothingCutOff();

    for (QWidget* dialog : Dialogs()) {
        dialog->show();
        // Showing a window only queues part of its layout work. Measuring before the events are
        // handled could compare a text with a size the user never sees.
        QApplication::processEvents();
        const QList<uiwalk::Clip> clips = uiwalk::ClippedCaptions(dialog, false);
        EXPECT_TRUE(clips.isEmpty()) << dialog->objectName().toStdString() << ":\n"
                                     << uiwalk::Describe(clips).toStdString();
        dialog->hide();
    }
}

// What the screen reader hears for the controls whose texts are given, and how a check box is
// operated.
TEST_F(WindowWalkTest, SpokenTextsOfTheMainWindow) {
    StartPatient();
    // Asks Qt's accessibility layer, not the widget, so the test sees the text a screen reader
    // gets. The widget must exist, because the interface is used without a check.
    auto name = [](QWidget* w) {
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    };
    // Finds a control by its exact, case-sensitive object name and gives null when there is none.
    // The cast on the last return is needed because both returns of the lambda must have the same
    // type.
    auto child = [this](const char* objectName) {
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->objectName() == QLatin1String(objectName)) return w;
        return static_cast<QWidget*>(nullptr);
    };
    const struct {
        const char* component;
        const char* spoken;
    } cases[] = {
        {"ckbDC", "Discharged from Clinic"},
        {"memMCother", "Enter comments pertaining to the compication(s)"},
        {"btnCloseInstr", "Close New Patient Entry Instructions"},
        {"edtStop", "Stop Date:"},
        {"edtCTSun", "Sunday tablets"},
    };
    EXPECT_EQ(name(window.get()), "Kalvera");
    for (const auto& c : cases) {
        QWidget* w = child(c.component);
        // Stops the test at a missing control, before name() would use the null pointer, and says
        // which one it was.
        ASSERT_NE(w, nullptr) << c.component;
        EXPECT_EQ(name(w), c.spoken) << c.component;
    }
    // A combo box's name is its value; its label names it through the labelled-by relation.
    QAccessibleInterface* goal = QAccessible::queryAccessibleInterface(child("cbxINRGoal"));
    // Each relation is a pair of the related object's interface and the kind of relation, so first
    // is the label. The list is checked for being empty before its first entry is read.
    const auto labels = goal->relations(QAccessible::Label);
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels[0].first->text(QAccessible::Name), "INR Goal:");

    // The description tells which way the space bar will switch the box, so the expected text is
    // picked from the present state and the check holds whether the patient starts discharged or
    // not.
    auto* dc = qobject_cast<QAbstractButton*>(child("ckbDC"));
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dc)->text(QAccessible::Description),
              dc->isChecked() ? "to clear check mark press space bar" : "to check press space bar");
}

// The texts of the Exit tab's boxes and of the discharge reasons, as name or description, and
// the note buttons' texts as their captions change.
TEST_F(WindowWalkTest, SpokenTextsOfTheExitTab) {
    StartPatient();
    // Joins name and description with " | ". A text is then found by contains() in whichever of
    // the two holds it, while startsWith("Cancel |") further down accepts only a name that is
    // exactly "Cancel".
    auto spoken = [](QWidget* w) {
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
        return i->text(QAccessible::Name) + " | " + i->text(QAccessible::Description);
    };
    TExitPage* exit = window->tsExit;
    TDischargeReasons& reasons = *exit->pnlDCTop;
    const struct {
        QWidget* control;
        const char* text;
    } cases[] = {
        {exit->rbMC, "Click to indicate that Medications have changed with the current visit."},
        {exit->rbNoMC, "Click to indicate that no Medication changes were initiated during the "
                       "current visit."},
        {exit->memCL, "Enter any additional text that you'd like appended to the letter."},
        {exit->btnCA, "Click to close Completed Visit Letter dialog"},
        {exit->btnDCGClose, "Click to close note entry dialog."},
        {window->pnlConsult->lbxConsult,
         "Select the consult request to which the Anticoagulation activities should be linked."},
        {reasons.ckbPMove, "Check to indicate that the patient moved to a different service area."},
        {reasons.edtPMove, "Enter the name of the clinic to which anticoagulation management is "
                           "being transferred."},
        {reasons.ckbPViol, "Check to indicate that the patient is being discharged for violating "
                           "the terms of the treatment agreement."},
        {reasons.ckbPtDC, "Check to indicate that the patient was discharged by a specific person"},
        {reasons.edtPDC, "Enter the person responsible for discharging the patient."},
        {reasons.dtpDC, "Enter the date on which the patient was discharged."},
        {reasons.memDC, "Enter text that will be appended to the body of the discharge note."},
        {reasons.ckbOther, "Check to indicate any other disposition."},
        {exit->btnDC, "Click to view and edit Progress Note."},
        {exit->btnDCsign, "Click to apply your electronic signature to the Progress Note."},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(spoken(c.control).contains(QString::fromUtf8(c.text)))
            << c.control->objectName().toStdString() << ": " << spoken(c.control).toStdString();

    // isVisible() is true only when the parents are visible too, so the Exit tab has to be in
    // front before the note box can be checked.
    window->pcMain->setCurrentWidget(exit);
    // The visit type is chosen before the interim note is asked for, the same order the fixture's
    // walk of the Exit boxes uses.
    exit->rbSoffice->setChecked(true);
    exit->btnInterimNote->click();
    // Ends the test if the note editor did not open, since the texts that follow belong to the
    // buttons while a note is being edited.
    ASSERT_TRUE(exit->gbxDC->isVisible());
    EXPECT_TRUE(spoken(exit->btnDC).contains("Click to discard changes to Progress Note."));
    EXPECT_TRUE(
        spoken(exit->btnDCsign).contains("Click to submit the changes to the Progress Note."));
    EXPECT_TRUE(spoken(exit->btnDC).startsWith("Cancel |")) << spoken(exit->btnDC).toStdString();
}

// A new clinic query replaces the heading and the list of the one before; long lines wrap.
TEST_F(WindowWalkTest, UtilitiesShowOnlyTheLastQuery) {
    StartPatient();
    window->pcMain->setCurrentWidget(window->tsSTAT);
    TClinicQueries* q = window->tsSTAT->Queries;
    // Opens the first query's panel so that the second query has something to replace.
    q->btnXPC->click();
    EXPECT_TRUE(q->pnlPC->isVisible());
    q->btnLost->click();
    QApplication::processEvents();
    EXPECT_FALSE(q->pnlPC->isVisible());
    EXPECT_TRUE(q->pnlTWeek->isVisible());
    EXPECT_TRUE(q->lblBOX->text().endsWith(": Patients Lost to Follow-Up"));
    // Builds 10 letters, a blank and 289 more letters. Wrapping at blanks alone would leave the
    // long run in one piece, so the missing scroll bar below shows that the box also breaks inside
    // a word.
    q->memTWeek->setPlainText(QString(300, QLatin1Char('x')).replace(10, 1, " "));
    QApplication::processEvents();
    EXPECT_FALSE(q->memTWeek->horizontalScrollBar()->isVisible());
    EXPECT_GT(q->memTWeek->width(), 400);
}

// The second clinic names an automatic primary indication, which the header shows.
TEST_F(WindowWalkTest, NoCaptionIsCutOffWithTheAutomaticIndication) {
    StartPatient("102");
    // Guards the purpose of the test: with the label hidden it would merely repeat the plain
    // cut-off test. isHidden() asks about the label itself and does not depend on whether its
    // parents are on screen.
    ASSERT_FALSE(window->pnlTop->lblAutoPrimIndic->isHidden());
    ExpectNothingCutOff();
}

} // namespace

namespace {
// Pictures of every tab into the folder $KALVERA_SHOTS, to look at (not a test).
TEST_F(WindowWalkTest, DISABLED_Screenshots) {
    // The patient and the folder come from the environment, with defaults. The DISABLED_ prefix
    // keeps googletest from running this unless disabled tests are asked for.
    StartPatient(qEnvironmentVariable("KALVERA_SHOT_PATIENT", "106"));
    const QString folder = qEnvironmentVariable("KALVERA_SHOTS", "/tmp");
    int n = 0;
    ForEachTab([&](const QString&) {
        // Files are numbered in walking order, tab0.png, tab1.png and so on, since the labels
        // contain slashes. A letter box that is skipped for one patient shifts the numbers after
        // it.
        window->grab().save(folder + "/tab" + QString::number(n++) + ".png");
    });
    for (QWidget* dialog : Dialogs()) {
        dialog->show();
        QApplication::processEvents();
        // The file takes its name from the dialog's object name, so a dialog needs one to get a
        // usable picture.
        dialog->grab().save(folder + "/" + dialog->objectName() + ".png");
        dialog->hide();
    }
}

// Lists every control with what a screen reader hears (not a test).
TEST_F(WindowWalkTest, DISABLED_Dump) {
    StartPatient();
    std::vector<QWidget*> all = Dialogs();
    // Puts the main window in front of the dialogs, so its controls are listed first.
    all.insert(all.begin(), window.get());
    for (QWidget* w : all) {
        w->show();
        QApplication::processEvents();
        for (QWidget* c : w->findChildren<QWidget*>()) {
            // findChildren also descends into separate windows parented to this one. Comparing
            // window() keeps their controls out of this window's listing.
            if (c->window() != w || !uiwalk::IsNamedControl(c)) continue;
            QAccessibleInterface* i = QAccessible::queryAccessibleInterface(c);
            // One line per control: window, control, spoken name and tool tip, separated by bars.
            // A control without an accessible interface gets an empty name.
            printf("%s|%s|%s|%s\n", qPrintable(w->objectName()), qPrintable(c->objectName()),
                   qPrintable(i ? i->text(QAccessible::Name) : QString()),
                   qPrintable(c->toolTip()));
        }
    }
}
} // namespace
