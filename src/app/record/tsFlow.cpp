#include "tsFlow.h"

#include "messagebox.h"
#include "uikit.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace UiKit;

namespace {

const int kColumnWidths[] = {66, 53, 53, 53, 42};

QTabWidget* OwningTabs(QWidget* page) {
    QWidget* stack = page->parentWidget();
    return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

} // namespace

TFlowsheetPage::TFlowsheetPage(QWidget* parent) : QWidget(parent) {
    setObjectName("tsFlow");
    lblACAct =
        Label(this, "lblACAct", "Anticoagulation Activity (in order of INR entry)", 6, 4, 300);
    QFont bold = lblACAct->font();
    bold.setBold(true);
    lblACAct->setFont(bold);

    stgAC = Named(new QTableWidget(this), "stgAC", 6, 22, 292, 328);
    stgAC->setColumnCount(5);
    stgAC->setHorizontalHeaderLabels({"INR date", "INR", "Pt Notice", "TWD", "Comp"});
    for (int c = 0; c < 5; ++c)
        stgAC->setColumnWidth(c, kColumnWidths[c]);
    stgAC->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    stgAC->horizontalHeader()->setHighlightSections(false);
    stgAC->verticalHeader()->hide();
    stgAC->verticalHeader()->setDefaultSectionSize(18);
    stgAC->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    stgAC->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stgAC->setSelectionMode(QAbstractItemView::SingleSelection);
    stgAC->setSelectionBehavior(QAbstractItemView::SelectItems);
    stgAC->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    stgAC->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    stgAC->setToolTip("Select ROW to see comments.");
    stgAC->setRowCount(0);

    sbxComm = Named(new QScrollArea(this), "sbxComm", 304, 22, 296, 296);
    sbxComm->setWidgetResizable(true);
    auto* box = new QWidget();
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(2, 2, 2, 2);
    lblFS = new QLabel("Comments:", box);
    lblFS->setObjectName("lblFS");
    lblFS->setFont(bold);
    memComm = new QPlainTextEdit(box);
    memComm->setObjectName("memComm");
    memComm->setReadOnly(true);
    memComm->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(lblFS);
    column->addWidget(memComm, 1);
    sbxComm->setWidget(box);

    btnEdit = Button(this, "btnEdit", "&Edit", 304, 324, 75);
    btnEdit->setToolTip("Edit Flowsheet Entry");

    connect(stgAC, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        if (row >= 0 && column >= 0) stgACSelectCell(column, row + 1);
    });
    // A click on the cell that is already current selects it again, and so does the second
    // click of a double click, which arrives as the double click alone.
    stgAC->viewport()->installEventFilter(this);
    const auto again = [this](int row, int column) {
        if (m_pressOnCurrent) stgACSelectCell(column, row + 1);
        m_pressOnCurrent = false;
    };
    connect(stgAC, &QTableWidget::cellPressed, this, again);
    connect(stgAC, &QTableWidget::cellDoubleClicked, this, again);
}

bool TFlowsheetPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == stgAC->viewport() && (event->type() == QEvent::MouseButtonPress ||
                                         event->type() == QEvent::MouseButtonDblClick)) {
        const QModelIndex at = stgAC->indexAt(static_cast<QMouseEvent*>(event)->pos());
        m_pressOnCurrent = at.isValid() && at == stgAC->currentIndex();
    }
    return QWidget::eventFilter(watched, event);
}

void TFlowsheetPage::ShowFlowsheet(const Flowsheet& flow) {
    m_flow = &flow;
    const QSignalBlocker block(stgAC);
    stgAC->clearContents();
    stgAC->setRowCount(std::max(0, flow.GridRowCount - 1));
    {
        // The view is told once, below, not cell by cell: the grid is new from here on.
        const QSignalBlocker quiet(stgAC->model());
        for (int i = 0; i < flow.Entries.size(); ++i) {
            const GridRow g = flow.Entries[i].Cells();
            const QString cells[] = {g.Date, g.Inr, g.Notice, g.Twd, g.Comp};
            for (int c = 0; c < 5; ++c)
                stgAC->setItem(i, c, new QTableWidgetItem(cells[c]));
        }
    }
    stgAC->viewport()->update();
    // The first data cell is current from the start, so that taking the focus selects nothing.
    if (stgAC->rowCount() > 0)
        stgAC->selectionModel()->setCurrentIndex(stgAC->model()->index(0, 0),
                                                 QItemSelectionModel::NoUpdate);
    m_topRow =
        std::max(0, std::min(FirstVisibleGridRow(flow.EntryCount()) - 1, stgAC->rowCount() - 1));
    ScrollToTopRow();
}

void TFlowsheetPage::ScrollToTopRow() {
    if (m_topRow < 0) return;
    stgAC->verticalScrollBar()->setValue(m_topRow);
    // The scroll range exists once the grid has been laid out.
    if (stgAC->isVisible() && stgAC->verticalScrollBar()->value() == m_topRow) m_topRow = -1;
}

int TFlowsheetPage::TopVisibleGridRow() const {
    return stgAC->rowAt(0) + 1;
}

void TFlowsheetPage::ShowNewPatient() {
    sbxComm->hide();
}

void TFlowsheetPage::SetTextTabStops() {
    TabStop(lblFS);
}

void TFlowsheetPage::stgACSelectCell(int column, int row) {
    static const Flowsheet none;
    const CellSelection s = SelectCell(m_flow ? *m_flow : none, column, row);
    lblFS->setText(s.Caption);
    memComm->setPlainText(s.Lines.join('\n'));
    memComm->moveCursor(QTextCursor::Start);
    if (s.NoEntry) {
        ShowMessageBox(kNoResultsText, kNoResultsTitle, MB_OK | MB_ICONWARNING);
        return;
    }
    if (lblACAct->text() == QLatin1String("EDIT MODE")) emit EditEntrySelected(row);
}

void TFlowsheetPage::tsFlowShow() {
    const QTableWidgetItem* first = stgAC->item(0, 0);
    if (!first || first->text().isEmpty()) {
        btnEdit->setEnabled(false);
        ShowMessageBox(kNoFlowsheetEntriesText, kNoFlowsheetEntriesTitle, MB_OK | MB_ICONWARNING);
    }
}

bool TFlowsheetPage::tsFlowExit() {
    if (!m_dosingChangeOpen || !m_dosingChangeOpen()) return true;
    ShowMessageBox("Please ACCEPT or CANCEL changes to daily dosing", "Accept Changes",
                   MB_OK | MB_ICONWARNING);
    return false;
}

void TFlowsheetPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    QTimer::singleShot(0, this, &TFlowsheetPage::ScrollToTopRow);
    tsFlowShow();
}

void TFlowsheetPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Only a change of tab counts as leaving, not the window being hidden or closed; the tab
    // control names its new page once the old one is hidden.
    QTabWidget* tabs = OwningTabs(this);
    if (event->spontaneous() || !tabs || !window()->isVisible()) return;
    QTimer::singleShot(0, tabs, [tabs, page = QPointer<TFlowsheetPage>(this)] {
        if (!page || tabs->currentWidget() == page || !page->window()->isVisible()) return;
        if (!page->tsFlowExit()) tabs->setCurrentWidget(page);
    });
}
