/*
 * Builds a tab control with three data-entry pages and a fourth that holds just a completion
 * message. That last page has no visible tab, so the user reaches it when code passes it to
 * ShowPage.
 */
#include "tsInfo.h"

#include "clinical/tsComplications.h"
#include "tsNewFSEntry.h"
#include "tsOLD.h"
#include "uikit.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

TEnterInformationPage::TEnterInformationPage(QWidget* parent) : QWidget(parent) {
    setObjectName("tsInfo");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    pcInfo = new QTabWidget(this);
    pcInfo->setObjectName("pcInfo");
    layout->addWidget(pcInfo);

    // The pages are created without a parent because addTab reparents them into pcInfo, which then
    // deletes them.
    tsOLD = new TOutsideLabPage;
    tsNewFSEntry = new TNewEntryPage;
    tsComplications = new TComplicationsPage;
    tsHidden = new QWidget;
    tsHidden->setObjectName("tsHidden");
    lblEntryComplete =
        UiKit::Label(tsHidden, "lblEntryComplete",
                     "Flow Sheet Entry Complete!\nProceed to the Exit tab to finish the visit.", 20,
                     20, 500, 40);

    pcInfo->addTab(tsOLD, "Enter Outside Lab Data");
    pcInfo->addTab(tsNewFSEntry, "New Flow Sheet Entry");
    pcInfo->addTab(tsComplications, "Complications");
    // The page has no caption to show: Qt still draws the current tab when it is not visible.
    const int hidden = pcInfo->addTab(tsHidden, QString());
    // The caption is empty, so this gives assistive technology a name for the tab.
    pcInfo->tabBar()->setAccessibleTabName(hidden, "hidden");
    pcInfo->setTabVisible(hidden, false);
    pcInfo->setCurrentWidget(tsNewFSEntry);
}

// The page must already have been added to pcInfo; QTabWidget does not switch to a widget it does
// not hold.
void TEnterInformationPage::ShowPage(QWidget* page) {
    pcInfo->setCurrentWidget(page);
}
