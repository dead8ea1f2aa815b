#pragma once

#include <QString>

// What a screen reader is told about a kind of control besides its name: the kind's type name,
// the control's state and how to operate it.
namespace Access {

struct TControlTexts {
    QString Type;
    QString State;
    QString Instruction;
    bool operator==(const TControlTexts&) const = default;
};

// A check box, or an item of a check list box; threeState for boxes with a partial state.
TControlTexts CheckTexts(Qt::CheckState state, bool threeState, bool listBox);
// A list without check boxes.
TControlTexts ListTexts();
// A focusable static text.
TControlTexts StaticTextTexts();
// The current cell of a grid (row and column from 1, counts of all rows and columns); tabMoves
// when Tab moves between the cells.
TControlTexts GridTexts(int row, int rows, int column, int columns, bool tabMoves);
// A cell's spoken text: its own, or "blank" ("blank header" for a heading) when empty.
QString CellText(const QString& text, bool header);

// The texts joined for a control's accessible description, after its hint (when it has one).
QString Description(const QString& hint, const TControlTexts& texts);

} // namespace Access
