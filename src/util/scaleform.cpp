/*
 * Rescales a dialog designed for one font so that it suits another. ScaleFormToFont measures both
 * fonts, resizes the window within the work area, walks down the child widgets by their anchors
 * and layouts, and changes the fonts last. That order matters: the ratio and the search for
 * matching font sizes need the dialog's old font, and children are placed from the container's
 * size before and after its change. The Inactivity kind leaves out the walk through the children.
 */
#include "scaleform.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QMainWindow>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeView>
#include <cmath>
#include <cstdlib>

// Rounds to the nearest pixel for sizes from 0 up: 10 at a ratio of 1.25 is 12.5 and gives 13.
int TScaleRatio::H(int v) const {
    return static_cast<int>(std::trunc(v * X + 0.5));
}

int TScaleRatio::V(int v) const {
    return static_cast<int>(std::trunc(v * Y + 0.5));
}

double LetterWidth(const QFont& font) {
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return QFontMetrics(font).horizontalAdvance(letters) / 52.0;
}

QFont ProgramFont(const QFont& base) {
    QFont font = base;
    font.setPointSize(8);
    const double width = LetterWidth(font);
    if (width <= kDesignLetterWidth) return font;
    QFont condensed = font;
    condensed.setStretch(QFont::SemiCondensed);
    // The condensed font is kept only if it really measures narrower, since a font may have no
    // such face and come out the same.
    return LetterWidth(condensed) < width ? condensed : font;
}

TScaleRatio ScaleRatio(const QFont& reference, const QFont& dialogFont) {
    TScaleRatio r;
    const double wDialog = LetterWidth(dialogFont);
    // Letters 6 pixels wide in the reference against 5 in the dialog give X = 1.2. A dialog font
    // that measures 0 leaves the ratio at its default instead of dividing by it.
    if (wDialog > 0) r.X = LetterWidth(reference) / wDialog;
    const int hDialog = std::abs(QFontMetrics(dialogFont).height());
    if (hDialog > 0) r.Y = std::abs(QFontMetrics(reference).height()) / double(hDialog);
    return r;
}

// The property is four digits in the order left, top, right, bottom: "1010" ties a widget to the
// left and right edges only. A text of another length or with other characters leaves the default
// anchors.
TAnchors WidgetAnchors(const QWidget* widget) {
    TAnchors a;
    const QString s = widget->property("anchors").toString();
    if (s.size() != 4) return a;
    for (QChar c : s)
        if (c != u'0' && c != u'1') return a;
    a.Left = s[0] == u'1';
    a.Top = s[1] == u'1';
    a.Right = s[2] == u'1';
    a.Bottom = s[3] == u'1';
    return a;
}

namespace {
// One axis of ScaleChildRect: position and extent along it, the container's old and new extent.
std::pair<int, int> ScaleSpan(int pos, int len, int oldC, int newC, bool nearAnchor, bool farAnchor,
                              int (TScaleRatio::*scale)(int) const, const TScaleRatio& r) {
    // The span first follows the container's far edge in unscaled pixels, so that the distance
    // scaled below is the one it had to that edge before.
    if (farAnchor) {
        if (nearAnchor)
            len += newC - oldC;
        else
            pos += newC - oldC;
    }
    const int c = newC;
    // With both anchors the margins scale and the length takes what is left. Position 10 and
    // length 80 in a container growing from 100 to 150 at ratio 1.5: the length becomes 130, the
    // margins of 20 scale to 30, and the result is length 120 at position 15.
    const int newLen = nearAnchor && farAnchor ? c - (r.*scale)(c - len) : (r.*scale)(len);
    // Without the near anchor the distance to the far edge is scaled. With only the far anchor,
    // position 70 and length 20 in the same container shift to 120; 30 scales to 45, so the new
    // position is 105 and the far margin grows from 10 to 15.
    const int newPos = nearAnchor ? (r.*scale)(pos) : c - (r.*scale)(c - pos);
    return {newPos, newLen};
}
} // namespace

