/*
 * Joins a line edit to a record list, so that typing completes against the list, and arrows,
 * clicks or code pick an item. The edit passes its keys and focus changes to the combo. Typing
 * reaches RunSearch through textChanged, while arrows and clicks copy the chosen item's text into
 * the edit. A shared flag marks text set by the combo itself, so that such text starts no new
 * search. In drop-down style the list lives in a pop-up panel, and an application-wide event
 * filter watches for reasons to close it while it is open.
 */
#include "qvcombobox.h"

#include "exceptions.h"
#include "itemtip.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QToolButton>

TQVComboEdit::TQVComboEdit(TQVComboBox* combo) : QLineEdit(combo), m_combo(combo) {}

void TQVComboEdit::keyPressEvent(QKeyEvent* event) {
    if (!m_combo->EditKeyPress(event)) QLineEdit::keyPressEvent(event);
}

void TQVComboEdit::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    if (!event->isAutoRepeat()) m_combo->EditKeyRelease();
}

namespace {
// Focus that comes or goes with the window's activation (another window, a message box, a
// pop-up) is no entering or leaving of the control.
bool WindowSwitch(const QFocusEvent* event) {
    return event->reason() == Qt::ActiveWindowFocusReason ||
           event->reason() == Qt::PopupFocusReason;
}
} // namespace

void TQVComboEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (!WindowSwitch(event)) m_combo->EditFocusIn();
}

void TQVComboEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Switching windows closes the list without raising OnExit, which EditFocusOut would do.
    if (WindowSwitch(event))
        m_combo->SetDroppedDown(false);
    else
        m_combo->EditFocusOut();
}

TQVDropPanel::TQVDropPanel(QWidget* owner)
    : QFrame(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                        Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("DropPanel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::NoFrame);
}

void TQVDropPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setGeometry(rect());
}

TQVComboBox::TQVComboBox(QWidget* parent, TQVComboStyle style)
    : QWidget(parent), m_style(style), m_edit(new TQVComboEdit(this)),
      m_button(new QToolButton(this)), m_list(new TQVListBox(this)),
      m_panel(new TQVDropPanel(this)) {
    m_edit->setObjectName(QStringLiteral("ComboEdit"));
    m_button->setObjectName(QStringLiteral("ComboButton"));
    m_list->setObjectName(QStringLiteral("ComboList"));
    m_button->setArrowType(Qt::DownArrow);
    // If the button or the list could take the focus, a click on it would take the focus from the
    // edit, and EditFocusOut would close the list before the click was handled.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAccessibleName(QStringLiteral("Show the list"));
    m_list->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);
    m_keyPause.setSingleShot(true);
    m_keyPause.setInterval(500);

    connect(m_edit, &QLineEdit::textChanged, this, &TQVComboBox::EditTextChanged);
    connect(m_button, &QToolButton::clicked, this, [this] {
        SetDroppedDown(!m_dropped);
        m_edit->setFocus(Qt::MouseFocusReason);
    });
    connect(m_list, &QListWidget::itemClicked, this, &TQVComboBox::ListItemClicked);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TQVComboBox::OnDblClick);
    connect(&m_keyPause, &QTimer::timeout, this, &TQVComboBox::OnKeyPause);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s != Qt::ApplicationActive) SetDroppedDown(false);
    });
    resize(121, 97);
    SetStyle(style);
}

namespace {
void HideItemTip() {
    if (TItemTip* tip = TItemTip::Instance()) tip->HideTip();
}
} // namespace

TQVComboBox::~TQVComboBox() {
    if (m_dropped) qApp->removeEventFilter(this);
}

void TQVComboBox::SetStyle(TQVComboStyle style) {
    // Must come before m_style changes: SetDroppedDown does nothing in simple style, so an open
    // panel would stay up with the filter installed.
    SetDroppedDown(false);
    m_style = style;
    if (m_style == orcsSimple) {
        m_list->setParent(this);
        m_button->hide();
        // setParent hides a widget, so the list has to be shown again; in drop-down style
        // SetDroppedDown does that.
        m_list->show();
    } else {
        m_list->setParent(m_panel);
        m_list->setGeometry(m_panel->rect());
        m_button->show();
        resize(width(), m_edit->sizeHint().height());
    }
    LayoutChildren();
}

QSize TQVComboBox::sizeHint() const {
    if (m_style == orcsSimple) return {121, 97};
    return {121, m_edit->sizeHint().height()};
}

void TQVComboBox::LayoutChildren() {
    const int h = m_edit->sizeHint().height();
    if (m_style == orcsSimple) {
        m_edit->setGeometry(0, 0, width(), h);
        m_list->setGeometry(0, h, width(), std::max(0, height() - h));
    } else {
        const int bw = h; // the button is square
        m_edit->setGeometry(0, 0, std::max(0, width() - bw), std::min(h, height()));
        m_button->setGeometry(width() - bw, 0, bw, std::min(h, height()));
    }
}

