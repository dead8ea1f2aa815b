#pragma once

#include <QDialog>
#include <QList>
#include <QSize>
#include <QStringList>

class QLabel;
class QTextEdit;
class QToolButton;
class QPushButton;
class TCaptionEdit;
class TQVAutoPanel;
class TUpDown;

// "Broker Calls": pages through a snapshot of the call history, newest call first. Closing it
// keeps the number of calls in the field as the new maximum (5 when the field holds no number;
// numbers below 1 are ignored).
class TfrmBroker : public QDialog {
    Q_OBJECT
public:
    // Laid out for its own font, then scaled to the owner's; the label with the call's
    // position is a Tab stop only for screen-reader users.
    TfrmBroker(QWidget* owner, bool screenReaderActive);

    void btnPrevClick();
    void btnNextClick();
    void btnRLTClick();

    // The entry shown, counted from the oldest (-1 with an empty history).
    int ShownIndex() const { return m_shown; }

    TQVAutoPanel* pnlTop;
    QLabel* lblMaxCalls;
    TCaptionEdit* txtMaxCalls;
    TUpDown* udMaxCalls;
    QPushButton* btnRLT;
    QLabel* lblCallID;
    QToolButton* btnPrev;
    QToolButton* btnNext;
    QTextEdit* memData;

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitTopStrip();
    void ShowEntry();
    // The calls as they were at opening: calls made while it is open (its own "RLT") neither
    // appear nor move the entries it pages through.
    QList<QStringList> m_log;
    int m_last = -1;
    int m_shown = -1;
    QSize m_laidOut; // the size the children were last placed for
};

// Opens the viewer modally over the owner; it is released when it closes.
void ShowCallHistory(QWidget* owner, bool screenReaderActive);
