#pragma once

#include "procedure.h"

#include <QByteArray>
#include <QString>

namespace sim {

// "[KRP]": one connection for the session. "{KRP}": the server calls the workstation back.
enum class Dialect { Single, Callback };

struct WireMessage {
    enum class Type { Connect, Call, Bye };
    Type type = Type::Call;
    Dialect dialect = Dialect::Single;
    Request request; // Call
    // Connect: the workstation's address, its listening port ("{KRP}" only) and host name.
    QString address;
    QString port;
    QString host;
};

// Reads request messages of either dialect from bytes that arrive in any split. It never
// trusts a length beyond kMaxMessage and never reads past what it was given.
class RequestReader {
public:
    static constexpr qsizetype kMaxMessage = 1 << 20;

    enum class Status {
        NeedMore,  // no complete message yet
        Message,   // one message was taken from the buffer
        Malformed, // see Recoverable() and Error()
    };

    void Feed(const QByteArray& bytes);
    // Takes the next message from the buffer. After Malformed, Recoverable() tells whether the
    // bad message was skipped (the reader can go on) or the stream cannot be resynchronised.
    Status Next(WireMessage* out);
    bool Recoverable() const { return m_recoverable; }
    const QString& Error() const { return m_error; }
    // Bytes of a message that has begun but is not complete.
    bool HasPartial() const { return !m_buffer.isEmpty(); }
    qsizetype Buffered() const { return m_buffer.size(); }
    void Clear();

private:
    QByteArray m_buffer;
    qsizetype m_needed = 0;  // the next parse cannot succeed before the buffer holds this much
    qsizetype m_scanned = 0; // "[KRP]": searched for EOT up to here since the last attempt
    bool m_recoverable = false;
    bool m_broken = false;
    QString m_error;
};

// The reply in both dialects: segment one and segment two as SPack (cut to 255 characters),
// the data and EOT.
QByteArray EncodeReply(const QString& segmentOne, const QString& segmentTwo,
                       const QByteArray& data);

inline constexpr char kEot = '\x04';
inline constexpr char kServerErrorMark = '\x18';

} // namespace sim