void TQVComboBox::SetCaption(const QString& caption) {
    m_list->SetCaption(caption);
    setAccessibleName(caption);
    m_edit->setAccessibleName(caption);
}

void TQVComboBox::SetColor(const QColor& color) {
    for (QWidget* w : {static_cast<QWidget*>(m_edit), static_cast<QWidget*>(m_list)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, color);
        w->setPalette(p);
    }
}

void TQVComboBox::SetMaxLength(int length) {
    m_maxLength = std::max(0, length);
    // Here 0 means no limit, but QLineEdit would take it literally and accept no text, so its own
    // default of 32767 is used.
    m_edit->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

void TQVComboBox::SetHideSynonyms(bool on) {
    if (on && !m_list->LongList)
        throw Exception(QStringLiteral("Hide Synonyms only allowed on Long Lists"));
    m_hideSynonyms = on;
}

// textChanged fires inside setText, so the flag must be up around it for EditTextChanged to skip
// the search. The old value is put back rather than false, so that a call nested in a guarded
// section does not lift the guard early.
void TQVComboBox::SetEditText(const QString& text) {
    const bool was = m_fromSelf;
    m_fromSelf = true;
    m_edit->setText(text);
    m_fromSelf = was;
}

void TQVComboBox::SetText(const QString& text) {
    SetEditText(text);
    m_typeAhead.SetLastAccepted(text);
}

void TQVComboBox::SelectIndex(int index) {
    if (index >= m_list->count()) index = -1;
    m_list->SetItemIndex(index);
    HideItemTip();
    const QString text = index >= 0 ? m_list->DisplayText(index) : QString();
    SetEditText(text);
    m_edit->selectAll();
    m_typeAhead.SetLastAccepted(text);
}

// On a miss the list itself keeps its selection and returns -1, but SelectIndex then clears both
// that selection and the edit's text.
int TQVComboBox::SelectByFirstPiece(const QString& id) {
    const int index = m_list->SelectByFirstPiece(id);
    SelectIndex(index);
    return index;
}

void TQVComboBox::SetTextAndSearch(const QString& text) {
    SetEditText(text);
    m_edit->setCursorPosition(int(m_edit->text().size()));
    RunSearch();
}

void TQVComboBox::EditTextChanged() {
    if (!m_fromSelf) RunSearch();
}

void TQVComboBox::RunSearch() {
    // A completion stays selected after the caret, so the start of the selection is where typing
    // stopped. With "ad" typed and completed to "adams", "ams" is selected and the caret passed on
    // is 2.
    const int caret =
        m_edit->hasSelectedText() ? m_edit->selectionStart() : m_edit->cursorPosition();
    const TQVTypeAhead::Result r =
        m_typeAhead.Search(m_list->Items().Displays(), m_edit->text(), caret, ItemIndex());
    if (!r.acted) return;
    const bool was = m_fromSelf;
    m_fromSelf = true;
    m_list->SetItemIndex(r.itemIndex);
    if (r.itemIndex >= 0)
        m_list->scrollToItem(m_list->item(r.itemIndex), QAbstractItemView::PositionAtTop);
    // setText moves the caret to the end and drops the selection, so it must come before either is
    // set; it is skipped when the text already matches.
    if (m_edit->text() != r.text) m_edit->setText(r.text);
    if (r.selLength > 0)
        m_edit->setSelection(r.selStart, r.selLength);
    else
        m_edit->setCursorPosition(r.selStart);
    m_fromSelf = was;
    if (r.fireChange) emit OnChange();
}

// True keeps QLineEdit from seeing the key. Whether the key also travels on to the parent widget
// is a separate matter, decided by ignore().
bool TQVComboBox::EditKeyPress(QKeyEvent* event) {
    HideItemTip();
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (event->modifiers() & Qt::AltModifier) {
            if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)
                SetDroppedDown(!m_dropped);
            return true;
        }
        // A plain arrow opens a closed list and moves in the same stroke. Opening comes first, so
        // that MoveSelection takes its page size from the drop-down count.
        if (m_style == orcsDropDown && !m_dropped) SetDroppedDown(true);
        MoveSelection(event->key());
        return true;
    case Qt::Key_F4:
        if (m_style == orcsDropDown) SetDroppedDown(!m_dropped);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_dropped) {
            SetDroppedDown(false);
            event->accept();
        } else {
            event->ignore(); // on to the window's default button
        }
        return true;
    case Qt::Key_Escape:
        SetDroppedDown(false);
        event->ignore(); // on to the window's cancel button, dropped down or not
        return true;
    case Qt::Key_Backspace: {
        if (event->modifiers() & ~Qt::KeypadModifier) return false;
        // The completion after the caret goes first, then one typed character.
        const int caret =
            m_edit->hasSelectedText() ? m_edit->selectionStart() : m_edit->cursorPosition();
        QString typed = m_edit->text().left(caret);
        if (!typed.isEmpty()) typed.chop(1);
        // Set under the guard, then searched explicitly once the caret is in place. With "ad"
        // typed and "ams" completed, the text becomes "a" and the search starts from caret 1.
        SetEditText(typed);
        m_edit->setCursorPosition(int(typed.size()));
        RunSearch();
        return true;
    }
    default:
        return false;
    }
}

