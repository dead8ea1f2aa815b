#pragma once

class QWidget;

// Which edit commands apply to the focused control.
struct TEditMenuState {
    bool HasTarget = false;
    bool Undo = false;
    bool Cut = false;
    bool Copy = false;
    bool Paste = false;
};

// The edit target is the focused control when it is a text edit: single-line, memo or rich
// text (their own read-only setting counts), or the editor of an editable combo box.
TEditMenuState EditMenuState(QWidget* focused, bool clipboardHasText);

// The commands on the focused control's edit target; nothing happens without one.
void EditUndo(QWidget* focused);
void EditCut(QWidget* focused);
void EditCopy(QWidget* focused);
void EditPaste(QWidget* focused);
