/*
 * Searches a window's widgets for controls without an accessible name and for captions that need
 * more room than they have. Both searches draw on the same list of widgets and pass over the inner
 * parts of composite controls, such as the edit inside a spin box. Each finding carries the
 * widget's path, and the clipped captions can be turned into lines for a failure message. Sizes
 * are read as they stand, so the window should have its final layout and fonts before captions are
 * checked.
 */
#include "uiwalk.h"

#include "access.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>

namespace uiwalk {
namespace {

QList<QWidget*> WidgetsOf(QWidget* window, bool visibleOnly) {
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // findChildren also descends into dialogs parented to the window; their widgets belong to
        // another window and are left out.
        if (w->window() != window) continue;
        // isVisibleTo asks whether the widget would show along with the window, so this works on a
        // window that is itself still hidden.
        if (visibleOnly && !w->isVisibleTo(window)) continue;
        out << w;
    }
    return out;
}

// Looks at the ancestors only, so a combo box is not inside itself but its line edit is. The climb
// ends at the window without testing it, so a popup with a window of its own does not count as
// part of the control that opened it.
bool InsideComposite(const QWidget* w) {
    for (const QWidget* a = w->parentWidget(); a && !a->isWindow(); a = a->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox*>(a) || qobject_cast<const QComboBox*>(a) ||
            qobject_cast<const QTabBar*>(a) || qobject_cast<const QAbstractItemView*>(a) ||
            qobject_cast<const QCalendarWidget*>(a))
            return true;
        // The edit of our own combo box speaks for it; its drop-down button has a name.
        if (a->inherits("TQVComboBox") && !qobject_cast<const QAbstractButton*>(w)) return true;
    }
    return false;
}

// Width of the widest line, since a caption may hold line breaks; an empty text gives 0.
int TextWidth(const QFontMetrics& fm, const QString& text) {
    int width = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        width = std::max(width, fm.horizontalAdvance(line));
    return width;
}

} // namespace

// Joins the object names from the window down to the widget and adds the class. Ancestors without
// a name are skipped: a QLabel lblStop in an unnamed frame of frmTest gives "frmTest/lblStop
// (QLabel)".
QString PathOf(const QWidget* w) {
    QStringList names;
    for (const QWidget* a = w; a; a = a->isWindow() ? nullptr : a->parentWidget())
        if (!a->objectName().isEmpty()) names.prepend(a->objectName());
    return names.join(QLatin1Char('/')) + " (" + w->metaObject()->className() + ")";
}

bool IsNamedControl(const QWidget* w) {
    // Qt gives its own helper widgets names starting with "qt_", such as a scroll area's viewport.
    if (w->objectName().startsWith(QLatin1String("qt_")) || InsideComposite(w)) return false;
    if (qobject_cast<const QScrollBar*>(w)) return false;
    // An empty label is nothing to read unless Tab can stop on it; then it needs a name.
    if (auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().trimmed().isEmpty() || (label->focusPolicy() & Qt::TabFocus);
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || w->inherits("TQVComboBox");
}

QStringList UnnamedControls(QWidget* window, bool visibleOnly) {
    QStringList out;
    for (QWidget* w : WidgetsOf(window, visibleOnly)) {
        if (!IsNamedControl(w)) continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        // A control without an accessibility interface counts as unnamed, and so does one whose
        // name is only spaces.
        if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty()) out << PathOf(w);
    }
    return out;
}

