/*
 * Shows a flowsheet as a grid with the chosen row's comments beside it, and offers an edit group
 * laid over those comments. ShowFlowsheet gives the model a pointer to the flowsheet, and cells
 * are read from it on demand. Choosing a cell runs stgACSelectCell, which fills the comments and,
 * in edit mode, emits EditEntrySelected; ShowEditEntry then loads the group and EditForm returns
 * its values. The page itself changes no entry. Its public methods mostly count grid rows from 1,
 * with the header as 0, while the model and CellText count from 0.
 */
#include "tsFlow.h"

#include "controltexts.h"
#include "dates.h"
#include "entryedit.h"
#include "messagebox.h"
#include "pieces.h"
#include "uikit.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace UiKit;

namespace {

// "Pt Notice" and its values ("in person") need the room the INR values do not.
const int kColumnWidths[] = {66, 46, 60, 53, 42};

// SetEditMode puts this heading back when editing ends. It must differ from "EDIT MODE", the text
// by which InEditMode recognises the mode.
const char* const kActivityHeading = "Anticoagulation Activity (in order of INR entry)";

// The order matches kColumnWidths and the cases in TFlowsheetGridModel::Text. kColumns is the
// bound for indexing both arrays, so a new column has to be added in all four places.
const char* const kHeadings[] = {"INR date", "INR", "Pt Notice", "TWD", "Comp"};
constexpr int kColumns = 5;

// QTabWidget keeps its pages in an inner stacked widget, so the tab control is the page's
// grandparent. The result is null when the page is not inside a tab control.
QTabWidget* OwningTabs(QWidget* page) {
    QWidget* stack = page->parentWidget();
    return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

} // namespace

// The grid's cells, read from the flowsheet when they are shown: a row per entry, then empty
// rows (a screen reader reads them as blank) up to the number of rows asked for. Cells are
// selectable and enabled, and carry the other flags of a plain table cell.
class TFlowsheetGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The model keeps the pointer and copies nothing. A negative row count becomes 0, and the
    // reset makes the view drop its current cell, which is why ShowFlowsheet sets it again.
    void Show(const Flowsheet* flow, int rows) {
        beginResetModel();
        m_flow = flow;
        m_rows = std::max(0, rows);
        endResetModel();
    }
    const Flowsheet* Flow() const { return m_flow; }
    // Takes a row counted from 0 and asks the view to read its five cells again; a row outside the
    // grid is ignored.
    void RowChanged(int row) {
        if (row >= 0 && row < m_rows) emit dataChanged(index(row, 0), index(row, kColumns - 1));
    }
    QString Text(int row, int column) const {
        // There can be more rows than entries: with 3 entries and 10 rows, rows 0 to 2 have text
        // and rows 3 to 9 give empty strings.
        if (!m_flow || row < 0 || row >= m_rows || row >= m_flow->Entries.size()) return {};
        const GridRow g = m_flow->Entries[row].Cells();
        switch (column) {
        case 0:
            return g.Date;
        case 1:
            return g.Inr;
        case 2:
            return g.Notice;
        case 3:
            return g.Twd;
        case 4:
            return g.Comp;
        default:
            return {};
        }
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : kColumns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return Text(index.row(), index.column());
        case Qt::AccessibleTextRole:
            return Access::CellText(Text(index.row(), index.column()), false);
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < kColumns)
            return QString::fromLatin1(kHeadings[section]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        // The editable flag does not open cells for typing, because the page sets NoEditTriggers
        // on the view and the model has no setData of its own.
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
               Qt::ItemIsDropEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    }

private:
    // Not owned, and null until the first Show, so each use has to allow for null.
    const Flowsheet* m_flow = nullptr;
    int m_rows = 0;
};

