#pragma once
// What the start-up record targets share: a reply's bytes read as the broker reads them, and a
// finding that stops the fuzzer.

#include "cp1252.h"
#include "dates.h"
#include "pieces.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace recordfuzz {

// A fixed "now", so that a finding replays the same way on another day.
inline void FixClock() {
    Dates::SetNow(QDateTime(QDate(2026, 12, 22), QTime(9, 30)));
}

inline QString ReplyText(const uint8_t* data, size_t size) {
    return FromCp1252(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
}

inline QStringList ReplyLines(const uint8_t* data, size_t size) {
    return SplitResultLines(ReplyText(data, size));
}

[[noreturn]] inline void Finding(const char* target, const char* what) {
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

} // namespace recordfuzz
