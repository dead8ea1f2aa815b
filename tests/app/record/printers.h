/*
 * Lets gtest show QString and QStringList values as readable quoted text, and lets a QString be
 * streamed into messages.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Readable gtest output for Qt texts.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// An empty list prints like a list of one empty text.
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join("\", \"").prepend('"').append('"').toStdString() << ']';
}
inline std::ostream& operator<<(std::ostream& os, const QString& s) {
    return os << s.toStdString();
}
