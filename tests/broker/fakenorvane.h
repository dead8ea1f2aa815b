#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// A scripted server for the broker's tests: speaks the single-connection dialect on a free
// local port in a thread of its own, signs the user on with configurable codes and answers each
// procedure from a table of result lines.
class FakeNorvane {
public:
    struct Param {
        char kind = '0'; // '0' literal, '1' reference, '2' list, ...
        QString value;
        QList<QPair<QString, QString>> entries; // list subscripts and values
    };
    struct Request {
        int connection = 0; // 1 for the first accepted connection, 2 for the next, ...
        QString name;
        QString version;
        QList<Param> params;
    };
    struct Reply {
        QByteArray segmentOne;
        QByteArray data;   // without the EOT
        bool drop = false; // close the connection instead of answering
    };

    FakeNorvane();
    ~FakeNorvane();
    int Port() const { return m_port; }

    // Codes accepted by "KLS AV CODE" (compared in upper case).
    void SetCodes(const QString& access, const QString& verify);
    // Result lines of a procedure (replaces the built-in answer).
    void SetAnswer(const QString& name, const QStringList& lines);
    // Full control over one procedure's reply.
    void SetHandler(const QString& name, std::function<Reply(const Request&)> handler);
    // Server-side error (character 24) for a procedure.
    void SetServerError(const QString& name, const QString& text);
    // The next call of the procedure closes the connection instead of answering.
    void DropNext(const QString& name);

    QList<Request> Requests() const;
    QStringList Names() const; // procedure names in arrival order
    int Count(const QString& name) const;
    int Connections() const { return m_connections; }

    static Reply Lines(const QStringList& lines);

private:
    void Run();
    void Serve(int fd, int connection);
    Reply Answer(const Request& request);

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QString m_access = QStringLiteral("ACCESS1");
    QString m_verify = QStringLiteral("VERIFY1");
    QMap<QString, QStringList> m_answers;
    QMap<QString, std::function<Reply(const Request&)>> m_handlers;
    QStringList m_drops;
    QList<Request> m_requests;
};
