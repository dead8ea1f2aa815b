/*
 * Shows delimited records as rows of chosen pieces, drawn in columns at tab stops. The string list
 * holds the records, and changes to it come back through ItemInserted, ItemRemoved or ItemsReset,
 * which update the platform rows to match. The delegate then paints the translated text of a row.
 * Selection changes from clicks, code and row updates end in CheckChange, which raises OnChange
 * only when the selected index differs from the last one seen. A shared flag holds CheckChange
 * back while rows and selection are half updated.
 */
#include "qvlistbox.h"

#include "columns.h"
#include "itemtip.h"
#include "pieces.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

// Draws the displayed texts at the list's tab stops.
class TQVListDelegate : public QStyledItemDelegate {
public:
    explicit TQVListDelegate(TQVListBox* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Emitted before the option is filled, so what a handler changes in the item's data is
        // still picked up by this paint.
        emit m_list->OnBeforeDraw(index.row());
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // With the text emptied, the style draws only the background, selection and the like. The
        // text follows by hand, since the style knows nothing of the tab stops.
        opt.text.clear();
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);

        painter->save();
        const bool selected = opt.state & QStyle::State_Selected;
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal
                                                                            : QPalette::Disabled,
                                          selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(opt.font);
        const QRect r = opt.rect;
        const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
        if (m_list->m_tabs.isEmpty()) {
            const QRect inner = r.adjusted(2, 0, -2, 0);
            painter->drawText(
                inner, flags | (opt.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft),
                QString(text).replace(QLatin1Char('\t'), QLatin1Char(' ')));
        } else {
            const QFontMetrics fm(opt.font);
            const QStringList segments = text.split(QLatin1Char('\t'));
            QList<int> widths;
            for (const QString& s : segments)
                widths.append(fm.horizontalAdvance(s));
            const int avg = QVColumns::AverageCharWidth(fm);
            const QList<int> lefts =
                QVColumns::LayoutSegments(widths, m_list->TabStops(), 2, 8 * std::max(avg, 1));
            for (qsizetype i = 0; i < segments.size(); ++i) {
                const QRect cell(r.left() + lefts[i], r.top(), widths[i] + 1, r.height());
                painter->drawText(cell, flags | Qt::AlignLeft, segments[i]);
            }
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        if (m_list->m_itemHeight > 0) s.setHeight(m_list->m_itemHeight);
        return s;
    }

private:
    TQVListBox* m_list;
};

TQVListBox::TQVListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setItemDelegate(new TQVListDelegate(this));
    m_itemTipColor = palette().color(QPalette::Base);
    m_strings.SetObserver(this);
    TItemTip::ListCreated();
    // Without tracking, MouseMove arrives only while a button is down, and item tips would not
    // follow the pointer.
    viewport()->setMouseTracking(true);
    // Qt reports selection and current row separately, and one click can raise both signals.
    // CheckChange compares indexes, so a second call with the same index stays silent.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        TItemTip* tip = TItemTip::Instance();
        if (tip && tip->List() == this) // redrawn in the selection's colours
            tip->ShowFor(this, tip->Index());
        CheckChange();
    });
    connect(this, &QListWidget::currentRowChanged, this, &TQVListBox::CheckChange);
}

TQVListBox::~TQVListBox() {
    m_strings.SetObserver(nullptr);
    TItemTip::ListDestroyed(this);
}

// Replaces the pieces and the separator but keeps the delimiter. Pieces are joined by tabs once
// stops are set, as the delegate splits at tabs, and by spaces otherwise. Setting the translator
// translates every record again.
void TQVListBox::ApplyTranslator() {
    TQVTranslator t = m_strings.Translator();
    t.Pieces = ParsePieces(m_pieces);
    t.TabSeparated = !m_tabs.isEmpty();
    m_strings.SetTranslator(t);
}

void TQVListBox::SetDelimiter(QChar delimiter) {
    TQVTranslator t = m_strings.Translator();
    t.Delimiter = delimiter;
    m_strings.SetTranslator(t);
}

void TQVListBox::SetPieces(const QString& pieces) {
    m_pieces = pieces;
    ApplyTranslator();
}

void TQVListBox::SetTabPositions(const QString& positions) {
    m_tabs = ParseTabPositions(positions); // throws before anything changes
    m_tabPositions = positions;
    ApplyTranslator();
    // Moving a stop can leave every text as it was, so the repaint is asked for explicitly.
    viewport()->update();
}

void TQVListBox::SetTabPosInPixels(bool inPixels) {
    m_tabPosInPixels = inPixels;
    viewport()->update();
}

QList<int> TQVListBox::TabStops() const {
    return QVColumns::PixelStops(m_tabs, m_tabPosInPixels,
                                 QVColumns::AverageCharWidth(fontMetrics()));
}

