// Every window of the program walked as a screen reader and as an eye would: each control has
// a name, and no caption needs more room than it has.

#include "access.h"
#include "clinicqueries.h"
#include "fBridgeComment.h"
#include "fCosign.h"
#include "fKalvera.h"
#include "fRDV.h"
#include "frmbroker.h"
#include "frmsignon.h"
#include "ftimeout.h"
#include "headerpanel.h"
#include "tsSTAT.h"
#include "uiwalk.h"
#include "visit/tsInfo.h"
#include "windowaccess.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class WindowWalkTest : public KalveraWindowTest {
protected:
    void SetUp() override {
        KalveraWindowTest::SetUp();
        RegisterWindowAccess();
    }

    void StartPatient(const QString& dfn = "106") {
        Start({"D=" + dfn});
        ASSERT_FALSE(window->Terminated());
        window->show();
        QApplication::processEvents();
    }

    // Each state of the main window that shows other controls: every tab, every inner page.
    void ForEachTab(const std::function<void(const QString&)>& visit) {
        for (int i = 0; i < window->pcMain->count(); ++i) {
            window->pcMain->setCurrentIndex(i);
            QApplication::processEvents();
            const QString tab = window->pcMain->tabText(i);
            if (window->pcMain->widget(i) == window->tsInfo) {
                QTabWidget* inner = window->tsInfo->pcInfo;
                for (int j = 0; j < inner->count(); ++j) {
                    inner->setCurrentIndex(j);
                    QApplication::processEvents();
                    visit(tab + " / " + inner->tabText(j));
                }
            } else {
                visit(tab);
            }
        }
    }

    void ExpectNothingCutOff() {
        ForEachTab([this](const QString& tab) {
            const QList<uiwalk::Clip> clips = uiwalk::ClippedCaptions(window.get(), true);
            EXPECT_TRUE(clips.isEmpty()) << tab.toStdString() << ":\n"
                                         << uiwalk::Describe(clips).toStdString();
        });
        const QList<uiwalk::Clip> hidden = uiwalk::ClippedCaptions(window.get(), false);
        EXPECT_TRUE(hidden.isEmpty()) << "shown later:\n" << uiwalk::Describe(hidden).toStdString();
    }

    // The windows besides the main one, shown the way the program shows them.
    std::vector<std::unique_ptr<QWidget>> Dialogs() {
        std::vector<std::unique_ptr<QWidget>> d;
        d.push_back(std::make_unique<TfrmSignon>());
        d.push_back(std::make_unique<TfrmTimeout>());
        d.push_back(std::make_unique<TfrmBroker>(window.get(), false));
        return d;
    }
};

QString Names(const QStringList& list) {
    return list.join(QLatin1Char('\n'));
}

TEST_F(WindowWalkTest, MainWindowNamesEveryControlOnEveryTab) {
    StartPatient();
    ForEachTab([this](const QString& tab) {
        const QStringList unnamed = uiwalk::UnnamedControls(window.get(), true);
        EXPECT_TRUE(unnamed.isEmpty()) << tab.toStdString() << ":\n"
                                       << Names(unnamed).toStdString();
    });
    const QStringList hidden = uiwalk::UnnamedControls(window.get(), false);
    EXPECT_TRUE(hidden.isEmpty()) << "shown later:\n" << Names(hidden).toStdString();
}

TEST_F(WindowWalkTest, DialogsNameEveryControl) {
    StartPatient();
    window->CreateBridgeCommentDlg();
    window->CreateEncounterWindow();
    std::vector<std::unique_ptr<QWidget>> dialogs = Dialogs();
    std::vector<QWidget*> all;
    for (auto& d : dialogs)
        all.push_back(d.get());
    all.push_back(window->BridgeCommentDlg());
    all.push_back(window->frmRDV);
    all.push_back(&window->CosignWindow());
    for (QWidget* dialog : all) {
        dialog->show();
        QApplication::processEvents();
        const QStringList unnamed = uiwalk::UnnamedControls(dialog, false);
        EXPECT_TRUE(unnamed.isEmpty()) << dialog->objectName().toStdString() << ":\n"
                                       << Names(unnamed).toStdString();
        dialog->hide();
    }
}

