/*
 * Builds the phrases a screen reader speaks about a control beyond its name. Builders for the
 * control kinds fill a TControlTexts from plain values, and Description joins a hint with the
 * state and instruction of such a set. Nothing is kept between calls, so the texts are as current
 * as the values passed in.
 */
#include "controltexts.h"

#include <QStringList>

namespace Access {

TControlTexts CheckTexts(Qt::CheckState state, bool threeState, bool listBox) {
    TControlTexts t;
    if (listBox)
        t.Type = threeState ? QStringLiteral("Three State Check List Box")
                            : QStringLiteral("Check List Box");
    else
        t.Type = threeState ? QStringLiteral("Three State Check Box") : QStringLiteral("Check Box");
    // A partly checked box shares its instruction with an unchecked one; only a full check is
    // offered for clearing.
    switch (state) {
    case Qt::Checked:
        t.State = QStringLiteral("checked");
        t.Instruction = QStringLiteral("to clear check mark press space bar");
        break;
    case Qt::PartiallyChecked:
        t.State = QStringLiteral("Partially Checked");
        t.Instruction = QStringLiteral("to check press space bar");
        break;
    case Qt::Unchecked:
        t.State = QStringLiteral("not checked");
        t.Instruction = QStringLiteral("to check press space bar");
        break;
    }
    return t;
}

TControlTexts ListTexts() {
    return {QStringLiteral("ListView"), {}, {}};
}

TControlTexts StaticTextTexts() {
    return {QStringLiteral("StaticText"), {}, {}};
}

TControlTexts GridTexts(int row, int rows, int column, int columns, bool tabMoves) {
    TControlTexts t;
    t.Type = QStringLiteral(" grid ");
    // Positions count from 1, so 0 or less in either means no current cell and State stays empty,
    // while the instruction is still given.
    if (row > 0 && column > 0)
        t.State = QStringLiteral("row ") + QString::number(row) + QStringLiteral(" of ") +
                  QString::number(rows) + QLatin1Char(' ') + QStringLiteral("column ") +
                  QString::number(column) + QStringLiteral(" of ") + QString::number(columns);
    t.Instruction = QStringLiteral("To move to items use the arrow ") +
                    (tabMoves ? QStringLiteral(" or tab ") : QString()) + QStringLiteral("keys");
    return t;
}

QString CellText(const QString& text, bool header) {
    // Text made only of spaces counts as empty; other text is returned untrimmed.
    if (!text.trimmed().isEmpty()) return text;
    return header ? QStringLiteral("blank header") : QStringLiteral("blank");
}

QString Description(const QString& hint, const TControlTexts& texts) {
    QString out;
    // Type is not part of the description. The hint "Saves the file." and the state "checked" give
    // "Saves the file. checked", and an instruction after that follows a comma.
    for (const QString& part : {hint, texts.State, texts.Instruction}) {
        if (part.isEmpty()) continue;
        // A sentence ends with its own stop.
        if (!out.isEmpty())
            out += out.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(", ");
        out += part;
    }
    return out;
}

} // namespace Access
