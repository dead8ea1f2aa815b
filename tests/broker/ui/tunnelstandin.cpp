// Stand-in for the secure-shell programs of the tunnel tests. It writes its arguments (and the
// content of a -pwfile) as one JSON object to the file named by KAL_TUNNEL_RECORD, then
// forwards the local port of "-L port:host:hostport" to host:hostport until it is killed.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

void Pipe(QTcpSocket* from, QTcpSocket* to) {
    QObject::connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
    QObject::connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    QString forward, password;
    bool hasPasswordFile = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "-L" && i + 1 < args.size()) forward = args[i + 1];
        if (args[i] == "-pwfile" && i + 1 < args.size()) {
            QFile file(args[i + 1]);
            hasPasswordFile = file.open(QIODevice::ReadOnly);
            password = QString::fromUtf8(file.readAll());
        }
    }
    const QStringList parts = forward.split(':');
    if (parts.size() != 3) return 3;

    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, quint16(parts[0].toUInt()))) return 4;
    const QString host = parts[1];
    const quint16 port = quint16(parts[2].toUInt());
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* client = server.nextPendingConnection()) {
            auto* upstream = new QTcpSocket(client);
            Pipe(client, upstream);
            Pipe(upstream, client);
            upstream->connectToHost(host, port);
        }
    });

    QJsonObject record;
    record["args"] = QJsonArray::fromStringList(args);
    if (hasPasswordFile) record["password"] = password;
    QFile out(qEnvironmentVariable("KAL_TUNNEL_RECORD"));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(QJsonDocument(record).toJson(QJsonDocument::Compact));
    out.close();
    return app.exec();
}
