/*
 * Runs the countdown dialog for an idle program. The constructor builds the controls and already
 * starts the timer, so time runs from creation and the ticks arrive once an event loop such as
 * exec() is running. Each tick lowers m_count until the dialog closes as rejected, while the
 * button or Escape sets Continued first. ShowTimeoutDialog decides by Continued, so closing in
 * another way counts as a time-out.
 */
#include "ftimeout.h"

#include "scaleform.h"

#include <QApplication>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
// The first interval is read when a dialog is created, the later one at its first tick. By default
// 0 is reached after 5000 + 19 * 1000 = 24000 ms.
int g_firstTickMs = 5000;
int g_tickMs = 1000;
std::function<void(TfrmTimeout&)> g_createdHook;

// Restores a minimised program and brings it to the front.
void BringApplicationToFront() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup)
            continue;
        // Only the minimised bit is cleared, so a maximised window comes back maximised.
        if (w->isMinimized())
            w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        w->raise();
    }
}
} // namespace

void TfrmTimeout::SetTiming(int firstTickMs, int tickMs) {
    g_firstTickMs = firstTickMs;
    g_tickMs = tickMs;
}

void TfrmTimeout::SetCreatedHook(std::function<void(TfrmTimeout&)> hook) {
    g_createdHook = std::move(hook);
}

const std::function<void(TfrmTimeout&)>& TfrmTimeout::CreatedHook() {
    return g_createdHook;
}

TfrmTimeout::TfrmTimeout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmTimeout"));
    setWindowTitle(QStringLiteral("Kalvera Timeout"));
    setFixedSize(247, 102);

    Label1 = new QLabel(QStringLiteral("Norvane Kalvera has been idle and will close!"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setGeometry(8, 8, 231, 17);

    Label2 = new QLabel(QStringLiteral("Press the button to continue working with Kalvera."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(8, 28, 231, 17);

    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    QFont big = lblCount->font();
    big.setPixelSize(24);
    lblCount->setFont(big);
    lblCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblCount->setGeometry(168, 56, 71, 36);

    cmdContinue = new QPushButton(QStringLiteral("Don't Close Kalvera"), this);
    cmdContinue->setObjectName(QStringLiteral("cmdContinue"));
    cmdContinue->setGeometry(8, 60, 150, 30);
    connect(cmdContinue, &QPushButton::clicked, this, &TfrmTimeout::cmdContinueClick);
    ScaleFormToFont(this, TScaleKind::Inactivity);
    // Must follow the fonts, the geometry and the scaling, because it measures the labels as they
    // then stand.
    FitToLabels();

    timCountDown = new QTimer(this);
    timCountDown->setObjectName(QStringLiteral("timCountDown"));
    timCountDown->setInterval(g_firstTickMs);
    connect(timCountDown, &QTimer::timeout, this, &TfrmTimeout::timCountDownTimer);

    BringApplicationToFront();
    QApplication::beep();
    m_count = 20;
    lblCount->setText(QString::number(m_count));
    timCountDown->start();
}

// The two messages size themselves to their text; the dialog widens when a font wider than the
// one it was laid out for would cut them off, and the count stays at the right edge.
void TfrmTimeout::FitToLabels() {
    constexpr int kMargin = 8;
    int right = 0;
    // With the unscaled layout, a message 260 pixels wide at x 8 ends at 268, so the dialog grows
    // from 247 to 276 and the count moves from x 168 to 276 - 8 - 71 = 197.
    for (QLabel* label : {Label1, Label2}) {
        label->resize(label->sizeHint().width(), std::max(label->height(), label->sizeHint().height()));
        right = std::max(right, label->x() + label->width());
    }
    // A taller first line pushes the second down, keeping a gap of 2 pixels.
    if (Label2->y() < Label1->y() + Label1->height())
        Label2->move(Label2->x(), Label1->y() + Label1->height() + 2);
    const int width = std::max(this->width(), right + kMargin);
    if (width != this->width()) {
        setFixedSize(width, height());
        lblCount->move(width - kMargin - lblCount->width(), lblCount->y());
    }
}

void TfrmTimeout::timCountDownTimer() {
    // True at the first tick only, as the count drops right after; the shorter interval applies
    // from the next tick.
    if (m_count == 20) {
        QApplication::beep();
        timCountDown->setInterval(g_tickMs);
    }
    --m_count;
    lblCount->setText(QString::number(m_count));
    if (m_count <= 0) {
        timCountDown->stop();
        done(QDialog::Rejected);
    }
}

void TfrmTimeout::cmdContinueClick() {
    Continued = true;
    done(QDialog::Accepted);
}

void TfrmTimeout::keyPressEvent(QKeyEvent* event) {
    // The button is the dialog's cancel button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Goes through the button so that Continued is set; QDialog's own Escape handling would
        // reject the dialog and the session would time out.
        cmdContinue->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmTimeout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The constructor raised the other windows while this one was still hidden, so it has to come
    // to the front itself.
    raise();
    activateWindow();
}
