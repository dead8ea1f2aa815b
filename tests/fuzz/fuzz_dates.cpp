// Fuzz target for reading dates and times. Whatever reads as a date is a valid one, the
// two-digit years stay within 50 years of today, and what is written back reads again as the
// same date and minute.
#include "dates.h"
#include "exceptions.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Finding(const char* what, const QString& text) {
    std::fprintf(stderr, "fuzz_dates: %s: \"%s\"\n", what, qPrintable(text));
    // libFuzzer keeps an input as a finding only when the process dies on it, so a broken rule
    // ends in abort() and not in a return value.
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The window check below has the year 2026 written into it, so it must change together with
    // this clock.
    Dates::SetNow(QDateTime(QDate(2026, 12, 22), QTime(9, 30)));
    Dates::SetFormats(QStringLiteral("MM/dd/yyyy"), QStringLiteral("MMMM d, yyyy"),
                      QStringLiteral("h:mm:ss AP"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    QDate date;
    const bool isDate = Dates::ReadShortDate(text, date);
    if (isDate) {
        if (!date.isValid()) Finding("an invalid date read", text);
        // Everything after the second separator counts as the year: "3/4/26" gives "26". A text
        // with fewer than two separators gives an empty year, which is held to the same window.
        const QString year = text.trimmed().section(QRegularExpression("[/.-]"), 2);
        if (year.size() <= 2 && std::abs(date.year() - 2026) > 50)
            Finding("a two-digit year outside the 50-year window", text);
        QDate again;
        if (!Dates::ReadShortDate(Dates::ShortDate(date), again) || again != date)
            Finding("a written date does not read back", text);
    }
    bool threw = false;
    try {
        if (Dates::StrToDate(text) != date) Finding("StrToDate differs", text);
    } catch (const EConvertError&) {
        threw = true;
    }
    // Exactly one of the two flags may be true. Equal flags mean that a readable date threw, or
    // that a text refused by ReadShortDate went through StrToDate without an exception.
    if (threw == isDate) Finding("StrToDate and ReadShortDate disagree", text);

    QDateTime at;
    if (Dates::ReadDateTime(text, at)) {
        if (!at.isValid()) Finding("an invalid date and time read", text);
        QDateTime again;
        // Seconds are not compared, so a written form that drops them still passes.
        if (!Dates::ReadDateTime(Dates::DateTimeText(at), again) || again.date() != at.date() ||
            again.time().hour() != at.time().hour() || again.time().minute() != at.time().minute())
            Finding("a written date and time does not read back", text);
        const int months = Dates::MonthsBetween(at.date(), QDate(2026, 12, 22));
        if (months < 0 || months != Dates::MonthsBetween(QDate(2026, 12, 22), at.date()))
            Finding("months between differ by direction", text);
    }
    return 0;
}
