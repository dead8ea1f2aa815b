/*
 * Lets the user pick a server and port from entries of the form "address,port", or add a new one.
 * SelectServerWindow takes a lone entry directly and opens the "Connect To" dialog otherwise.
 * There, choosing an entry splits it into server and port, fills the panels and enables OK. A name
 * is resolved in the background just to show its address; the caller still gets the name. A new
 * server goes to the registry and the drop-down list and is selected at once.
 */
#include "serverselect.h"

#include "kalveraapplication.h"
#include "pieces.h"
#include "settings.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

bool IsDottedAddress(const QString& server) {
    static const QRegularExpression dotted(QStringLiteral("^[0-9.]+$"));
    return dotted.match(server).hasMatch();
}

TfrmAddServer::TfrmAddServer(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAddServer"));
    setWindowTitle(QStringLiteral("Add Server"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    edtAddress = new QLineEdit(this);
    edtAddress->setObjectName(QStringLiteral("edtAddress"));
    edtAddress->setToolTip(
        QStringLiteral("Enter Server Address, either as Server Name or IP Address"));
    edtPort = new QLineEdit(this);
    edtPort->setObjectName(QStringLiteral("edtPort"));
    edtPort->setToolTip(QStringLiteral("Enter the Port Number to use for this server"));
    lblAddress = new QLabel(QStringLiteral("Address:"), this);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    lblAddress->setBuddy(edtAddress);
    lblPort = new QLabel(QStringLiteral("Port Number:"), this);
    lblPort->setObjectName(QStringLiteral("lblPort"));
    lblPort->setBuddy(edtPort);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Without auto-default, moving the focus to Cancel does not take the default role from OK.
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(lblAddress, 0, 0);
    fields->addWidget(edtAddress, 0, 1);
    fields->addWidget(lblPort, 1, 0);
    fields->addWidget(edtPort, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

namespace {
QLabel* Panel(const QString& name, QWidget* parent) {
    auto* panel = new QLabel(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setMinimumWidth(110);
    return panel;
}
} // namespace

TfrmServerSelect::TfrmServerSelect(const QStringList& entries, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmServerSelect"));
    setWindowTitle(QStringLiteral("Connect To"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setProperty("HelpContext", 4);

    cboServer = new QComboBox(this);
    cboServer->setObjectName(QStringLiteral("cboServer"));
    cboServer->setToolTip(QStringLiteral("Choose a Server Name"));
    cboServer->setEditable(false);
    cboServer->setMinimumWidth(260);
    cboServer->addItems(entries);

    lblAddress = new QLabel(QStringLiteral("Address:"), this);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    lblPort = new QLabel(QStringLiteral("Port:"), this);
    lblPort->setObjectName(QStringLiteral("lblPort"));
    pnlAddress = Panel(QStringLiteral("pnlAddress"), this);
    pnlPort = Panel(QStringLiteral("pnlPort"), this);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    // Stays off until cboServerClick has chosen an entry, so with an empty list nothing can be
    // accepted before New adds a server.
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnNew = new QPushButton(QStringLiteral("&New"), this);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnNew->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cboServer, 1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnNew);
    auto* strip = new QHBoxLayout;
    strip->addWidget(lblAddress);
    strip->addWidget(pnlAddress, 1);
    strip->addWidget(lblPort);
    strip->addWidget(pnlPort);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(strip);

    connect(cboServer, &QComboBox::activated, this, &TfrmServerSelect::cboServerClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmServerSelect::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnNew, &QPushButton::clicked, this, &TfrmServerSelect::btnNewClick);

    // setCurrentIndex does not emit activated, so the slot is called by hand. This has to come
    // last, because the slot uses the panels and btnOK.
    if (cboServer->count() > 0) {
        cboServer->setCurrentIndex(0);
        cboServerClick();
    }
}

// Splits the entry at the comma: "srv1,9200" gives server "srv1" and port "9200". The port panel
// must be filled here because btnOKClick reads the port back from it.
void TfrmServerSelect::cboServerClick() {
    const QString entry = cboServer->currentText();
    m_server = GetPiece(entry, QLatin1Char(','), 1);
    m_port = GetPiece(entry, QLatin1Char(','), 2);
    pnlPort->setText(m_port);
    LookUp(m_server);
    btnOK->setEnabled(true);
}

// Shows an address for the host without blocking. One lookup counts at a time: m_lookupId holds
// its number, and -1 means none is pending.
void TfrmServerSelect::LookUp(const QString& host) {
    // The earlier lookup is dropped even when the new host needs none; otherwise a late answer
    // could overwrite the address shown below.
    if (m_lookupId >= 0) QHostInfo::abortHostLookup(m_lookupId);
    m_lookupId = -1;
    if (IsDottedAddress(host)) {
        pnlAddress->setText(host);
        return;
    }
    // The former server's address would otherwise stay beside the new choice until the answer
    // arrives.
    pnlAddress->clear();
    // The lookup runs in the background; only the answer for the latest entry is shown.
    m_lookupId = QHostInfo::lookupHost(host, this, [this](const QHostInfo& info) {
        if (info.lookupId() != m_lookupId) return;
        m_lookupId = -1;
        // This text stays when the lookup fails or brings only IPv6 addresses; otherwise the first
        // IPv4 address in the list is shown.
        QString shown = QStringLiteral("Unknown!");
        for (const QHostAddress& address : info.addresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                shown = address.toString();
                break;
            }
        }
        pnlAddress->setText(shown);
    });
}

void TfrmServerSelect::btnNewClick() {
    TfrmAddServer dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The entry must keep the "address,port" form, as cboServerClick and SelectServerWindow split
    // it at the comma. It is stored as the name of a registry value, not as its data.
    const QString entry = dialog.edtAddress->text() + "," + dialog.edtPort->text();
    Registry::WriteString(Registry::CurrentUser, Registry::kServersKey, entry, QString());
    cboServer->addItem(entry);
    cboServer->setCurrentIndex(cboServer->count() - 1);
    cboServerClick();
}

// Takes the server from the list and the port from its panel before closing; SelectServerWindow
// fetches both through Server and Port afterwards.
void TfrmServerSelect::btnOKClick() {
    m_server = GetPiece(cboServer->currentText(), QLatin1Char(','), 1);
    m_port = pnlPort->text();
    accept();
}

// With no known entries the window still opens, with OK disabled until New is used. On cancel,
// server and port keep the caller's values.
int SelectServerWindow(QString& server, QString& port) {
    const QStringList entries = KnownServerEntries();
    if (entries.size() == 1) {
        server = GetPiece(entries.first(), QLatin1Char(','), 1);
        port = GetPiece(entries.first(), QLatin1Char(','), 2);
        return 1;
    }
    TBrokerHelpScope help;
    TfrmServerSelect window(entries);
    if (window.exec() != QDialog::Accepted) return 2;
    server = window.Server();
    port = window.Port();
    return 1;
}
