/*
 * Watches key presses of the whole application and turns the tab-switching ones into a change of
 * the current tab.
 */
#include "tabkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>

namespace {

class TTabSwitchKeys : public QObject {
public:
    // As a child of the tabs the filter is deleted with them, and Qt then drops it from the
    // application.
    explicit TTabSwitchKeys(QTabWidget* tabs) : QObject(tabs), m_tabs(tabs) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        int step = 0;
        // Shift+Tab can arrive as Backtab or as Tab with Shift, so both are accepted for stepping
        // back.
        if (key->key() == Qt::Key_Tab && mods == Qt::ControlModifier)
            step = 1;
        else if ((key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Tab) &&
                 mods == (Qt::ControlModifier | Qt::ShiftModifier))
            step = -1;
        // The filter sees every window's keys; those of other windows, or pressed while the tabs
        // are hidden, pass on untouched.
        if (step == 0 || static_cast<QWidget*>(watched)->window() != m_tabs->window() ||
            !m_tabs->isVisible())
            return false;
        Step(step);
        return true;
    }

private:
    void Step(int step) {
        const int count = m_tabs->count();
        for (int i = 1; i < count; ++i) {
            // A remainder can be negative in C++, hence the added count: from tab 0 of 4 stepping
            // back, -1 becomes 3. The loop ends before it returns to the current tab, so nothing
            // changes when no other tab can be shown.
            const int index = ((m_tabs->currentIndex() + step * i) % count + count) % count;
            if (m_tabs->isTabEnabled(index) && m_tabs->isTabVisible(index)) {
                m_tabs->setCurrentIndex(index);
                return;
            }
        }
    }

    QTabWidget* m_tabs;
};

} // namespace

void InstallTabSwitchKeys(QTabWidget* tabs) {
    new TTabSwitchKeys(tabs);
}
