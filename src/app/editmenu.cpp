/*
 * Works out which edit commands apply to the focused control and carries them out. Target first
 * reduces the focused widget to a text editor or null; EditMenuState and the four commands then
 * try the three editor classes in turn. No state is kept between calls, so each call judges the
 * widget as it is at that moment.
 */
#include "editmenu.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// An editable combo box yields its inner line edit, so the callers need no combo case; a list-only
// combo yields null, as does any other control.
QWidget* Target(QWidget* focused) {
    if (!focused) return nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(focused))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    if (qobject_cast<QLineEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused) ||
        qobject_cast<QTextEdit*>(focused))
        return focused;
    return nullptr;
}

} // namespace

TEditMenuState EditMenuState(QWidget* focused, bool clipboardHasText) {
    TEditMenuState s;
    QWidget* target = Target(focused);
    // Without a target all flags keep their false defaults.
    if (!target) return s;
    s.HasTarget = true;
    bool readOnly = true;
    bool selection = false;
    if (auto* e = qobject_cast<QLineEdit*>(target)) {
        readOnly = e->isReadOnly();
        selection = e->hasSelectedText();
        s.Undo = e->isUndoAvailable();
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(target)) {
        readOnly = m->isReadOnly();
        selection = m->textCursor().hasSelection();
        // The document's undo state takes no account of the widget's read-only setting, so it is
        // tested here too.
        s.Undo = m->document()->isUndoAvailable() && !readOnly;
    } else if (auto* r = qobject_cast<QTextEdit*>(target)) {
        readOnly = r->isReadOnly();
        selection = r->textCursor().hasSelection();
        s.Undo = r->document()->isUndoAvailable() && !readOnly;
    }
    s.Cut = selection;
    s.Copy = selection;
    s.Paste = !readOnly && clipboardHasText;
    return s;
}

// A null target needs no check: qobject_cast of null gives null, so no branch is taken.
void EditUndo(QWidget* focused) {
    QWidget* t = Target(focused);
    if (auto* e = qobject_cast<QLineEdit*>(t))
        e->undo();
    else if (auto* m = qobject_cast<QPlainTextEdit*>(t))
        m->undo();
    else if (auto* r = qobject_cast<QTextEdit*>(t))
        r->undo();
}

void EditCut(QWidget* focused) {
    QWidget* t = Target(focused);
    if (auto* e = qobject_cast<QLineEdit*>(t)) {
        // The command checks read-only itself and does not depend on the menu state having been
        // consulted.
        if (!e->isReadOnly()) e->cut();
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(t)) {
        if (!m->isReadOnly()) m->cut();
    } else if (auto* r = qobject_cast<QTextEdit*>(t)) {
        if (!r->isReadOnly()) r->cut();
    }
}

void EditCopy(QWidget* focused) {
    QWidget* t = Target(focused);
    if (auto* e = qobject_cast<QLineEdit*>(t))
        e->copy();
    else if (auto* m = qobject_cast<QPlainTextEdit*>(t))
        m->copy();
    else if (auto* r = qobject_cast<QTextEdit*>(t))
        r->copy();
}

// Inserts the clipboard's plain text, so formatting is dropped even in a rich text edit. A
// selection is replaced: pasting "x" over the selected "bc" of "abcd" gives "axd".
void EditPaste(QWidget* focused) {
    QWidget* t = Target(focused);
    const QString text = QApplication::clipboard()->text();
    if (auto* e = qobject_cast<QLineEdit*>(t)) {
        if (!e->isReadOnly()) e->insert(text);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(t)) {
        if (!m->isReadOnly()) m->insertPlainText(text);
    } else if (auto* r = qobject_cast<QTextEdit*>(t)) {
        if (!r->isReadOnly()) r->insertPlainText(text);
    }
}
