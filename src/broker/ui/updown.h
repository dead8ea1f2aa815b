#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// Two arrow buttons that step a whole number shown in an associated edit field. A step starts
// from the number in the field when it holds one (brought into the range), otherwise from the
// last position. With the focus in the field, the Up and Down keys step too.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QWidget* parent = nullptr);

    void SetAssociate(QLineEdit* edit);
    void SetRange(int minimum, int maximum);
    int Minimum() const { return m_min; }
    int Maximum() const { return m_max; }
    int Position() const { return m_position; }
    // Brought into the range; the field shows it.
    void SetPosition(int position);
    void StepBy(int steps);

    QToolButton* btnUp;
    QToolButton* btnDown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* m_associate = nullptr;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
};
