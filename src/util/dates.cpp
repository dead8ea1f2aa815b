/*
 * Turns dates and times into text and back. Two function-local statics hold the shared state, the
 * fixed formats and the fixed clock, and both are looked up at each call, so a change shows in the
 * next text. Reading runs from ReadDateTime through ReadShortDate to ReadDateNumbers; the first
 * two return false on bad text and leave `out` untouched, which StrToDateTime and StrToDate turn
 * into an EConvertError.
 */
#include "dates.h"

#include "exceptions.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

struct Formats {
    QString shortDate, longDate, longTime;
    // While false the three strings are ignored and the locale decides, so a default Formats is
    // the reset state.
    bool fixed = false;
};

Formats& State() {
    static Formats f;
    return f;
}

// Starts out invalid, which Now() takes as "use the system clock".
QDateTime& FixedNow() {
    static QDateTime now;
    return now;
}

QString LocaleShortDate() {
    const QString f = QLocale().dateFormat(QLocale::ShortFormat);
    const qsizetype m = f.indexOf('M'), d = f.indexOf('d'), y = f.indexOf('y');
    // Compares where each letter first occurs: "dd/MM/yyyy" has d before M, and "yyyy-MM-dd" has y
    // first, so both get the fallback.
    if (m >= 0 && d >= 0 && y >= 0 && m < d && d < y)
        return f;
    return QStringLiteral("M/d/yyyy");
}

// What the pattern ^\s*(\d{1,2})[/.-](\d{1,2})[/.-](\d{1,4})\s*$ matches (ASCII spaces and
// digits), read by hand: a match costs more than the rest of a date's reading.
bool ReadDateNumbers(const QString& text, int& month, int& day, int& year, qsizetype& yearDigits) {
    const QChar* p = text.constData();
    const QChar* const end = p + text.size();
    const auto skipSpaces = [&] {
        while (p != end && (p->unicode() == ' ' || (p->unicode() >= '\t' && p->unicode() <= '\r')))
            ++p;
    };
    // Returns how many digits it took, 0 for none. It stops after `most` digits, so in
    // "123/4/2024" the 3 is left over and the separator check fails.
    const auto number = [&](qsizetype most, int& value) {
        qsizetype n = 0;
        value = 0;
        for (; p != end && n < most && p->unicode() >= '0' && p->unicode() <= '9'; ++p, ++n)
            value = value * 10 + (p->unicode() - '0');
        return n;
    };
    const auto separator = [&] {
        if (p == end || (p->unicode() != '/' && p->unicode() != '.' && p->unicode() != '-'))
            return false;
        ++p;
        return true;
    };
    skipSpaces();
    if (!number(2, month) || !separator() || !number(2, day) || !separator()) return false;
    yearDigits = number(4, year);
    if (!yearDigits) return false;
    skipSpaces();
    return p == end;
}

} // namespace

