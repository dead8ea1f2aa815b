/*
 * Converts text to Windows-1252 for a reply, passing pure ASCII through without a QString, and
 * closes the reply in Finish.
 */
#include "replywriter.h"

#include "cp1252.h"

namespace sim {

namespace {

bool Ascii(QByteArrayView text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

} // namespace

ReplyWriter& ReplyWriter::Utf8(QByteArrayView text) {
    return Ascii(text) ? Bytes(text) : Text(QString::fromUtf8(text)); // ASCII: the same bytes
}

QByteArray ReplyWriter::Encoded(QByteArrayView utf8) {
    return Ascii(utf8) ? utf8.toByteArray() : ToCp1252(QString::fromUtf8(utf8));
}

ReplyWriter& ReplyWriter::Text(const QString& text) {
    return Bytes(ToCp1252(text));
}

QByteArray ReplyWriter::Finish() {
    // Lines "a" and "" give "a", CR LF, CR LF; no lines at all add nothing.
    if (m_lines > 0 && m_lineEmpty) m_data += "\r\n";
    m_lines = 0;
    return std::move(m_data);
}

} // namespace sim
