#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class QWidget;

// Drives the windows that the code under test opens modally. Each step waits until the active
// modal window has the step's objectName, then runs its action (queued, so that an action which
// opens a further modal window does not stop the polling). After the time-out every modal
// window is closed so that no test blocks for ever.
class TModalDriver : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void(QWidget*)>;
    explicit TModalDriver(int timeoutMs = 60000);
    ~TModalDriver() override;

    TModalDriver& On(const QString& objectName, Action action);
    // All steps ran.
    bool Done() const { return m_steps.isEmpty(); }
    bool TimedOut() const { return m_timedOut; }
    // The object names of the windows handled, in order.
    const QStringList& Handled() const { return m_handled; }
    // Names of modal windows seen that no step was waiting for.
    const QStringList& Unexpected() const { return m_unexpected; }

private:
    struct Step {
        QString name;
        Action action;
    };
    void Poll();
    QList<Step> m_steps;
    QStringList m_handled;
    QStringList m_unexpected;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_timeoutMs;
    bool m_timedOut = false;
    QWidget* m_lastActed = nullptr;
};

// Processes events until the condition holds or the time runs out; returns the condition.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 30000);