QList<Clip> ClippedCaptions(QWidget* window, bool visibleOnly) {
    QList<Clip> out;
    // Records a clip only when the need exceeds the room, so an exact fit passes.
    auto check = [&out](const QWidget* w, const QString& text, int need, int have) {
        if (need > have) out.append({PathOf(w), text, need, have});
    };
    for (QWidget* w : WidgetsOf(window, visibleOnly)) {
        if (InsideComposite(w) && !qobject_cast<QTableView*>(w)) continue;
        // A hidden control placed by a layout has no geometry of its own until it shows.
        if (!w->isVisibleTo(window) && w->parentWidget() && w->parentWidget()->layout()) continue;
        const QFontMetrics fm(w->font());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString text = label->text();
            if (text.trimmed().isEmpty() || label->textFormat() == Qt::RichText) continue;
            if (label->wordWrap()) {
                // A wrapped label can grow only downwards: the height its text takes at the
                // present width is compared with the height it has.
                check(label, text, label->heightForWidth(label->width()), label->height());
            } else {
                // The hint includes the label's margins and frame and is compared with the full
                // width, while the font height below is compared with the inner rectangle.
                const QSize hint = label->sizeHint();
                check(label, text, hint.width(), label->width());
                check(label, text + " (height)", fm.height(), label->contentsRect().height());
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            const QString text = StripMnemonic(button->text());
            if (text.isEmpty()) continue;
            QStyleOptionButton option;
            // initFrom fills in the state, rectangle and font metrics but not the caption, which
            // is set separately.
            option.initFrom(button);
            option.text = button->text();
            QStyle::SubElement element;
            if (qobject_cast<QCheckBox*>(button))
                element = QStyle::SE_CheckBoxContents;
            else if (qobject_cast<QRadioButton*>(button))
                element = QStyle::SE_RadioButtonContents;
            else if (qobject_cast<QPushButton*>(button))
                element = QStyle::SE_PushButtonContents;
            else
                continue;
            // The style says what is left for the caption once the indicator or the button's frame
            // is taken off.
            const QRect contents = button->style()->subElementRect(element, &option, button);
            // A box as narrow as its indicator keeps its caption for the screen reader only.
            if (contents.width() <= 0) continue;
            int need = TextWidth(fm, text);
            // An icon takes its width and a gap of 4 pixels from the same space.
            if (!button->icon().isNull()) need += button->iconSize().width() + 4;
            check(button, button->text(), need, contents.width());
            check(button, button->text() + " (height)", fm.height(), contents.height());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            const QString title = StripMnemonic(group->title());
            if (title.isEmpty()) continue;
            // The title is drawn from the frame's indent to the right, inside the box.
            check(group, group->title(), TextWidth(fm, title) + 2 * 8, group->width());
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            // The current tab is drawn even while it is not visible.
            for (int i = 0; i < tabs->count(); ++i) {
                const QString text = StripMnemonic(tabs->tabText(i));
                if (text.isEmpty() || (!tabs->isTabVisible(i) && i != tabs->currentIndex()))
                    continue;
                // A current tab that is not visible is given a width of 0, so its caption is
                // reported as clipped.
                check(tabs, "tab " + tabs->tabText(i), TextWidth(fm, text),
                      tabs->isTabVisible(i) ? tabs->tabRect(i).width() : 0);
            }
        } else if (auto* grid = qobject_cast<QTableView*>(w)) {
            if (InsideComposite(grid)) continue;
            QHeaderView* header = grid->horizontalHeader();
            QAbstractItemModel* model = grid->model();
            if (!model) continue;
            for (int c = 0; c < model->columnCount(); ++c) {
                // Hidden and zero-width columns show nothing, so neither their heading nor their
                // values can be clipped.
                if (grid->isColumnHidden(c) || grid->columnWidth(c) == 0) continue;
                const QString heading = model->headerData(c, Qt::Horizontal).toString();
                // The heading is drawn inside the header's margins.
                const int headerMargin =
                    header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
                if (!header->isHidden())
                    check(grid, "heading " + heading,
                          QFontMetrics(header->font()).horizontalAdvance(heading) +
                              2 * headerMargin,
                          header->sectionSize(c));
                // Every row is read, not only those scrolled into view, and each value that is too
                // wide gives a finding of its own.
                for (int r = 0; r < model->rowCount(); ++r) {
                    const QString value = model->index(r, c).data().toString();
                    if (value.isEmpty()) continue;
                    // Item text is drawn inset by the style's focus margin plus one pixel on both
                    // sides: with a focus margin of 2, a value needs 6 pixels more than its text.
                    const int margin =
                        grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
                    check(grid, heading + " row " + QString::number(r + 1) + ": " + value,
                          QFontMetrics(grid->font()).horizontalAdvance(value) + 2 * margin,
                          grid->columnWidth(c));
                }
            }
        }
    }
    return out;
}

// One line per clip, and an empty string for an empty list.
QString Describe(const QList<Clip>& clips) {
    QStringList lines;
    for (const Clip& c : clips)
        lines << c.Path + " \"" + c.Text + "\" needs " + QString::number(c.Need) + ", has " +
                     QString::number(c.Have);
    return lines.join(QLatin1Char('\n'));
}

} // namespace uiwalk
