/*
 * Keeps the program running when an event handler throws, by catching at Qt's event dispatch and
 * reporting the message, and holds the path of the current help file. TBrokerHelpScope swaps that
 * path for as long as it lives. Nested scopes must end in reverse order, since each puts back what
 * it found.
 */
#include "kalveraapplication.h"

#include "exceptions.h"
#include "messagebox.h"
#include "settings.h"
#include "signon.h"

#include <exception>

TKalveraApplication::TKalveraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TKalveraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const Exception& e) {
        ShowUncaughtError(e.Message());
    } catch (const std::exception& e) {
        ShowUncaughtError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowUncaughtError(QStringLiteral("Unknown error."));
    }
    // Reached only after a caught exception; false reports the event as not handled.
    return false;
}

void TKalveraApplication::ShowUncaughtError(const QString& message) {
    const TExceptionHandler& handler = ApplicationExceptionHandler();
    // Until a handler is installed, a plain message box does the reporting.
    if (handler) {
        handler(message);
        return;
    }
    ShowMessageBox(message, QCoreApplication::applicationName(), MB_OK | MB_ICONSTOP);
}

namespace {
QString& HelpFileSlot() {
    static QString path;
    return path;
}
} // namespace

QString ApplicationHelpFile() {
    return HelpFileSlot();
}
void SetApplicationHelpFile(const QString& path) {
    HelpFileSlot() = path;
}

QString BrokerHelpFile() {
    return Registry::ReadString(Registry::LocalMachine, Registry::kBrokerKey,
                                QStringLiteral("BrokerDr")) +
           QStringLiteral("/dravix.hlp");
}

// The initialiser saves the old path before the body overwrites it.
TBrokerHelpScope::TBrokerHelpScope() : m_previous(ApplicationHelpFile()) {
    SetApplicationHelpFile(BrokerHelpFile());
}

TBrokerHelpScope::~TBrokerHelpScope() {
    SetApplicationHelpFile(m_previous);
}
