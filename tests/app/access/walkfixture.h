/*
 * Brings up the main window for one patient and leads a caller's function through its states,
 * naming each state while it is on screen. StartPatient has to come first, because the walks and
 * Dialogs() read the window it creates. ForEachTab goes through the tabs and hands the Exit tab to
 * ForEachExitBox, which opens and closes the boxes there in turn. Dialogs() builds the other
 * windows and returns plain pointers: the fixture owns most of them until the next call or the end
 * of the test, and the last three are reached through the main window.
 */
#pragma once

// The real main window against the training server, with every window and panel of the program
// at hand for walks over their controls.

#include "about.h"
#include "broker.h"
#include "clinicqueries.h"
#include "consultpanel.h"
#include "dischargereasons.h"
#include "fBridgeComment.h"
#include "fCosign.h"
#include "fKalvera.h"
#include "fRDV.h"
#include "frmbroker.h"
#include "frmerrmsg.h"
#include "frmsignon.h"
#include "frmsignonmsg.h"
#include "ftimeout.h"
#include "helpwindow.h"
#include "record/tsDem.h"
#include "reportproject.h"
#include "seldiv.h"
#include "serverselect.h"
#include "signonconfig.h"
#include "splash.h"
#include "tunnelprompts.h"
#include "vcedit.h"
#include "visit/tsExit.h"
#include "visit/tsInfo.h"
#include "windowaccess.h"
#include "windowfixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <functional>
#include <memory>
#include <vector>

class WindowWalkFixture : public KalveraWindowTest {
protected:
    void SetUp() override {
        KalveraWindowTest::SetUp();
        RegisterWindowAccess();
    }

    // The dialogs go while the main window still exists, because one of them was built with a
    // pointer to it and the base class destroys that window next.
    void TearDown() override {
        dialogs.clear();
        KalveraWindowTest::TearDown();
    }

    // The start-up runs inside the window's constructor, so Terminated() already tells here
    // whether it gave up. The patient is passed as one more argument: "106" becomes "D=106" after
    // the server's address and port.
    void StartPatient(const QString& dfn = "106") {
        Start({"D=" + dfn});
        ASSERT_FALSE(window->Terminated());
        window->show();
        QApplication::processEvents();
    }

    // Each state of the main window that shows other controls: every tab, every inner page, and
    // on the Exit tab each of its floating boxes.
    void ForEachTab(const std::function<void(const QString&)>& visit) {
        for (int i = 0; i < window->pcMain->count(); ++i) {
            window->pcMain->setCurrentIndex(i);
            QApplication::processEvents();
            const QString tab = window->pcMain->tabText(i);
            if (window->pcMain->widget(i) == window->tsInfo) {
                // This tab is visited only through its inner pages, since one of them is in front
                // at any time.
                QTabWidget* inner = window->tsInfo->pcInfo;
                for (int j = 0; j < inner->count(); ++j) {
                    inner->setCurrentIndex(j);
                    QApplication::processEvents();
                    // A page without a caption is labelled by its object name, so that a failure
                    // can still be traced to it.
                    const QString page = inner->tabText(j).isEmpty()
                                             ? inner->widget(j)->objectName()
                                             : inner->tabText(j);
                    visit(tab + " / " + page);
                }
            } else if (window->pcMain->widget(i) == window->tsDem) {
                // Visited first without the reminder. The second visit takes place only if the
                // button really opened the panel, and the cancel button is clicked in both cases
                // before the walk moves on.
                visit(tab);
                window->tsDem->btnRemind->click();
                QApplication::processEvents();
                if (window->tsDem->pnlRemind->isVisible()) visit(tab + " / reminder");
                window->tsDem->btnRemCan->click();
                QApplication::processEvents();
            } else if (window->pcMain->widget(i) == window->tsExit) {
                visit(tab);
                ForEachExitBox([&](const QString& box) { visit(tab + " / " + box); });
            } else {
                visit(tab);
            }
        }
    }

