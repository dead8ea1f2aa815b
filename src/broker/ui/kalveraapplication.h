#pragma once

#include <QApplication>
#include <QString>

// The program's application object. An exception escaping an event handler is caught at the
// event dispatch and its message shown through the application's error handler (after sign-on
// the "Error Encountered" window); the run goes on.
class TKalveraApplication : public QApplication {
    Q_OBJECT
public:
    TKalveraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the message the way an uncaught error is shown.
    static void ShowUncaughtError(const QString& message);
};

// The application's help file. Windows of the broker switch it while they are open.
QString ApplicationHelpFile();
void SetApplicationHelpFile(const QString& path);

// The help file of the client agent folder: the "BrokerDr" value + "/dravix.hlp".
QString BrokerHelpFile();

// While alive, the application's help file is BrokerHelpFile(); the previous one comes back
// when it goes.
class TBrokerHelpScope {
public:
    TBrokerHelpScope();
    ~TBrokerHelpScope();
    TBrokerHelpScope(const TBrokerHelpScope&) = delete;
    TBrokerHelpScope& operator=(const TBrokerHelpScope&) = delete;

private:
    QString m_previous;
};
