// The main window's frame: pages, menus, help and the routines that show, hide and order
// groups of controls.

#include "fKalvera.h"

#include "about.h"
#include "callhistory.h"
#include "clinical/tsComplications.h"
#include "clinicqueries.h"
#include "editmenu.h"
#include "frmbroker.h"
#include "headerpanel.h"
#include "helpopener.h"
#include "inrchartview.h"
#include "newpatientpanel.h"
#include "qvcombobox.h"
#include "record/speech.h"
#include "record/tsDem.h"
#include "record/tsFlow.h"
#include "record/tsSTAT.h"
#include "record/tsUp.h"
#include "scaleform.h"
#include "tabkeys.h"
#include "visit/tsExit.h"
#include "visit/tsInfo.h"
#include "visit/tsNewFSEntry.h"
#include "visit/tsOLD.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Stores the help data as dynamic properties on the page itself. HelpContextOf reads the number
// back, so a new page needs only a call here to get its own F1 topic.
void SetHelp(QWidget* page, int context, const QString& keyword) {
    page->setProperty("HelpContext", context);
    page->setProperty("HelpKeyword", keyword);
}

} // namespace

// Creates the header, the pages and the tab widget that ConnectFiling and ConnectNotes connect to,
// so it has to run before both.
void TfrmKalvera::BuildFrame() {
    setFont(ProgramFont(font()));

    auto* client = new QWidget(this);
    client->setObjectName("pnlClient");
    // The client area has a fixed size, and the positions below are worked out from it. BuildMenus
    // repeats 609 and 593 for the window, so the numbers must change together.
    client->setFixedSize(609, 593);
    setCentralWidget(client);

    pnlTop = new THeaderPanel(client);
    pnlTop->setGeometry(0, 0, 609, 187);

    pcMain = new QTabWidget(client);
    pcMain->setObjectName("pcMain");
    // The tabs are aligned with the bottom edge: 593 - 385 puts their top at 208, and they end at
    // 593. The header ends at 187, which leaves a gap of 21 pixels.
    pcMain->setGeometry(0, 593 - 385, 609, 385);
    pcMain->setTabPosition(QTabWidget::South);
    pcMain->tabBar()->setStyleSheet(
        "QTabBar::tab { width: 100px; padding: 3px 0px; font-size: 8pt; }"
        "QTabBar::tab:hover { background: #cde4f7; }");

    // The pages are created without a parent; addTab then makes the tab widget their owner, so
    // they are not deleted separately.
    tsDem = new TDemographicsPage;
    tsUp = new TPreferencesPage;
    tsFlow = new TFlowsheetPage;
    tsInfo = new TEnterInformationPage;
    tsExit = new TExitPage;
    tsSTAT = new TUtilitiesPage;
    pcMain->addTab(tsDem, "Demographics");
    pcMain->addTab(tsUp, "Pt Preferences");
    pcMain->addTab(tsFlow, "Flowsheet");
    pcMain->addTab(tsInfo, "Enter Information");
    pcMain->addTab(tsExit, "Exit");
    pcMain->addTab(tsSTAT, "Utilities");
    SetHelp(tsDem, 1000, "Demographics");
    SetHelp(tsUp, 1100, "Patient Preferences");
    SetHelp(tsFlow, 1200, "Flowsheet");
    SetHelp(tsInfo, 1300, "Enter Information");
    SetHelp(tsExit, 1400, "Exit");
    SetHelp(tsSTAT, 1500, "Utilities");
    // The inner pages have numbers of their own, which CurrentHelpContext prefers to the 1300 of
    // the surrounding page.
    SetHelp(tsInfo->tsOLD, 1310, "Enter Outside Lab Data");
    SetHelp(tsInfo->tsNewFSEntry, 1320, "New Flow Sheet Entry");
    SetHelp(tsInfo->tsComplications, 1330, "Complications");

    pnlNewPt = new TNewPatientPanel(tsDem);
    connect(pnlNewPt->btnCloseInstr, &QPushButton::clicked, this, &TfrmKalvera::btnCloseInstrClick);

    // Only changes made by the user reach pcMainChange; those made by ShowTab are filtered out by
    // the flag. The connection is made after the addTab calls because adding the first tab already
    // emits currentChanged.
    connect(pcMain, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_programmaticTab) pcMainChange(index);
    });
    InstallTabSwitchKeys(pcMain);
    connect(tsInfo->pcInfo, &QTabWidget::currentChanged, this, &TfrmKalvera::pcInfoChange);
    connect(tsInfo->tsNewFSEntry->btnNEntry, &QPushButton::clicked, this,
            &TfrmKalvera::UpdateNewEntryPanel);

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // With the window context F1 works wherever the focus is in this window. The topic is looked
    // up at the key press, so it follows the current page.
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, [this] { OpenHelpContext(CurrentHelpContext()); });
}

