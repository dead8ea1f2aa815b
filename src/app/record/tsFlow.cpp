#include "tsFlow.h"

#include "dates.h"
#include "entryedit.h"
#include "gridcell.h"
#include "messagebox.h"
#include "pieces.h"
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

// "Pt Notice" and its values ("in person") need the room the INR values do not.
const int kColumnWidths[] = {66, 46, 60, 53, 42};

const char* const kActivityHeading = "Anticoagulation Activity (in order of INR entry)";

// A grid cell that keeps its first text itself rather than in the item's list of role values,
// which costs an allocation and a variant per cell; a text set later goes to that list and is
// the one shown.
class TFlowCell : public TGridCell {
public:
    explicit TFlowCell(const QString& text) : m_text(text) {}
    QVariant data(int role) const override {
        QVariant set = TGridCell::data(role);
        if (set.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return set;
        return m_text;
    }
    QTableWidgetItem* clone() const override { return new TFlowCell(*this); }

private:
    QString m_text;
};

QTabWidget* OwningTabs(QWidget* page) {
    QWidget* stack = page->parentWidget();
    return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

} // namespace

TFlowsheetPage::TFlowsheetPage(QWidget* parent) : QWidget(parent) {
    setObjectName("tsFlow");
    lblACAct = Label(this, "lblACAct", kActivityHeading, 6, 4, 300);
    lblACAct->setAutoFillBackground(true);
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

    gbxEdit = Group(this, "gbxEdit", "EDIT MODE", 304, 22, 296, 296);
    gbxEdit->setAutoFillBackground(true);
    QWidget* g = gbxEdit;
    Label(g, "lblEditDate", "Date:", 8, 22, 60);
    dtpEdit = DatePicker(g, "dtpEdit", 76, 19, 100);
    dtpEdit->setToolTip("Enter activity date");
    Label(g, "lblEditINR", "INR:", 8, 48, 60);
    edtEditINR = Edit(g, "edtEditINR", 76, 45, 60);
    edtEditINR->setToolTip("Enter INR value");
    Label(g, "lblTWD", "TWD:", 150, 48, 40);
    edtTWD = Edit(g, "edtTWD", 190, 45, 60);
    edtTWD->setReadOnly(true);
    edtTWD->setToolTip(
        "Total Weekly Dosage. Cannot edit this field as it relates to the daily dosing.");
    Label(g, "lblPN", "Pt Notified:", 8, 74, 66);
    edtPN = Edit(g, "edtPN", 76, 71, 174);
    edtPN->setToolTip("Indicate notification mode.");
    Label(g, "lblEditComments", "Comments:", 8, 98, 80);
    memEDIT = Memo(g, "memEDIT", 8, 114, 280, 104);
    memEDIT->setToolTip("Enter comments.");
    lblEditDuz = Label(g, "lblEditDuz", "Entered By:", 8, 222, 280);
    ckbEditDel = Check(g, "ckbEditDel", "&Delete Entire Entry", 8, 242, 128);
    ckbEditDel->setToolTip("Check to delete entire flowsheet entry upon commitment.");
    ckbEditCompR = Check(g, "ckbEditCompR", "&Remove Complication(s)", 138, 242, 154);
    ckbEditCompR->setToolTip("Check to remove complications from flowsheet entry.");
    btnEditOK = Button(g, "btnEditOK", "&OK", 130, 264, 75);
    btnEditCan = Button(g, "btnEditCan", "&Cancel", 213, 264, 75);
    gbxEdit->hide();

    connect(btnEdit, &QPushButton::clicked, this, &TFlowsheetPage::btnEditClick);
    connect(btnEditOK, &QPushButton::clicked, this, &TFlowsheetPage::EditApplyClicked);
    connect(btnEditCan, &QPushButton::clicked, this, &TFlowsheetPage::btnEditCanClick);
    connect(ckbEditDel, &QCheckBox::toggled, this, [this](bool ticked) {
        if (ticked && !m_unticking) emit EditDeleteTicked();
    });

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

void TFlowsheetPage::ShowFlowsheet(const Flowsheet& flow) { ShowRows(flow, true); }

void TFlowsheetPage::ShowFlowsheetEntries(const Flowsheet& flow) { ShowRows(flow, false); }

void TFlowsheetPage::ShowRows(const Flowsheet& flow, bool blankRowsToo) {
    m_flow = &flow;
    const QSignalBlocker block(stgAC);
    stgAC->clearContents();
    stgAC->setRowCount(std::max(0, flow.GridRowCount - 1));
    const int entries = std::min(int(flow.Entries.size()), stgAC->rowCount());
    FillRows(0, blankRowsToo ? stgAC->rowCount() : entries);
    m_blankFrom = blankRowsToo || entries == stgAC->rowCount() ? -1 : entries;
    // The first data cell is current from the start, so that taking the focus selects nothing.
    if (stgAC->rowCount() > 0)
        stgAC->selectionModel()->setCurrentIndex(stgAC->model()->index(0, 0),
                                                 QItemSelectionModel::NoUpdate);
    m_topRow =
        std::max(0, std::min(FirstVisibleGridRow(flow.EntryCount()) - 1, stgAC->rowCount() - 1));
    ScrollToTopRow();
}

void TFlowsheetPage::FillRows(int from, int to) {
    {
        // The view is told once, below, not cell by cell: these rows are new.
        const QSignalBlocker quiet(stgAC->model());
        // Rows past the entries hold empty cells, which a screen reader reads as blank.
        for (int i = from; i < to; ++i) {
            const GridRow g = i < m_flow->Entries.size() ? m_flow->Entries[i].Cells() : GridRow{};
            const QString cells[] = {g.Date, g.Inr, g.Notice, g.Twd, g.Comp};
            for (int c = 0; c < 5; ++c)
                stgAC->setItem(i, c, new TFlowCell(cells[c]));
        }
    }
    stgAC->viewport()->update();
}

int TFlowsheetPage::BlankRowsLeft() const {
    return m_blankFrom < 0 ? 0 : stgAC->rowCount() - m_blankFrom;
}

void TFlowsheetPage::FillBlankRows(int most) {
    if (m_blankFrom < 0 || most <= 0) return;
    const QSignalBlocker block(stgAC);
    const int to = most >= BlankRowsLeft() ? stgAC->rowCount() : m_blankFrom + most;
    FillRows(m_blankFrom, to);
    m_blankFrom = to < stgAC->rowCount() ? to : -1;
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

// ---- Editing ---------------------------------------------------------------------------------

bool TFlowsheetPage::InEditMode() const {
    return lblACAct->text() == QLatin1String("EDIT MODE");
}

void TFlowsheetPage::btnEditClick() {
    const bool on = !InEditMode();
    SetEditMode(on);
    if (on)
        ShowMessageBox("Select row to edit any or all contents (including COMMENTS).", "Select Row",
                       MB_OK | MB_ICONWARNING);
}

void TFlowsheetPage::SetEditMode(bool on) {
    if (on == InEditMode()) return;
    QPalette heading = lblACAct->palette();
    QPalette grid = stgAC->palette();
    if (on) {
        btnEdit->setGeometry(btnEdit->x() - 10, btnEdit->y(), 95, btnEdit->height());
        btnEdit->setText("Edit &Complete");
        lblACAct->setText("EDIT MODE");
        heading.setColor(QPalette::Window, Qt::black);
        heading.setColor(QPalette::WindowText, Qt::yellow);
        grid.setColor(QPalette::Base, Qt::yellow);
    } else {
        btnEdit->setGeometry(btnEdit->x() + 10, btnEdit->y(), 75, btnEdit->height());
        btnEdit->setText("&Edit");
        lblACAct->setText(kActivityHeading);
        heading = palette();
        grid.setColor(QPalette::Base, palette().color(QPalette::Base));
    }
    lblACAct->setPalette(heading);
    lblACAct->setAutoFillBackground(on);
    stgAC->setPalette(grid);
}

void TFlowsheetPage::ShowEditEntry(int row, const FlowsheetEntry& entry,
                                   const QStringList& comments) {
    stgAC->setEnabled(false);
    const QTableWidgetItem* dateCell = stgAC->item(row - 1, 0);
    const QString date = dateCell ? dateCell->text() : QString();
    gbxEdit->setTitle("EDIT MODE - " + date);
    QDate d;
    if (Dates::ReadShortDate(date, d)) dtpEdit->setDate(d);
    const GridRow cells = entry.Cells();
    edtEditINR->setText(cells.Inr);
    edtPN->setText(cells.Notice);
    edtTWD->setText(cells.Twd);
    gbxEdit->show();
    gbxEdit->raise();
    dtpEdit->setFocus();
    ckbEditCompR->setVisible(!entry.Complications.isEmpty());
    memEDIT->setPlainText(comments.join('\n'));
    lblEditDuz->setText("Entered by: " + entry.Author);
}

EntryEditForm TFlowsheetPage::EditForm() const {
    EntryEditForm f;
    f.Date = dtpEdit->date();
    f.Inr = edtEditINR->text();
    f.Notice = edtPN->text();
    f.Twd = edtTWD->text();
    f.Comments = MemoLines(memEDIT->toPlainText());
    f.DeleteEntry = ckbEditDel->isChecked();
    f.RemoveComplications = !ckbEditCompR->isHidden() && ckbEditCompR->isChecked();
    return f;
}

void TFlowsheetPage::ShowEditedRow(int row) {
    if (!m_flow || row < 1 || row > m_flow->EntryCount()) return;
    const FlowsheetEntry& e = m_flow->Entries[row - 1];
    const GridRow g = e.Cells();
    const QString cells[] = {g.Date, g.Inr, g.Notice, g.Twd, g.Comp};
    for (int c = 0; c < 5; ++c) {
        if (QTableWidgetItem* item = stgAC->item(row - 1, c))
            item->setText(cells[c]);
        else
            stgAC->setItem(row - 1, c, new TGridCell(cells[c]));
    }
    lblFS->setText("Comments:");
    memComm->setPlainText(e.Comments.join('\n'));
}

void TFlowsheetPage::PrepareDelete(const QDate& rowDate) {
    if (rowDate.isValid()) dtpEdit->setDate(rowDate);
    edtEditINR->clear();
    edtPN->clear();
    edtTWD->clear();
    memEDIT->clear();
}

void TFlowsheetPage::UntickDelete() {
    m_unticking = true;
    ckbEditDel->setChecked(false);
    m_unticking = false;
}

void TFlowsheetPage::btnEditCanClick() {
    SetEditMode(false);
    stgAC->setEnabled(true);
    gbxEdit->setTitle("EDIT MODE");
    edtEditINR->clear();
    edtPN->clear();
    edtTWD->clear();
    gbxEdit->hide();
    memEDIT->clear();
    ckbEditCompR->setChecked(false);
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
