/*
 * Polls every 20 ms for the active modal window and matches it against the first waiting step. A
 * match removes the step and queues its action, so polling goes on while the action sits in a
 * nested event loop. WaitFor is the counterpart for conditions without a window.
 */
#include "modaldriver.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QThread>
#include <QWidget>

TModalDriver::TModalDriver(int timeoutMs) : m_timeoutMs(timeoutMs) {
    m_clock.start();
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &TModalDriver::Poll);
    m_timer.start();
}

TModalDriver::~TModalDriver() {
    m_timer.stop();
}

TModalDriver& TModalDriver::On(const QString& objectName, Action action) {
    m_steps.append({objectName, std::move(action)});
    return *this;
}

void TModalDriver::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (m_clock.elapsed() > m_timeoutMs) {
        m_timedOut = true;
        // Each poll closes just the front window, so nested ones go one by one.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else if (modal)
            modal->close();
        return;
    }
    if (!modal || modal == m_lastActed) return;
    if (m_steps.isEmpty() || modal->objectName() != m_steps.first().name) {
        // A waiting step with an empty name keeps windows from being listed as unexpected.
        if (!m_unexpected.contains(modal->objectName()) &&
            (m_steps.isEmpty() || !m_steps.first().name.isEmpty()))
            m_unexpected << modal->objectName();
        return;
    }
    const Step step = m_steps.takeFirst();
    m_handled << step.name;
    m_lastActed = modal;
    // The window may be destroyed before the queued action runs.
    QPointer<QWidget> target(modal);
    QTimer::singleShot(0, this, [this, target, step] {
        if (target) step.action(target);
        // The same window may come back to the front later (after a nested window).
        if (m_lastActed == target) m_lastActed = nullptr;
    });
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so even a zero time-out checks it once.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return true;
}