void TQVListBox::SetCaption(const QString& caption) {
    m_caption = caption;
    setAccessibleName(caption);
}

// A fixed height wins, then the measured first row, then the font. The result must stay above
// zero, since the combo box divides by it to get its page size.
int TQVListBox::ItemHeight() const {
    if (m_itemHeight > 0) return m_itemHeight;
    if (count() > 0) return std::max(1, sizeHintForRow(0));
    return fontMetrics().height() + 2;
}

void TQVListBox::SetItemHeight(int height) {
    m_itemHeight = std::max(0, height);
    doItemsLayout();
}

// Read from the selection, not the current row, as a row can be current without being selected.
int TQVListBox::ItemIndex() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void TQVListBox::SetItemIndex(int index) {
    HideItemTip();
    if (index < 0 || index >= count()) {
        // Clearing takes two steps that can each raise signals; the flag leaves one CheckChange at
        // the end to report -1.
        m_rebuilding = true;
        clearSelection();
        setCurrentItem(nullptr);
        m_rebuilding = false;
    } else {
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    }
    CheckChange();
}

int TQVListBox::SelectByFirstPiece(const QString& id) {
    const QChar delim = Delimiter();
    for (int i = 0; i < m_strings.Count(); ++i) {
        // Compares the stored record, not the displayed text, so the piece need not be among those
        // shown.
        if (GetPiece(m_strings.Record(i), delim, 1) == id) {
            SetItemIndex(i);
            return i;
        }
    }
    return -1;
}

void TQVListBox::HideItemTip() {
    TItemTip* tip = TItemTip::Instance();
    if (tip && tip->List() == this) tip->HideTip();
}

void TQVListBox::TipItemAt(const QPoint& pos) {
    TItemTip* tip = TItemTip::Instance();
    if (!tip) return;
    QListWidgetItem* it = itemAt(pos);
    if (!m_itemTipEnable || !it || QGuiApplication::applicationState() != Qt::ApplicationActive) {
        HideItemTip();
        return;
    }
    if (tip->List() != this || tip->Index() != row(it)) tip->ShowFor(this, row(it));
}

bool TQVListBox::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        // With a hint of its own, the list tips its items only once the hint would show.
        if (toolTip().isEmpty()) TipItemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        break;
    case QEvent::ToolTip:
        if (!toolTip().isEmpty()) {
            TipItemAt(static_cast<QHelpEvent*>(event)->pos());
            return true;
        }
        break;
    case QEvent::Leave:
        HideItemTip();
        break;
    default:
        break;
    }
    return QListWidget::viewportEvent(event);
}

void TQVListBox::keyPressEvent(QKeyEvent* event) {
    HideItemTip();
    QListWidget::keyPressEvent(event);
}

void TQVListBox::hideEvent(QHideEvent* event) {
    HideItemTip();
    QListWidget::hideEvent(event);
}

void TQVListBox::scrollContentsBy(int dx, int dy) {
    HideItemTip();
    QListWidget::scrollContentsBy(dx, dy);
}

void TQVListBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) viewport()->update();
    QListWidget::changeEvent(event);
}

// A row inserted above the selection shifts it without a selection signal from Qt. With row 2
// selected, an insert at 0 makes the index 3, and the explicit CheckChange raises OnChange though
// the item is the same.
void TQVListBox::ItemInserted(int index) {
    m_rebuilding = true;
    insertItem(index, m_strings.Display(index));
    m_rebuilding = false;
    CheckChange();
}

void TQVListBox::ItemRemoved(int index) {
    m_rebuilding = true;
    // Asked before the row goes, as afterwards the same index would name another item.
    const bool wasSelected = ItemIndex() == index;
    delete takeItem(index);
    if (wasSelected) { // the selection does not pass to a neighbour
        clearSelection();
        setCurrentItem(nullptr);
    }
    m_rebuilding = false;
    CheckChange();
}

void TQVListBox::ItemsReset(bool sameItems) {
    m_rebuilding = true;
    // Rewriting the texts in place keeps the selected row, which clear() would lose.
    if (sameItems && count() == m_strings.Count()) {
        for (int i = 0; i < count(); ++i)
            item(i)->setText(m_strings.Display(i));
    } else { // new records: nothing stays selected
        HideItemTip();
        clear();
        addItems(m_strings.Displays());
    }
    m_rebuilding = false;
    CheckChange();
}

void TQVListBox::CheckChange() {
    if (m_rebuilding) return;
    const int index = ItemIndex();
    if (index != m_lastIndex) {
        // Stored before the signal, so that a handler which selects another item is compared with
        // the new index. If the index goes from 3 to 5 and the handler picks 7, the nested call
        // reports 7.
        m_lastIndex = index;
        emit OnChange();
    }
}