namespace Dates {

QString ShortDateFormat() { return State().fixed ? State().shortDate : LocaleShortDate(); }

QString LongDateFormat() {
    return State().fixed ? State().longDate : QLocale().dateFormat(QLocale::LongFormat);
}

QString LongTimeFormat() {
    // " t" goes first so that the blank before the time zone mark disappears with it; "h:mm:ss AP
    // t" becomes "h:mm:ss AP".
    return State().fixed ? State().longTime : QLocale().timeFormat(QLocale::LongFormat).remove(" t").remove("t");
}

QString AmDesignator() { return QLocale().amText(); }
QString PmDesignator() { return QLocale().pmText(); }

void SetFormats(const QString& shortDate, const QString& longDate, const QString& longTime) {
    State() = Formats{shortDate, longDate, longTime, true};
}

void ResetFormats() { State() = Formats{}; }

QDateTime Now() { return FixedNow().isValid() ? FixedNow() : QDateTime::currentDateTime(); }
QDate Today() { return Now().date(); }
void SetNow(const QDateTime& now) { FixedNow() = now; }

QString ShortDate(const QDate& d) { return QLocale().toString(d, ShortDateFormat()); }
QString LongDate(const QDate& d) { return QLocale().toString(d, LongDateFormat()); }
QString LongTime(const QTime& t) { return QLocale().toString(t, LongTimeFormat()); }

bool ReadShortDate(const QString& text, QDate& out) {
    int month = 0, day = 0, year = 0;
    qsizetype yearDigits = 0;
    if (!ReadDateNumbers(text, month, day, year, yearDigits))
        return false;
    // The number of digits decides, not the value: "0026" stays the year 26. With today in 2026,
    // "76" gives 2076, while "77" gives 2077, beyond the limit, and so 1977.
    if (yearDigits <= 2) {
        // Within 50 years of today, either way.
        const int now = Today().year();
        const int century = now - now % 100;
        year += century;
        if (year > now + 50)
            year -= 100;
        else if (year <= now - 50)
            year += 100;
    }
    // ReadDateNumbers checks digits only; a 13th month or February 30 is caught here.
    const QDate d(year, month, day);
    if (!d.isValid())
        return false;
    out = d;
    return true;
}

QDate StrToDate(const QString& text) {
    QDate d;
    if (!ReadShortDate(text, d))
        throw EConvertError("'" + text + "' is not a valid date");
    return d;
}

bool ReadDateTime(const QString& text, QDateTime& out) {
    QString t = text.trimmed();
    QString datePart = t, timePart;
    const qsizetype at = t.indexOf('@');
    const qsizetype sp = t.indexOf(' ');
    // "@" wins over a blank, so "1/2/2024 @ 14:30" splits at the "@"; the blank left after the
    // date is skipped by ReadDateNumbers.
    if (at >= 0) {
        datePart = t.left(at);
        timePart = t.mid(at + 1).trimmed();
    } else if (sp >= 0) {
        datePart = t.left(sp);
        timePart = t.mid(sp + 1).trimmed();
    }
    QDate d;
    if (!ReadShortDate(datePart, d))
        return false;
    // Midnight stands when no time follows, as in "1/2/2024" or "1/2/2024@".
    QTime tm(0, 0);
    if (!timePart.isEmpty()) {
        static const QRegularExpression re(QStringLiteral(
            "^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([AaPp][Mm]?)?\\s*$"));
        const auto m = re.match(timePart);
        if (!m.hasMatch())
            return false;
        int h = m.captured(1).toInt();
        const int mi = m.captured(2).toInt();
        const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
        const QString ap = m.captured(4).toUpper();
        if (!ap.isEmpty()) {
            // With a designator the hour must be 1 to 12, so "14:30 PM" is refused. "2:30 PM"
            // becomes 14:30, "12:15 AM" 0:15, and "12:15 PM" keeps its 12.
            if (h < 1 || h > 12)
                return false;
            if (ap.startsWith('P') && h != 12)
                h += 12;
            if (ap.startsWith('A') && h == 12)
                h = 0;
        }
        tm = QTime(h, mi, s);
        // The pattern lets any two digits through; 24:00 or 10:75 fails here.
        if (!tm.isValid())
            return false;
    }
    out = QDateTime(d, tm);
    return true;
}

QDateTime StrToDateTime(const QString& text) {
    QDateTime dt;
    if (!ReadDateTime(text, dt))
        throw EConvertError("'" + text + "' is not a valid date and time");
    return dt;
}

QString DateTimeText(const QDateTime& dt) {
    if (dt.time() == QTime(0, 0))
        return ShortDate(dt.date());
    return ShortDate(dt.date()) + "@" + dt.time().toString(QStringLiteral("HH:mm"));
}

int MonthsBetween(const QDate& a, const QDate& b) {
    const double days = std::abs(double(a.daysTo(b)));
    // The cast cuts the fraction off: 30 days give 0, 31 give 1, and 365 give 11 (11.99).
    return int(days / 30.4375);
}

} // namespace Dates
