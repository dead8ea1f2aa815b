#include "idle.h"

#include "ftimeout.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

// Watches every input event of the program, in all its windows (modal dialogs and message
// boxes included): key releases that are not auto-repeat, mouse button presses, releases and
// double clicks, and the wheel restart the idle interval. Plain movement does not.
class TIdleInputWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyRelease:
            if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) Activity();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            Activity();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void Activity();
};

QPointer<TACTimeoutTimer> g_timer;
TIdleInputWatch* g_watch = nullptr;
bool g_timedOut = false;

void TIdleInputWatch::Activity() {
    // A stopped timer stays stopped: it is stopped while the countdown shows and after a
    // time-out.
    if (g_timer && g_timer->isActive()) RestartIdleTimer();
}

} // namespace

TACTimeoutTimer::TACTimeoutTimer(QObject* owner) : QTimer(owner) {
    setTimerType(Qt::PreciseTimer); // the interval restarts must be exact
    connect(this, &QTimer::timeout, this, &TACTimeoutTimer::Expired);
}

void TACTimeoutTimer::Expired() {
    stop();
    QPointer<TACTimeoutTimer> self(this);
    if (OnCondition && OnCondition())
        g_timedOut = true;
    else
        g_timedOut = ShowTimeoutDialog();
    if (!self || self != g_timer) return; // removed meanwhile
    if (!g_timedOut) {
        setInterval(TimeoutInterval);
        start();
    } else if (OnTimeout) {
        OnTimeout();
    }
}

void InstallIdleTimer(std::function<void()> onTimeout, std::function<bool()> onCondition) {
    if (g_timer) return;
    g_timer = new TACTimeoutTimer(QCoreApplication::instance());
    g_timer->setObjectName(QStringLiteral("timTimeout"));
    g_timer->OnTimeout = std::move(onTimeout);
    g_timer->OnCondition = std::move(onCondition);
    g_timer->TimeoutInterval = 120000;
    g_watch = new TIdleInputWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(g_watch);
    g_timer->Hooked = true;
    g_timer->setInterval(g_timer->TimeoutInterval);
    g_timer->start();
}

void SetIdleInterval(int milliseconds) {
    if (!g_timer) return;
    g_timer->TimeoutInterval = milliseconds;
    g_timer->setInterval(milliseconds);
    g_timer->start();
}

int SaneIdleSeconds(qint64 seconds) {
    return seconds >= kMinIdleSeconds && seconds <= kMaxIdleSeconds ? int(seconds)
                                                                    : kDefaultIdleSeconds;
}

void SetIdleSeconds(qint64 seconds) {
    SetIdleInterval(SaneIdleSeconds(seconds) * 1000);
}

void RestartIdleTimer() {
    if (!g_timer) return;
    g_timer->stop();
    g_timer->setInterval(g_timer->TimeoutInterval);
    g_timer->start();
}

bool ShowTimeoutDialog() {
    TfrmTimeout dialog;
    if (TfrmTimeout::CreatedHook()) TfrmTimeout::CreatedHook()(dialog);
    dialog.exec();
    return !dialog.Continued;
}

bool GetTimedOut() {
    return g_timedOut;
}

void RemoveIdleTimer() {
    if (!g_timer) return;
    g_timer->stop();
    if (g_timer->Hooked && g_watch) {
        QCoreApplication::instance()->removeEventFilter(g_watch);
        g_watch->deleteLater();
        g_watch = nullptr;
        g_timer->Hooked = false;
    }
    // Deleted later: removal may run from inside the timer's own expiry.
    g_timer->deleteLater();
    g_timer = nullptr;
}

TACTimeoutTimer* IdleTimer() {
    return g_timer;
}