void TfrmKalvera::BuildMenus() {
    QMenuBar* bar = menuBar();
    // Creates, names and connects one menu item. The handler is a member function pointer that is
    // called on this window, and the returned action is kept so that the item can be changed
    // later.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, auto handler) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };

    mnuFile = bar->addMenu("&File");
    mnuFile->setObjectName("mnuFile");
    mnuSummary = item(mnuFile, "mnuSummary", "Patient &Summary...", &TfrmKalvera::mnuSummaryClick);
    mnuFile->addSeparator();
    mnuExit = item(mnuFile, "mnuExit", "E&xit", &TfrmKalvera::mnuExitClick);

    mnuEdit = bar->addMenu("&Edit");
    mnuEdit->setObjectName("mnuEdit");
    // The states are worked out each time the menu is about to open, because focus and clipboard
    // may have changed since the last time.
    connect(mnuEdit, &QMenu::aboutToShow, this, &TfrmKalvera::mnuEditClick);
    mnuUndo = item(mnuEdit, "mnuUndo", "&Undo", &TfrmKalvera::mnuUndoClick);
    mnuEdit->addSeparator();
    mnuCut = item(mnuEdit, "mnuCut", "Cu&t", &TfrmKalvera::mnuCutClick);
    mnuCopy = item(mnuEdit, "mnuCopy", "&Copy", &TfrmKalvera::mnuCopyClick);
    mnuPaste = item(mnuEdit, "mnuPaste", "&Paste", &TfrmKalvera::mnuPasteClick);

    mnuView = bar->addMenu("&View");
    mnuView->setObjectName("mnuView");
    mnuDemographics =
        item(mnuView, "mnuDemographics", "&Demographics", &TfrmKalvera::mnuDemographicsClick);
    mnuPtPreferences =
        item(mnuView, "mnuPtPreferences", "&Pt Preferences", &TfrmKalvera::mnuPtPreferencesClick);
    mnuFlowSheet = item(mnuView, "mnuFlowSheet", "&Flowsheet", &TfrmKalvera::mnuFlowSheetClick);
    // The item with the sub-items: opening it shows the tab.
    mnuEnterInformation = mnuView->addMenu("&Enter Information");
    mnuEnterInformation->setObjectName("mnuEnterInformation");
    connect(mnuEnterInformation, &QMenu::aboutToShow, this, &TfrmKalvera::mnuEnterInformationClick);
    mnuEnterOutsideLab = item(mnuEnterInformation, "mnuEnterOutsideLab", "Enter Outside Lab Data",
                              &TfrmKalvera::mnuEnterOutsideLabClick);
    mnuNewFlowSheetEntry = item(mnuEnterInformation, "mnuNewFlowSheetEntry", "New Flow Sheet Entry",
                                &TfrmKalvera::mnuNewFlowSheetEntryClick);
    Complications1 = item(mnuEnterInformation, "Complications1", "Complications",
                          &TfrmKalvera::mnuComplicationsClick);
    mnuExitTab = item(mnuView, "mnuExitTab", "Ex&it Tab", &TfrmKalvera::mnuExitTabClick);
    mnuUtilities = item(mnuView, "mnuUtilities", "&Utilities", &TfrmKalvera::mnuUtilitiesClick);

    mnuHelp = bar->addMenu("&Help");
    mnuHelp->setObjectName("mnuHelp");
    mnuKalveraHelp =
        item(mnuHelp, "mnuKalveraHelp", "&Contents", &TfrmKalvera::mnuKalveraHelpClick);
    mnuHelp->addSeparator();
    mnuHelpBroker =
        item(mnuHelp, "mnuHelpBroker", "&Last Broker Call", &TfrmKalvera::mnuHelpBrokerClick);
    // The item starts both hidden and disabled, so showing it is not enough: it has to be enabled
    // as well before it can be chosen.
    mnuHelpBroker->setVisible(false);
    mnuHelpBroker->setEnabled(false);
    mnuAbout = item(mnuHelp, "mnuAbout", "&About Kalvera", &TfrmKalvera::mnuAboutClick);

    // The bar's height is added so that the client area keeps its full 593 pixels; a bar of 21
    // gives a window of 614. The size hint is read after the menus are added because it depends on
    // them.
    setFixedSize(609, 593 + bar->sizeHint().height());
}

// ---- Tabs ------------------------------------------------------------------------------------

void TfrmKalvera::ShowTab(QWidget* page, bool focus) {
    // setCurrentWidget emits currentChanged before it returns, so the flag has to be up around the
    // call. Without it pcMainChange would run for the program's own switches, including the one it
    // makes itself to go back to tsDem. RefreshNoteOnExit does not look at the flag and still runs
    // when tsExit opens this way.
    m_programmaticTab = true;
    pcMain->setCurrentWidget(page);
    m_programmaticTab = false;
    if (focus) page->setFocus();
}

int TfrmKalvera::HelpContextOf(const QWidget* page) {
    // A null page gives 0, and so does a page without the property, because an invalid QVariant
    // converts to 0. Callers read 0 as having no topic.
    return page ? page->property("HelpContext").toInt() : 0;
}