TFlowsheetPage::TFlowsheetPage(QWidget* parent) : QWidget(parent) {
    setObjectName("tsFlow");
    lblACAct = Label(this, "lblACAct", kActivityHeading, 6, 4, 300);
    lblACAct->setAutoFillBackground(true);
    QFont bold = lblACAct->font();
    bold.setBold(true);
    lblACAct->setFont(bold);

    stgAC = Named(new QTableView(this), "stgAC", 6, 22, 292, 328);
    m_grid = new TFlowsheetGridModel(stgAC);
    stgAC->setModel(m_grid);
    for (int c = 0; c < kColumns; ++c)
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

    // Has the same rectangle as sbxComm, so while it is shown it covers the comments; its filled
    // background keeps them from showing through.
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
    // Emits on ticking only, so clearing the box sends nothing.
    connect(ckbEditDel, &QCheckBox::toggled, this, [this](bool ticked) {
        if (ticked && !m_unticking) emit EditDeleteTicked();
    });

    // Connected after setModel, because setModel gives the view a new selection model. This covers
    // moves by mouse and by keyboard; the row goes from the model's count to the grid's, so model
    // row 0 becomes grid row 1.
    connect(stgAC->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!m_showingRows && current.isValid())
                    stgACSelectCell(current.column(), current.row() + 1);
            });
    // A click on the cell that is already current selects it again, and so does the second
    // click of a double click, which arrives as the double click alone.
    stgAC->viewport()->installEventFilter(this);
    // currentChanged stays silent when the current cell is pressed again, so this handler covers
    // that case. By the time pressed arrives the cell under the mouse is already current, so the
    // test relies on what eventFilter noted beforehand. Clearing the flag keeps one press from
    // counting twice.
    const auto again = [this](const QModelIndex& at) {
        if (m_pressOnCurrent && at.isValid()) stgACSelectCell(at.column(), at.row() + 1);
        m_pressOnCurrent = false;
    };
    connect(stgAC, &QTableView::pressed, this, again);
    connect(stgAC, &QTableView::doubleClicked, this, again);
}

bool TFlowsheetPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == stgAC->viewport() && (event->type() == QEvent::MouseButtonPress ||
                                         event->type() == QEvent::MouseButtonDblClick)) {
        const QModelIndex at = stgAC->indexAt(static_cast<QMouseEvent*>(event)->pos());
        // The filter runs before the view handles the press, so currentIndex is still the earlier
        // cell here.
        m_pressOnCurrent = at.isValid() && at == stgAC->currentIndex();
    }
    // The base class returns false, so the press still goes on to the view.
    return QWidget::eventFilter(watched, event);
}

void TFlowsheetPage::ShowFlowsheet(const Flowsheet& flow) {
    // Covers both the reset and the setting of the first cell; without it, loading a flowsheet
    // would act like a user's selection and could bring up the no-results message.
    m_showingRows = true;
    // GridRowCount includes the header row: a count of 11 gives 10 data rows.
    m_grid->Show(&flow, flow.GridRowCount - 1);
    // The first data cell is current from the start, so that taking the focus selects nothing.
    if (m_grid->rowCount() > 0)
        stgAC->selectionModel()->setCurrentIndex(m_grid->index(0, 0),
                                                 QItemSelectionModel::NoUpdate);
    m_showingRows = false;
    // Turns the grid row into a model row and keeps it within the grid. If FirstVisibleGridRow
    // gives 5, the result is 4 with 10 rows and 2 with only 3 rows; an empty grid gives 0.
    m_topRow =
        std::max(0, std::min(FirstVisibleGridRow(flow.EntryCount()) - 1, m_grid->rowCount() - 1));
    ScrollToTopRow();
}

QString TFlowsheetPage::CellText(int row, int column) const {
    return m_grid->Text(row, column);
}

void TFlowsheetPage::ScrollToTopRow() {
    // A value of -1 means that no scrolling is pending. A scroll bar limits a value to its range,
    // so before layout a request for row 4 may end at 0; the request is then kept, and showEvent
    // tries again.
    if (m_topRow < 0) return;
    stgAC->verticalScrollBar()->setValue(m_topRow);
    // The scroll range exists once the grid has been laid out.
    if (stgAC->isVisible() && stgAC->verticalScrollBar()->value() == m_topRow) m_topRow = -1;
}

int TFlowsheetPage::TopVisibleGridRow() const {
    // rowAt gives -1 when no row lies at the top, so an empty grid yields 0.
    return stgAC->rowAt(0) + 1;
}

void TFlowsheetPage::ShowNewPatient() {
    sbxComm->hide();
}

