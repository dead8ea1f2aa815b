#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

// The clinic queries of the Utilities tab: percent in goal over a number of days, the 45-day
// clinic load and the patients lost to follow-up, with their result panels and the
// explanations shown while the mouse is over a query's label.
class TClinicQueries : public QWidget {
    Q_OBJECT
public:
    explicit TClinicQueries(QWidget* parent = nullptr);

    QLabel* lblPercentInGoal;
    QLineEdit* edtXDays;
    QLabel* lblDays;
    QPushButton* btnXPC;
    QLabel* lbl45DayLoad;
    QPushButton* btnTWeek;
    QLabel* lblLTFQuery;
    QLineEdit* edtLTF;
    QLabel* lblLTFDays;
    QPushButton* btnLost;

    QScrollArea* sbxXPC;
    QFrame* pnlPC;
    QLabel* lblXPC;
    QLabel* lblPtsNotAtGoal;
    QPlainTextEdit* memXPC;
    QFrame* pnlTWeek;
    QLabel* lblBOX;
    QPlainTextEdit* memTWeek;

    QFrame* pnlXPC;
    QFrame* pnlCount;
    QFrame* pnlLTF;

    void btnXPCClick();
    void btnTWeekClick();
    void btnLostClick();
    // For a screen reader: the headings become Tab stops.
    void SetTextTabStops();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
