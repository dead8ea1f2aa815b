/*
 * Shows the full text of a list item in a borderless window laid over that item. All lists share
 * one window, created with the first list and deleted with the last. ShowFor copies text, tab
 * stops, font and colours from the list, so painting works from the copies and does not touch the
 * list. Measuring and painting both go through Layout, which keeps the window's width in step with
 * what is drawn.
 */
#include "itemtip.h"

#include "columns.h"
#include "qvlistbox.h"

#include <QPainter>
#include <QScreen>

namespace {
TItemTip* g_tip = nullptr;
// Number of living lists; each ListCreated must be matched by one ListDestroyed, or the tip is
// deleted too early or not at all.
int g_lists = 0;
} // namespace

// The window takes neither focus nor mouse input, so showing it leaves the list active and the
// item below clickable.
TItemTip::TItemTip()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput) {
    setObjectName(QStringLiteral("ItemTip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TItemTip* TItemTip::Instance() {
    return g_tip;
}

void TItemTip::ListCreated() {
    if (g_lists++ == 0) g_tip = new TItemTip;
}

void TItemTip::ListDestroyed(TQVListBox* list) {
    // The tip may outlive this list when others remain, so it must let go of it first.
    if (g_tip && g_tip->m_list == list) g_tip->HideTip();
    if (--g_lists == 0) {
        delete g_tip;
        g_tip = nullptr;
    }
}

void TItemTip::ShowFor(TQVListBox* list, int index) {
    if (!list || index < 0 || index >= list->count()) {
        HideTip();
        return;
    }
    m_list = list;
    m_index = index;
    m_text = list->DisplayText(index);
    // Items starting with two underscores get a blank tip; the single space stands in for their
    // text.
    if (m_text.startsWith(QLatin1String("__"))) m_text = QStringLiteral(" ");
    m_stops = list->TabStops();
    // The font must be set before TextWidth is called below, since Layout measures with the tip's
    // own font.
    setFont(list->font());
    const bool selected = list->ItemIndex() == index;
    const QPalette& p = list->palette();
    m_background = selected ? p.color(QPalette::Highlight) : list->ItemTipColor();
    m_foreground = p.color(selected ? QPalette::HighlightedText : QPalette::Text);

    QWidget* viewport = list->viewport();
    const QRect item = list->visualItemRect(list->item(index));
    QPoint at = viewport->mapToGlobal(item.topLeft());
    const int width = std::max(list->width(), TextWidth() + 4);
    if (const QScreen* screen = list->screen()) {
        const QRect work = screen->availableGeometry();
        // QRect::right() is the last pixel inside, hence the + 1. On a work area from 0 to 1919, a
        // 300 pixel tip at 1700 moves to 1620; one wider than the area starts at its left edge.
        if (at.x() + width > work.right() + 1)
            at.setX(std::max(work.left(), work.right() + 1 - width));
    }
    setGeometry(at.x(), at.y(), width, item.height());
    show();
    raise();
    // Moving from one item to another may leave an already visible window's size unchanged, so a
    // repaint is requested explicitly.
    update();
}

void TItemTip::HideTip() {
    m_list = nullptr;
    m_index = -1;
    hide();
}

void TItemTip::Layout(QStringList& segments, QList<int>& widths, QList<int>& lefts) const {
    const QFontMetrics fm(font());
    segments = m_text.split(QLatin1Char('\t'));
    widths.clear();
    for (const QString& s : segments)
        widths.append(fm.horizontalAdvance(s));
    // Without tab stops, columns fall every 8 average characters: 48 pixels at an average of 6.
    const int step = 8 * std::max(1, QVColumns::AverageCharWidth(fm));
    lefts = QVColumns::LayoutSegments(widths, m_stops, 2, step);
}

int TItemTip::TextWidth() const {
    QStringList segments;
    QList<int> widths, lefts;
    Layout(segments, widths, lefts);
    // Splitting yields at least one segment even for empty text, so last() is valid here.
    return lefts.last() + widths.last();
}

void TItemTip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    painter.setPen(m_foreground);
    QStringList segments;
    QList<int> widths, lefts;
    Layout(segments, widths, lefts);
    // Right alignment is already worked into the left edges, so each segment is drawn
    // left-aligned.
    for (qsizetype i = 0; i < segments.size(); ++i)
        painter.drawText(QRect(lefts[i], 0, widths[i] + 1, height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, segments[i]);
}
