// Every window of the program walked as a screen reader and as an eye would: each control has
// a name, and no caption needs more room than it has.

#include "access.h"
#include "fBridgeComment.h"
#include "fKalvera.h"
#include "fRDV.h"
#include "headerpanel.h"
#include "frmbroker.h"
#include "frmsignon.h"
#include "ftimeout.h"
#include "uiwalk.h"
#include "visit/tsInfo.h"
#include "windowaccess.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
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
        EXPECT_TRUE(hidden.isEmpty()) << "shown later:\n"
                                      << uiwalk::Describe(hidden).toStdString();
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
    for (QWidget* dialog : all) {
        dialog->show();
        QApplication::processEvents();
        const QStringList unnamed = uiwalk::UnnamedControls(dialog, false);
        EXPECT_TRUE(unnamed.isEmpty())
            << dialog->objectName().toStdString() << ":\n" << Names(unnamed).toStdString();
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
    for (QWidget* dialog : all) {
        dialog->show();
        QApplication::processEvents();
        const QList<uiwalk::Clip> clips = uiwalk::ClippedCaptions(dialog, false);
        EXPECT_TRUE(clips.isEmpty())
            << dialog->objectName().toStdString() << ":\n" << uiwalk::Describe(clips).toStdString();
        dialog->hide();
    }
}

// The second clinic names an automatic primary indication, which the header shows.
TEST_F(WindowWalkTest, NoCaptionIsCutOffWithTheAutomaticIndication) {
    StartPatient("102");
    ASSERT_FALSE(window->pnlTop->lblAutoPrimIndic->isHidden());
    ExpectNothingCutOff();
}

} // namespace

namespace {
// KALVERA_ACCESS_DUMP=1: lists every control with what a screen reader hears (not a test).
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
