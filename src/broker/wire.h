#pragma once

#include "params.h"

#include <QByteArray>
#include <QString>

// Pure functions that build the requests of both dialects, and an incremental reader of replies.
// Bytes on the wire are Windows-1252, one byte per character; nothing here touches a socket.
namespace Wire {

constexpr char kEOT = 4;
constexpr char kServerError = 24;
// Sent, and stored back into the TMult, in place of an empty list value.
constexpr char kEmptyListValue = 1;
// Digits of every LPack length in "[KRP]" messages.
constexpr int kCountWidth = 3;

// Raise Exception with the exact texts on overflow.
QByteArray SPack(const QByteArray& s);
QByteArray LPack(const QByteArray& s, int width);
QByteArray NPack(const QByteArray& s, int width);
QByteArray BPack(const QByteArray& s);

QByteArray ConnectRequest(const QString& localAddress, const QString& localHostName);
QByteArray CallbackConnectRequest(const QString& localAddress, int listeningPort,
                                  const QString& localHostName);
// "[KRP]" call. With backwardCompatible, a global, empty or stream parameter raises EBrokerError.
// Empty list values are replaced by character 1 in the params themselves.
QByteArray CallRequest(const QString& rpcVersion, const QString& name, TParams& params,
                       bool backwardCompatible);
// "{KRP}" call. List parameters get the value ".x"; global, empty and stream are left out.
QByteArray CallbackCallRequest(const QString& rpcVersion, const QString& name, TParams& params);
// newStyle: "[KRP]" form with EOT; otherwise "{KRP}0001000005#BYE#".
QByteArray DisconnectRequest(bool newStyle);

// Reads one reply: segment one (length byte + text), segment two, then data up to EOT.
// Feed it bytes in any split; it never trusts a length beyond what has arrived.
class ReplyReader {
public:
    enum class State { SegmentOneLength, SegmentOne, SegmentTwoLength, SegmentTwo, Data, Done };
    // Takes bytes; returns how many were consumed (stops after the EOT, takes nothing once done).
    qsizetype Feed(const char* data, qsizetype size);
    qsizetype Feed(const QByteArray& bytes) { return Feed(bytes.constData(), bytes.size()); }
    bool Done() const { return m_state == State::Done; }
    State CurrentState() const { return m_state; }
    const QByteArray& SegmentOne() const { return m_seg1; }
    const QByteArray& SegmentTwo() const { return m_seg2; }
    // The data without the EOT.
    const QByteArray& Data() const { return m_data; }
    void Reset();

private:
    State m_state = State::SegmentOneLength;
    int m_need = 0;
    QByteArray m_seg1, m_seg2, m_data;
};

} // namespace Wire
