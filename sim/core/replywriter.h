#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace sim {

// Builds a reply's data bytes line by line, as JoinLines would make them from the same lines
// (Windows-1252, CR LF between lines, one more after an empty last line), without a QString
// for each value: for the replies of many lines.
class ReplyWriter {
public:
    void Line() {
        if (m_lines++ > 0) m_data += "\r\n";
        m_lineEmpty = true;
    }
    // Text stored as UTF-8.
    ReplyWriter& Utf8(QByteArrayView text);
    ReplyWriter& Text(const QString& text);
    // Bytes that are already Windows-1252 (or plain ASCII).
    ReplyWriter& Bytes(QByteArrayView bytes) {
        if (!bytes.isEmpty()) {
            m_data.append(bytes);
            m_lineEmpty = false;
        }
        return *this;
    }
    ReplyWriter& Char(char c) {
        m_data += c;
        m_lineEmpty = false;
        return *this;
    }
    ReplyWriter& Number(qint64 n) { return Bytes(QByteArray::number(n)); }
    QByteArray Finish();
    // UTF-8 text as Windows-1252 bytes.
    static QByteArray Encoded(QByteArrayView utf8);

private:
    QByteArray m_data;
    qsizetype m_lines = 0;
    bool m_lineEmpty = false;
};

} // namespace sim
