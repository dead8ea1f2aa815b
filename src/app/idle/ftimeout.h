#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

// The countdown shown when the program has been idle: "20" for five seconds, then 19 down to 0
// a second apart; at 0 it closes and the session has timed out. Only "Don't Close Kalvera"
// (or Esc) continues.
class TfrmTimeout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTimeout(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* lblCount;
    QPushButton* cmdContinue;
    QTimer* timCountDown;

    bool Continued = false;
    int Count() const { return m_count; }

    // Test hooks: the first and the later tick intervals (5000 and 1000 ms by default), and a
    // function run on each dialog once it is created, before it is shown.
    static void SetTiming(int firstTickMs, int tickMs);
    static void SetCreatedHook(std::function<void(TfrmTimeout&)> hook);
    static const std::function<void(TfrmTimeout&)>& CreatedHook();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void timCountDownTimer();
    void cmdContinueClick();
    void FitToLabels();

    int m_count = 20;
};
