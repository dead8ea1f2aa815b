#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The sixteen lines of the new-patient instructions, blanks at line ends included.
QStringList NewPatientInstructionLines();

// "New Patient Entry Instructions" (pnlNewPt), shown on the Demographics tab for a new patient
// in the place of the chart and the statistics.
class TNewPatientPanel : public QFrame {
    Q_OBJECT
public:
    explicit TNewPatientPanel(QWidget* parent = nullptr);

    QLabel* lblNewPtHead;
    QPlainTextEdit* memNewPt;
    QPushButton* btnCloseInstr; // "X"

    // For a screen reader: the instructions become Tab stops.
    void SetTextTabStops();
};