void TFlowsheetPage::SetTextTabStops() {
    TabStop(lblFS);
}

// Fills the caption and comments for the chosen cell, using an empty flowsheet when none has been
// shown yet. A cell without an entry brings a message and returns early, so a blank row never
// starts an edit.
void TFlowsheetPage::stgACSelectCell(int column, int row) {
    static const Flowsheet none;
    const Flowsheet* flow = m_grid->Flow();
    const CellSelection s = SelectCell(flow ? *flow : none, column, row);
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
    // The heading's text is the mode itself; there is no separate flag to keep in step.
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
    // Needed because the button moves with each switch: turning the mode on takes it from x 304 to
    // 294 and widens it to 95, and turning it off reverses that. Repeating the same mode would
    // shift it another 10 pixels.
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
    // No other row can be chosen while this entry is open; btnEditCanClick enables the grid again.
    stgAC->setEnabled(false);
    // The date comes from the grid's text rather than from `entry`. If it cannot be read as a
    // date, dtpEdit keeps the date it had.
    const QString date = m_grid->Text(row - 1, 0);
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
    // The box is hidden for an entry without complications, and a hidden box counts as unticked.
    // isHidden looks at the box's own setting, so the answer does not change when the whole group
    // is hidden.
    f.RemoveComplications = !ckbEditCompR->isHidden() && ckbEditCompR->isChecked();
    return f;
}

void TFlowsheetPage::ShowEditedRow(int row) {
    const Flowsheet* flow = m_grid->Flow();
    // Expects the flowsheet to hold the edited entry already; only the display is brought up to
    // date. Rows outside 1 to EntryCount, such as the header or a blank row, are ignored.
    if (!flow || row < 1 || row > flow->EntryCount()) return;
    const FlowsheetEntry& e = flow->Entries[row - 1];
    m_grid->RowChanged(row - 1);
    lblFS->setText("Comments:");
    memComm->setPlainText(e.Comments.join('\n'));
}

// Empties the form only; the entry itself stays in the flowsheet. An invalid date leaves dtpEdit
// as it was.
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
    // A tick left here would still be set when the next entry with complications shows the box.
    ckbEditCompR->setChecked(false);
}

void TFlowsheetPage::tsFlowShow() {
    // An empty date in the first row is taken to mean that there are no entries, so editing is
    // switched off. The check runs each time the tab is shown.
    if (m_grid->Text(0, 0).isEmpty()) {
        btnEdit->setEnabled(false);
        ShowMessageBox(kNoFlowsheetEntriesText, kNoFlowsheetEntriesTitle, MB_OK | MB_ICONWARNING);
    }
}

bool TFlowsheetPage::tsFlowExit() {
    // Without a callback the tab may be left freely.
    if (!m_dosingChangeOpen || !m_dosingChangeOpen()) return true;
    ShowMessageBox("Please ACCEPT or CANCEL changes to daily dosing", "Accept Changes",
                   MB_OK | MB_ICONWARNING);
    return false;
}

void TFlowsheetPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored; they must not bring up the message again.
    if (event->spontaneous()) return;
    // The zero timer lets the layout finish first. It is started before tsFlowShow because a
    // message box there runs its own event loop, in which the scrolling can still take place.
    QTimer::singleShot(0, this, &TFlowsheetPage::ScrollToTopRow);
    tsFlowShow();
}

void TFlowsheetPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Only a change of tab counts as leaving, not the window being hidden or closed; the tab
    // control names its new page once the old one is hidden.
    QTabWidget* tabs = OwningTabs(this);
    if (event->spontaneous() || !tabs || !window()->isVisible()) return;
    // With `tabs` as the context the call is dropped if the tab control is destroyed, and the
    // QPointer covers the page being destroyed first. If a dosing change is open, the page is made
    // current again, which also runs showEvent once more.
    QTimer::singleShot(0, tabs, [tabs, page = QPointer<TFlowsheetPage>(this)] {
        if (!page || tabs->currentWidget() == page || !page->window()->isVisible()) return;
        if (!page->tsFlowExit()) tabs->setCurrentWidget(page);
    });
}