TEST_F(WindowWalkTest, NoCaptionIsCutOff) {
    StartPatient();
    ExpectNothingCutOff();

    window->CreateBridgeCommentDlg();
    window->CreateEncounterWindow();
    std::vector<std::unique_ptr<QWidget>> dialogs = Dialogs();
    std::vector<QWidget*> all;
    for (auto& d : dialogs)
        all.push_back(d.get());
    all.push_back(window->BridgeCommentDlg());
    all.push_back(window->frmRDV);
    all.push_back(&window->CosignWindow());
    for (QWidget* dialog : all) {
        dialog->show();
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
    auto name = [](QWidget* w) {
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    };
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
        ASSERT_NE(w, nullptr) << c.component;
        EXPECT_EQ(name(w), c.spoken) << c.component;
    }
    // A combo box's name is its value; its label names it through the labelled-by relation.
    QAccessibleInterface* goal = QAccessible::queryAccessibleInterface(child("cbxINRGoal"));
    const auto labels = goal->relations(QAccessible::Label);
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels[0].first->text(QAccessible::Name), "INR Goal:");

    auto* dc = qobject_cast<QAbstractButton*>(child("ckbDC"));
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dc)->text(QAccessible::Description),
              dc->isChecked() ? "to clear check mark press space bar" : "to check press space bar");
}

// A new clinic query replaces the heading and the list of the one before; long lines wrap.
TEST_F(WindowWalkTest, UtilitiesShowOnlyTheLastQuery) {
    StartPatient();
    window->pcMain->setCurrentWidget(window->tsSTAT);
    TClinicQueries* q = window->tsSTAT->Queries;
    q->btnXPC->click();
    EXPECT_TRUE(q->pnlPC->isVisible());
    q->btnLost->click();
    QApplication::processEvents();
    EXPECT_FALSE(q->pnlPC->isVisible());
    EXPECT_TRUE(q->pnlTWeek->isVisible());
    EXPECT_TRUE(q->lblBOX->text().endsWith(": Patients Lost to Follow-Up"));
    q->memTWeek->setPlainText(QString(300, QLatin1Char('x')).replace(10, 1, " "));
    QApplication::processEvents();
    EXPECT_FALSE(q->memTWeek->horizontalScrollBar()->isVisible());
    EXPECT_GT(q->memTWeek->width(), 400);
}

// The second clinic names an automatic primary indication, which the header shows.
TEST_F(WindowWalkTest, NoCaptionIsCutOffWithTheAutomaticIndication) {
    StartPatient("102");
    ASSERT_FALSE(window->pnlTop->lblAutoPrimIndic->isHidden());
    ExpectNothingCutOff();
}

} // namespace

namespace {
// Pictures of every tab into the folder $KALVERA_SHOTS, to look at (not a test).
TEST_F(WindowWalkTest, DISABLED_Screenshots) {
    StartPatient(qEnvironmentVariable("KALVERA_SHOT_PATIENT", "106"));
    const QString folder = qEnvironmentVariable("KALVERA_SHOTS", "/tmp");
    int n = 0;
    ForEachTab([&](const QString&) {
        window->grab().save(folder + "/tab" + QString::number(n++) + ".png");
    });
}

// Lists every control with what a screen reader hears (not a test).
TEST_F(WindowWalkTest, DISABLED_Dump) {
    StartPatient();
    window->CreateBridgeCommentDlg();
    window->CreateEncounterWindow();
    std::vector<std::unique_ptr<QWidget>> dialogs = Dialogs();
    std::vector<QWidget*> all{window.get()};
    for (auto& d : dialogs)
        all.push_back(d.get());
    all.push_back(window->BridgeCommentDlg());
    all.push_back(window->frmRDV);
    for (QWidget* w : all) {
        w->show();
        QApplication::processEvents();
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (c->window() != w || !uiwalk::IsNamedControl(c)) continue;
            QAccessibleInterface* i = QAccessible::queryAccessibleInterface(c);
            printf("%s|%s|%s|%s\n", qPrintable(w->objectName()), qPrintable(c->objectName()),
                   qPrintable(i ? i->text(QAccessible::Name) : QString()),
                   qPrintable(c->toolTip()));
        }
    }
}
} // namespace
