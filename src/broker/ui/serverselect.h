#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// True when the server part is only digits and dots (shown as it stands, no lookup).
bool IsDottedAddress(const QString& server);

// "Add Server".
class TfrmAddServer : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddServer(QWidget* parent = nullptr);
    QLabel* lblAddress;
    QLabel* lblPort;
    QLineEdit* edtAddress;
    QLineEdit* edtPort;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

// "Connect To": the known servers in a drop-down list, the address and port panels.
class TfrmServerSelect : public QDialog {
    Q_OBJECT
public:
    explicit TfrmServerSelect(const QStringList& entries, QWidget* parent = nullptr);

    QString Server() const { return m_server; }
    QString Port() const { return m_port; }

    QComboBox* cboServer;
    QLabel* lblAddress;
    QLabel* lblPort;
    QLabel* pnlAddress;
    QLabel* pnlPort;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnNew;

public slots:
    void cboServerClick();
    void btnNewClick();
    void btnOKClick();

private:
    void LookUp(const QString& host);
    QString m_server;
    QString m_port;
    int m_lookupId = -1;
};

// The server choice: 1 with server and port filled, 2 when cancelled. One known entry is taken
// without a window.
int SelectServerWindow(QString& server, QString& port);