void TQVComboBox::EditKeyRelease() {
    if (isSignalConnected(QMetaMethod::fromSignal(&TQVComboBox::OnKeyPause))) m_keyPause.start();
}

// With nothing selected, Up and Down both land on item 0. Moves stop at the ends: with 20 items, a
// page of 8 and item 15 selected, Page Down aims at 23 and lands on 19. OnChange fires only if the
// index moved, though the text is rewritten and selected regardless.
void TQVComboBox::MoveSelection(int key) {
    const int n = m_list->count();
    if (n == 0) return;
    const int old = ItemIndex();
    const int page = m_dropped ? std::min(m_dropDownCount, n)
                               : std::max(1, m_list->viewport()->height() / m_list->ItemHeight());
    int index = old;
    switch (key) {
    case Qt::Key_Up:
        index = old < 0 ? 0 : old - 1;
        break;
    case Qt::Key_Down:
        index = old + 1;
        break;
    case Qt::Key_PageUp:
        index = old < 0 ? 0 : old - page;
        break;
    case Qt::Key_PageDown:
        index = (old < 0 ? 0 : old) + page;
        break;
    }
    index = std::clamp(index, 0, n - 1);
    m_list->SetItemIndex(index);
    m_list->scrollToItem(m_list->item(index));
    const QString text = m_list->DisplayText(index);
    SetEditText(text);
    m_edit->selectAll();
    m_typeAhead.SetLastAccepted(text);
    if (index != old) emit OnChange();
}

// Unlike MoveSelection, this fires OnChange even when the clicked item was already selected. The
// text is set and the list closed before either signal goes out.
void TQVComboBox::ListItemClicked() {
    const int index = ItemIndex();
    if (index < 0) return;
    const QString text = m_list->DisplayText(index);
    SetEditText(text);
    m_edit->selectAll();
    m_typeAhead.SetLastAccepted(text);
    m_edit->setFocus(Qt::MouseFocusReason);
    SetDroppedDown(false);
    emit OnClick();
    emit OnChange();
}

void TQVComboBox::EditFocusIn() {
    if (m_autoSelect) m_edit->selectAll();
    emit OnEnter();
}

void TQVComboBox::EditFocusOut() {
    SetDroppedDown(false);
    emit OnExit();
}

void TQVComboBox::SetDroppedDown(bool dropped) {
    if (m_style != orcsDropDown || dropped == m_dropped) return;
    if (dropped) {
        // Comes before the rows are counted, so a handler can still fill the list and have the
        // panel sized for it.
        emit OnDropDown();
        const int rows = std::min(m_dropDownCount, m_list->count());
        // With 20 items, a drop-down count of 8 and rows 15 pixels high, the height is 8 * 15 + 5
        // = 125.
        m_panel->resize(width(), rows * m_list->ItemHeight() + 5);
        m_panel->move(mapToGlobal(QPoint(0, m_edit->geometry().bottom() + 1)));
        m_list->show();
        m_panel->show();
        m_panel->raise();
        if (ItemIndex() >= 0) m_list->scrollToItem(m_list->item(ItemIndex()));
        m_dropped = true;
        qApp->installEventFilter(this);
    } else {
        // Cleared first, so that a call back into this method while closing returns at the check
        // at the top.
        m_dropped = false;
        qApp->removeEventFilter(this);
        emit OnDropDownClose();
        HideItemTip();
        m_panel->hide();
    }
}

bool TQVComboBox::Owns(QObject* object) const {
    auto* w = qobject_cast<QWidget*>(object);
    if (!w) return true; // windows and other objects: not a click on a widget of ours or others
    // The panel needs its own test, as isAncestorOf does not reach into another window. The button
    // counts as owned: if its press closed the list, the click that follows would open it again.
    return w == this || isAncestorOf(w) || w == m_panel || m_panel->isAncestorOf(w);
}

// While the list is down this sees the events of the whole application. Returning false lets a
// click that closes the list still reach its target.
bool TQVComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (!m_dropped) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (!Owns(watched)) SetDroppedDown(false);
        break;
    case QEvent::ToolTip:
        // Hints are off while the list is dropped down, except the list's own item tip.
        if (watched != m_list->viewport()) return true;
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (watched == window()) SetDroppedDown(false);
        break;
    default:
        break;
    }
    return false;
}

void TQVComboBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SetDroppedDown(false);
    LayoutChildren();
}

void TQVComboBox::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    SetDroppedDown(false);
}

void TQVComboBox::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled()) SetDroppedDown(false);
}

void TQVComboBox::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    SetDroppedDown(false);
}