    // The letter boxes as their buttons open them, the consult panel with two consults, the
    // note editor of an interim note and the discharge note's reasons.
    void ForEachExitBox(const std::function<void(const QString&)>& visit) {
        TExitPage* exit = window->tsExit;
        for (QPushButton* opener : {exit->btnCV, exit->btnMA}) {
            if (!opener->isEnabled()) continue;
            opener->click();
            QApplication::processEvents();
            QGroupBox* box = opener == exit->btnCV ? exit->gbxCA : exit->gbxMA;
            // Some patients' letters are refused with a message.
            if (!box->isVisible()) continue;
            // The title becomes part of the state's label, which the naming test looks for.
            visit(box->title());
            (opener == exit->btnCV ? exit->btnCA : exit->btnMAClose)->click();
            QApplication::processEvents();
        }
        // Two fixed consults are handed straight to the panel, so the list has lines to walk
        // whichever patient is open.
        window->pnlConsult->ShowConsults(
            {"1^Anticoagulation consult^12/20/26", "2^Warfarin management consult^12/21/26"});
        window->pnlConsult->show();
        // Brings the panel above its siblings, which could otherwise cover it in a picture.
        window->pnlConsult->raise();
        QApplication::processEvents();
        visit("consults");
        window->pnlConsult->hide();

        exit->rbSoffice->setChecked(true);
        exit->btnInterimNote->click();
        QApplication::processEvents();
        EXPECT_TRUE(exit->gbxDC->isVisible());
        visit(exit->gbxDC->title());
        // While a note is being edited this button reads "Cancel", so the click closes the editor
        // and clears the way for the discharge reasons.
        exit->btnDC->click();
        QApplication::processEvents();

        exit->btnDCstart->click();
        QApplication::processEvents();
        EXPECT_TRUE(exit->pnlDCTop->isVisible());
        visit("discharge reasons");
        exit->btnDCGClose->click();
        QApplication::processEvents();

        // Qt refuses to uncheck the chosen button of an auto-exclusive group. Lifting the
        // exclusivity for a moment lets the choice made above be taken back, so the walk does not
        // leave a visit type selected.
        exit->rbSoffice->setAutoExclusive(false);
        exit->rbSoffice->setChecked(false);
        exit->rbSoffice->setAutoExclusive(true);
    }

    // The windows and panels besides the main window, as the program shows them (the main
    // window must have started).
    std::vector<QWidget*> Dialogs() {
        // Destroys the set of an earlier call, so pointers kept from that call must not be used
        // any more.
        dialogs.clear();
        dialogs.push_back(std::make_unique<TfrmSignon>());
        dialogs.push_back(std::make_unique<TfrmTimeout>());
        dialogs.push_back(std::make_unique<TfrmBroker>(window.get(), false));
        dialogs.push_back(std::make_unique<TfrmSignonMsg>());
        dialogs.push_back(std::make_unique<TfrmErrMsg>());
        dialogs.push_back(std::make_unique<TfrmSignonProperties>());
        dialogs.push_back(std::make_unique<TSelDivForm>());
        dialogs.push_back(std::make_unique<TfrmServerSelect>(
            QStringList{"127.0.0.1;9200", "norvane.kovan.example;9200"}));
        dialogs.push_back(std::make_unique<TfrmAddServer>());
        // The same class is built twice because it is walked both as a user name prompt and as a
        // password prompt.
        dialogs.push_back(std::make_unique<TfrmTunnelPrompt>(TfrmTunnelPrompt::UserName));
        dialogs.push_back(std::make_unique<TfrmTunnelPrompt>(TfrmTunnelPrompt::Password));
        dialogs.push_back(std::make_unique<TfrmVCEdit>(vcBroker, "COUMADIN1"));
        dialogs.push_back(std::make_unique<TfrmSplashKalvera>());
        dialogs.push_back(std::make_unique<TfrmAbout>(QCoreApplication::applicationFilePath()));
        dialogs.push_back(std::make_unique<THelpWindow>());
        dialogs.push_back(std::make_unique<OutputOptionsDialog>(ReportDestination::Ask));
        // Failure messages and picture files identify a dialog by its object name, so this one is
        // given a name here.
        dialogs.back()->setObjectName("OutputOptionsDialog");
        // Both windows must be created before their pointers are read below.
        window->CreateBridgeCommentDlg();
        window->CreateEncounterWindow();
        std::vector<QWidget*> all;
        for (auto& d : dialogs)
            all.push_back(d.get());
        all.push_back(window->BridgeCommentDlg());
        all.push_back(window->frmRDV);
        all.push_back(&window->CosignWindow());
        return all;
    }

    // Declared before the dialogs, so it is destroyed after them; the editor built in Dialogs() is
    // given this broker.
    TDUVUrizod vcBroker;
    std::vector<std::unique_ptr<QWidget>> dialogs;
};
