/*
 * Steps a whole number with two arrow buttons or the Up and Down keys and mirrors it in a line
 * edit. Button clicks and filtered key presses both end in StepBy, which picks the starting number
 * and passes the result to SetPosition, where it is clamped, stored and shown. Text typed into the
 * field reaches m_position at the next step, not while typing.
 */
#include "updown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

TUpDown::TUpDown(QWidget* parent) : QWidget(parent) {
    auto button = [this](const char* name, Qt::ArrowType arrow, const QString& accessible) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setArrowType(arrow);
        b->setAutoRepeat(true);
        // A click on an arrow leaves the focus in the edit field, so the arrow keys go on working
        // there.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAccessibleName(accessible);
        return b;
    };
    btnUp = button("btnUp", Qt::UpArrow, QStringLiteral("Up"));
    btnDown = button("btnDown", Qt::DownArrow, QStringLiteral("Down"));
    connect(btnUp, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(btnDown, &QToolButton::clicked, this, [this] { StepBy(-1); });
}

void TUpDown::SetAssociate(QLineEdit* edit) {
    // The old field must lose the filter, or its arrow keys would still be watched after the
    // switch.
    if (m_associate) m_associate->removeEventFilter(this);
    m_associate = edit;
    if (m_associate) {
        m_associate->installEventFilter(this);
        m_associate->setText(QString::number(m_position));
    }
}

void TUpDown::SetRange(int minimum, int maximum) {
    m_min = minimum;
    // Keeps m_min <= m_max, which std::clamp requires: SetRange(5, 3) gives the range 5 to 5.
    m_max = std::max(minimum, maximum);
    SetPosition(m_position);
}

void TUpDown::SetPosition(int position) {
    m_position = std::clamp(position, m_min, m_max);
    if (m_associate) m_associate->setText(QString::number(m_position));
}

// With range 0 to 100 and position 10, a field holding "250" starts from 100, so a step of -1
// gives 99; a field holding "abc" starts from 10 and gives 9.
void TUpDown::StepBy(int steps) {
    int from = m_position;
    if (m_associate) {
        bool ok = false;
        const int typed = m_associate->text().trimmed().toInt(&ok);
        if (ok) from = std::clamp(typed, m_min, m_max);
    }
    // In 64 bits, so that a step at the end of the range cannot overflow.
    SetPosition(int(std::clamp<qint64>(qint64(from) + steps, m_min, m_max)));
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_associate && event->type() == QEvent::KeyPress && isEnabled()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Some platforms report arrow keys with the keypad modifier, so it counts as unmodified.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Up) {
                StepBy(1);
                return true;
            }
            if (key->key() == Qt::Key_Down) {
                StepBy(-1);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TUpDown::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int half = height() / 2;
    btnUp->setGeometry(0, 0, width(), half);
    // The lower button takes the odd pixel: a height of 21 is split into 10 and 11.
    btnDown->setGeometry(0, half, width(), height() - half);
}