QRect ScaleChildRect(const QRect& child, const QSize& oldContainer, const QSize& newContainer,
                     const TAnchors& a, const TScaleRatio& ratio) {
    const auto [x, w] = ScaleSpan(child.x(), child.width(), oldContainer.width(),
                                  newContainer.width(), a.Left, a.Right, &TScaleRatio::H, ratio);
    const auto [y, h] = ScaleSpan(child.y(), child.height(), oldContainer.height(),
                                  newContainer.height(), a.Top, a.Bottom, &TScaleRatio::V, ratio);
    return QRect(x, y, w, h);
}

QRect FitToWorkArea(QRect r, const QRect& work) {
    if (!work.isValid()) return r;
    // On each axis the far edge is pulled in first and the near edge second, so a window larger
    // than the area ends up at its top left corner; only then is the excess cut off.
    if (r.bottom() > work.bottom()) r.moveBottom(work.bottom());
    if (r.top() < work.top()) r.moveTop(work.top());
    if (r.bottom() > work.bottom()) r.setBottom(work.bottom());
    if (r.right() > work.right()) r.moveRight(work.right());
    if (r.left() < work.left()) r.moveLeft(work.left());
    if (r.right() > work.right()) r.setRight(work.right());
    return r;
}

namespace {
// Keeps the dialog's own resize handler from running while it is scaled; layouts still follow.
class TResizeHold : public QObject {
public:
    explicit TResizeHold(QWidget* w) : m_widget(w), m_size(w->size()) {
        w->installEventFilter(this);
    }
    // Runs the handler once, for the whole change. A hidden widget gets its resize event when
    // it is shown.
    ~TResizeHold() override {
        // The filter has to go first, or it would swallow the event sent below.
        m_widget->removeEventFilter(this);
        if (!m_widget->testAttribute(Qt::WA_PendingResizeEvent) && m_widget->isVisible()) {
            QResizeEvent e(m_widget->size(), m_size);
            QApplication::sendEvent(m_widget, &e);
        }
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        return o == m_widget && e->type() == QEvent::Resize;
    }

private:
    QWidget* m_widget;
    QSize m_size;
};

// Scales the dialog's client size and fits its window into the work area. A dialog Qt has not
// placed yet keeps being placed by Qt (centred on its owner); only its size is fitted.
void ScaleClientSize(QWidget* dialog, const TScaleRatio& r, const QRect& work) {
    const QRect g = dialog->geometry();
    const QRect fg = dialog->frameGeometry();
    const int ml = g.left() - fg.left(), mt = g.top() - fg.top();
    // QRect's right and bottom are inclusive in both rectangles, so these differences are the
    // exact frame widths.
    const int mr = fg.right() - g.right(), mb = fg.bottom() - g.bottom();
    const bool placed = dialog->isVisible() || dialog->testAttribute(Qt::WA_Moved);
    // An unplaced dialog is measured from the work area's corner, so a position that means nothing
    // yet cannot influence the fit.
    const QPoint origin = placed || !work.isValid() ? fg.topLeft() : work.topLeft();
    QRect frame(origin, QSize(r.H(g.width()) + ml + mr, r.V(g.height()) + mt + mb));
    frame = FitToWorkArea(frame, work);
    const QRect client = frame.adjusted(ml, mt, -mr, -mb);
    // Equal limits mark a dialog of fixed size; a plain resize would be held to the old limits, so
    // the limits themselves must change.
    if (dialog->minimumSize() == dialog->maximumSize())
        dialog->setFixedSize(client.size());
    else
        dialog->resize(client.size());
    // The client corner tells whether the window shifted, but move() expects the corner of the
    // frame.
    if (placed && client.topLeft() != g.topLeft()) dialog->move(frame.topLeft());
}

bool IsContainer(const QWidget* w) {
    // The exact class is compared, so a QLabel, though derived from QFrame, is not walked into. A
    // subclass without Q_OBJECT still matches, as it reports its base's meta-object.
    const QMetaObject* m = w->metaObject();
    return m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject ||
           qobject_cast<const QGroupBox*>(w) || w->inherits("TQVAutoPanel");
}

void ScaleItems(QWidget* w, const TScaleRatio& r, int referenceHeight) {
    // Item heights of lists and combo boxes that publish one.
    const int item = w->property("ItemHeight").toInt();
    if (item > 0) w->setProperty("ItemHeight", r.V(item));
    if (auto* tree = qobject_cast<QTreeView*>(w)) {
        QHeaderView* header = tree->header();
        for (int i = 0; i < header->count(); ++i) {
            const auto mode = header->sectionResizeMode(i);
            // Stretched and content-sized columns get their width from the header itself, as does
            // a stretched last column, so only widths set by hand are scaled.
            if (mode != QHeaderView::Interactive && mode != QHeaderView::Fixed) continue;
            if (header->stretchLastSection() && i == header->count() - 1) continue;
            header->resizeSection(i, r.H(header->sectionSize(i)));
        }
    } else if (auto* grid = qobject_cast<QTableView*>(w)) {
        // Rows follow the reference font directly, not the ratio: a font height of 16 gives rows
        // of 24.
        grid->verticalHeader()->setDefaultSectionSize(referenceHeight * 3 / 2);
    }
}

void ScaleChildren(QWidget* container, QSize oldSize, QSize newSize, const TScaleRatio& r,
                   int referenceHeight);

// Pages of tab and stacked widgets keep the size their owner gives them; their children scale.
void ScalePages(QWidget* owner, QSize oldOwner, QWidget* (*page)(QWidget*, int), int count,
                const TScaleRatio& r, int referenceHeight) {
    // Tab bar and borders count as constant: when the owner goes from 200 to 250 wide, a page of
    // 190 counts as 240 for its children.
    const QSize delta = owner->size() - oldOwner;
    for (int i = 0; i < count; ++i) {
        QWidget* p = page(owner, i);
        ScaleChildren(p, p->size(), p->size() + delta, r, referenceHeight);
    }
}

// One child: its geometry (unless a layout places it), its items, then what it contains.
void ScaleChild(QWidget* child, QSize oldC, QSize newC, bool placedByLayout, const TScaleRatio& r,
                int referenceHeight) {
    // Taken before the geometry changes, because the contents are placed from the difference
    // between old and new size.
    const QSize before = child->size();
    if (!placedByLayout)
        child->setGeometry(ScaleChildRect(child->geometry(), oldC, newC, WidgetAnchors(child), r));
    ScaleItems(child, r, referenceHeight);
    if (auto* tabs = qobject_cast<QTabWidget*>(child)) {
        ScalePages(
            tabs, before, [](QWidget* o, int i) { return static_cast<QTabWidget*>(o)->widget(i); },
            tabs->count(), r, referenceHeight);
    } else if (auto* stack = qobject_cast<QStackedWidget*>(child)) {
        ScalePages(
            stack, before,
            [](QWidget* o, int i) { return static_cast<QStackedWidget*>(o)->widget(i); },
            stack->count(), r, referenceHeight);
    } else if (auto* area = qobject_cast<QScrollArea*>(child)) {
        // The content widget's size is the scroll range.
        if (QWidget* content = area->widget()) {
            const QSize old = content->size();
            // A resizable content widget gets its size from the scroll area; any other keeps its
            // own, which is scaled here before its children follow.
            if (!area->widgetResizable()) content->resize(r.H(old.width()), r.V(old.height()));
            ScaleChildren(content, old, content->size(), r, referenceHeight);
        }
    } else if (IsContainer(child) && !child->inherits("TQVAutoPanel")) {
        // An auto panel places its children itself when it is resized.
        ScaleChildren(child, before, child->size(), r, referenceHeight);
    }
}

void ScaleChildren(QWidget* container, QSize oldSize, QSize newSize, const TScaleRatio& r,
                   int referenceHeight) {
    // An active layout would overwrite geometry set by hand, so its widgets only have their items
    // and contents scaled.
    const bool laidOut = container->layout() && container->layout()->isEnabled();
    const QObjectList kids = container->children();
    for (QObject* o : kids) {
        auto* child = qobject_cast<QWidget*>(o);
        // Windows owned by the container are skipped, since their position is not relative to it.
        if (!child || child->isWindow()) continue;
        ScaleChild(child, oldSize, newSize, laidOut, r, referenceHeight);
    }
}

bool SameSize(const QFont& a, const QFont& b) {
    // A font carries a size in points or in pixels, the other being -1, so a point size never
    // matches a pixel size here.
    if (a.pointSizeF() > 0 && b.pointSizeF() > 0)
        return qFuzzyCompare(a.pointSizeF(), b.pointSizeF());
    return a.pixelSize() > 0 && a.pixelSize() == b.pixelSize();
}

void TakeSize(QFont& f, const QFont& size) {
    if (size.pointSizeF() > 0)
        f.setPointSizeF(size.pointSizeF());
    else
        f.setPixelSize(size.pixelSize());
}

// Every text of the edit in the reference size; the edit's own cursor and selection stay.
void SizeAllText(QTextEdit* edit, const QFont& size) {
    QTextCharFormat fmt;
    if (size.pointSizeF() > 0)
        fmt.setFontPointSize(size.pointSizeF());
    else
        fmt.setProperty(QTextFormat::FontPixelSize, size.pixelSize());
    QTextCursor all(edit->document());
    all.select(QTextCursor::Document);
    // The merged format holds nothing but the size, so bold, colour and family of each text stay.
    all.mergeCharFormat(fmt);
}

// Controls whose own font had the dialog font's size get the reference size; those that take
// their size from their parent follow the dialog's font, which changes last.
void ScaleFonts(QWidget* dialog, const QFont& dialogFont, const QFont& reference) {
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!SameSize(w->font(), dialogFont)) continue;
        // WA_SetFont only says that some part of the font was set, perhaps just the weight; the
        // mask tells whether the size was. A widget without its own size must not get one, or it
        // would stop following the dialog.
        const bool ownSize =
            w->testAttribute(Qt::WA_SetFont) && (w->font().resolveMask() & QFont::SizeResolved);
        if (ownSize) {
            QFont f = w->font();
            TakeSize(f, reference);
            w->setFont(f);
        }
        if (auto* edit = qobject_cast<QTextEdit*>(w)) SizeAllText(edit, reference);
    }
    // Set any earlier, this would pass on to the widgets that inherit their size, and the
    // comparison with dialogFont above would miss them.
    QFont f = dialog->font();
    TakeSize(f, reference);
    dialog->setFont(f);
}

