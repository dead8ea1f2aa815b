#include "exceptions.h"

#include <charconv>

namespace {

// Up to nine digits with an optional minus sign (nearly every integer the server sends), read
// directly; false for anything else, which the general reading takes.
bool TryPlainInt(QStringView text, int& value) {
    const qsizetype size = text.size();
    if (size == 0 || size > 10) return false;
    const QChar* c = text.data();
    const bool negative = c[0] == u'-';
    qsizetype i = negative ? 1 : 0;
    if (i == size || size - i > 9) return false;
    int v = 0;
    for (; i < size; ++i) {
        const char16_t u = c[i].unicode();
        if (u < '0' || u > '9') return false;
        v = v * 10 + (u - '0');
    }
    value = negative ? -v : v;
    return true;
}

} // namespace

int StrToIntDef(QStringView text, int fallback) {
    int v = 0;
    if (TryPlainInt(text, v)) return v;
    bool ok = false;
    v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

int StrToIntDef(const QString& text, int fallback) {
    return StrToIntDef(QStringView(text), fallback);
}

int StrToInt(QStringView text) {
    int plain = 0;
    if (TryPlainInt(text, plain)) return plain;
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) throw EConvertError("'" + text.toString() + "' is not a valid integer value");
    return v;
}

int StrToInt(const QString& text) {
    return StrToInt(QStringView(text));
}

namespace {

// [-]digits[.digits] with at most 15 digits: the digits as an integer and the power of ten
// below them are both exact, so one division gives the correctly rounded value that
// std::from_chars gives. False for anything else.
bool TryShortDecimal(QStringView t, double& value) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const QChar* c = t.data();
    const QChar* const end = c + t.size();
    const bool negative = c != end && *c == u'-';
    if (negative) ++c;
    qint64 digits = 0;
    int count = 0, fraction = -1; // fraction: digits after the point, -1 without one
    for (; c != end; ++c) {
        const char16_t u = c->unicode();
        if (u >= '0' && u <= '9') {
            if (++count > 15) return false;
            digits = digits * 10 + (u - '0');
            if (fraction >= 0) ++fraction;
        } else if (u == '.' && fraction < 0 && count > 0) {
            fraction = 0;
        } else {
            return false;
        }
    }
    if (count == 0 || fraction == 0) return false;
    const double v = fraction > 0 ? double(digits) / kPowers[fraction] : double(digits);
    value = negative ? -v : v;
    return true;
}

// Short text of digits, signs, points and exponents alone (nearly every number the server
// sends) read directly; false where it is anything else or does not read whole.
bool TryPlainNumber(QStringView t, double& value) {
    if (TryShortDecimal(t, value)) return true;
    char buffer[64];
    if (t.size() >= qsizetype(sizeof buffer)) return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t u = t[i].unicode();
        if (!((u >= '0' && u <= '9') || u == '.' || u == '+' || u == '-' || u == 'e' || u == 'E'))
            return false;
        buffer[i] = char(u);
    }
    const char* begin = buffer;
    const char* end = buffer + t.size();
    if (end - begin > 1 && *begin == '+' && begin[1] != '+' && begin[1] != '-') ++begin;
    double v = 0;
    const auto [stop, error] = std::from_chars(begin, end, v);
    if (error != std::errc() || stop != end) return false;
    value = v;
    return true;
}

} // namespace

bool TryStrToFloat(QStringView text, double& value) {
    bool ok = false;
    const bool padded = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
    const QStringView t = padded ? text.trimmed() : text;
    if (t.isEmpty()) return false;
    if (TryPlainNumber(t, value)) return true;
    // Accept the forms Delphi's StrToFloat takes: [sign]digits[.digits][e[sign]digits]
    if (t.contains(QLatin1String("nan"), Qt::CaseInsensitive) ||
        t.contains(QLatin1String("inf"), Qt::CaseInsensitive) ||
        t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return false;
    const double v = t.toDouble(&ok);
    if (ok) value = v;
    return ok;
}

bool TryStrToFloat(const QString& text, double& value) {
    return TryStrToFloat(QStringView(text), value);
}

double StrToFloat(QStringView text) {
    double v = 0;
    if (!TryStrToFloat(text, v))
        throw EConvertError("'" + text.toString() + "' is not a valid floating point value");
    return v;
}

double StrToFloat(const QString& text) {
    return StrToFloat(QStringView(text));
}