int TfrmKalvera::CurrentHelpContext() const {
    QWidget* page = pcMain->currentWidget();
    if (page == tsInfo) {
        // With tsInfo current and tsOLD open inside it the answer is 1310. If the inner page had
        // no number, the answer would fall back to 1300.
        const int inner = HelpContextOf(tsInfo->pcInfo->currentWidget());
        if (inner > 0) return inner;
    }
    return HelpContextOf(page);
}

void TfrmKalvera::pcInfoChange(int index) {
    // The panel is refreshed on each switch to this page. An index of -1, for no page, gives a
    // null widget and so does nothing.
    if (tsInfo->pcInfo->widget(index) == tsInfo->tsNewFSEntry) UpdateNewEntryPanel();
}

// ---- Menus -----------------------------------------------------------------------------------

void TfrmKalvera::mnuExitClick() {
    close();
}

void TfrmKalvera::mnuEditClick() {
    // The focused widget is remembered here, and the four edit handlers work on it rather than on
    // the focus at the time of the click. They therefore act on the same widget the enabled states
    // were worked out for. It is null when nothing has the focus.
    m_editTarget = QApplication::focusWidget();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    // Missing clipboard data counts as having no text.
    const TEditMenuState s = EditMenuState(m_editTarget, mime && mime->hasText());
    mnuUndo->setEnabled(s.Undo);
    mnuCut->setEnabled(s.Cut);
    mnuCopy->setEnabled(s.Copy);
    mnuPaste->setEnabled(s.Paste);
}

void TfrmKalvera::mnuUndoClick() {
    EditUndo(m_editTarget);
}
void TfrmKalvera::mnuCutClick() {
    EditCut(m_editTarget);
}
void TfrmKalvera::mnuCopyClick() {
    EditCopy(m_editTarget);
}
void TfrmKalvera::mnuPasteClick() {
    EditPaste(m_editTarget);
}

void TfrmKalvera::mnuDemographicsClick() {
    ShowTab(tsDem, true);
    // repaint draws the page at once instead of waiting for the event loop.
    tsDem->repaint();
}

void TfrmKalvera::mnuPtPreferencesClick() {
    ShowTab(tsUp, true);
}
void TfrmKalvera::mnuFlowSheetClick() {
    ShowTab(tsFlow, true);
}
void TfrmKalvera::mnuEnterInformationClick() {
    ShowTab(tsInfo, true);
}

void TfrmKalvera::mnuEnterOutsideLabClick() {
    // The outer page gets no focus here, because the inner page is selected next.
    ShowTab(tsInfo, false);
    tsInfo->ShowPage(tsInfo->tsOLD);
}

void TfrmKalvera::mnuNewFlowSheetEntryClick() {
    ShowTab(tsInfo, false);
    // If this makes the inner page current, pcInfoChange follows and refreshes the entry panel.
    tsInfo->ShowPage(tsInfo->tsNewFSEntry);
}

void TfrmKalvera::mnuComplicationsClick() {
    ShowTab(tsInfo, false);
    tsInfo->ShowPage(tsInfo->tsComplications);
}

void TfrmKalvera::mnuExitTabClick() {
    // For a new patient the tab is shown but the focus stays where it was.
    ShowTab(tsExit, !Session.NewPatient);
}
void TfrmKalvera::mnuUtilitiesClick() {
    ShowTab(tsSTAT, true);
}

void TfrmKalvera::mnuKalveraHelpClick() {
    OpenHelpContents();
}

void TfrmKalvera::mnuHelpBrokerClick() {
    ShowCallHistory(this, Speech::ScreenReaderActive());
}

void TfrmKalvera::mnuAboutClick() {
    ShowAbout(this);
}

// ---- Groups ----------------------------------------------------------------------------------

void TfrmKalvera::ToggleDemVisible() {
    tsDem->ToggleGroups();
}

void TfrmKalvera::btnCloseInstrClick() {
    pnlNewPt->hide();
    ToggleDemVisible();
    // The focus is set last because Qt passes it on to another widget when the one that holds it
    // is hidden.
    tsDem->FocusChart();
}

void TfrmKalvera::EnableChildControls(QWidget* group, bool enabled) {
    TExitPage::EnableChildControls(group, enabled);
}

QList<QWidget*> TfrmKalvera::DosingTabOrder() const {
    return tsInfo->tsNewFSEntry->DosingTabOrder();
}

void TfrmKalvera::SetDosingTabOrders() {
    const QList<QWidget*> order = DosingTabOrder();
    // Links neighbours from front to back: for A, B, C the calls are (A, B) and then (B, C).
    // Starting at 1 means that an empty list or a single control makes no call.
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Reaches into the header, the new patient panel and the pages, so it can be called only after
// BuildFrame has created them.
void TfrmKalvera::SetStaticTextTabStopTrue() {
    pnlTop->SetTextTabStops();
    tsDem->SetTextTabStops();
    pnlNewPt->SetTextTabStops();
    tsFlow->SetTextTabStops();
    tsInfo->tsComplications->SetTextTabStops();
    tsSTAT->Queries->SetTextTabStops();
    tsExit->SetTextTabStops();
    SetDosingTabOrders();
    tsInfo->tsNewFSEntry->SetTextTabStops();
}