// Prefers the active main window, then another main window, then the application's font. The
// dialog itself is passed over, as measuring it against its own font would give a ratio of 1.
QFont ReferenceFont(const QWidget* dialog) {
    if (auto* active = qobject_cast<QMainWindow*>(QApplication::activeWindow()))
        if (active != dialog) return active->font();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != dialog && qobject_cast<QMainWindow*>(w)) return w->font();
    return QApplication::font();
}
} // namespace

void ScaleFormToFont(QWidget* dialog, TScaleKind kind) {
    if (!dialog) return;
    QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    // Without a screen the empty rectangle is invalid, which FitToWorkArea takes as no limit.
    ScaleFormToFont(dialog, kind, ReferenceFont(dialog),
                    screen ? screen->availableGeometry() : QRect());
}

void ScaleFormToFont(QWidget* dialog, TScaleKind kind, const QFont& reference,
                     const QRect& workArea) {
    if (!dialog) return;
    const QFont dialogFont = dialog->font();
    const TScaleRatio r = ScaleRatio(reference, dialogFont);
    // Lives until the function returns, so the dialog's resize handler runs at most once, after
    // sizes and fonts are final.
    TResizeHold hold(dialog);
    const QSize oldSize = dialog->size();
    if (kind == TScaleKind::Inactivity) {
        // Children stay where they are while the dialog changes size.
        QLayout* layout = dialog->layout();
        const bool suspend = layout && layout->isEnabled();
        if (suspend) layout->setEnabled(false);
        ScaleClientSize(dialog, r, workArea);
        if (suspend) {
            layout->setEnabled(true);
            layout->activate();
        }
    } else {
        ScaleClientSize(dialog, r, workArea);
        ScaleChildren(dialog, oldSize, dialog->size(), r, QFontMetrics(reference).height());
    }
    ScaleFonts(dialog, dialogFont, reference);
}
