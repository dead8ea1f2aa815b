#include "exceptions.h"

#include <charconv>

namespace {

// Up to nine digits with an optional minus sign (nearly every integer the server sends), read
// directly; false for anything else, which the general reading takes.
bool TryPlainInt(const QString& text, int& value) {
    const qsizetype size = text.size();
    if (size == 0 || size > 10) return false;
    const QChar* c = text.constData();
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

int StrToIntDef(const QString& text, int fallback) {
    int v = 0;
    if (TryPlainInt(text, v)) return v;
    bool ok = false;
    v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

int StrToInt(const QString& text) {
    int plain = 0;
    if (TryPlainInt(text, plain)) return plain;
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) throw EConvertError("'" + text + "' is not a valid integer value");
    return v;
}

namespace {

// Short text of digits, signs, points and exponents alone (nearly every number the server
// sends) read directly; false where it is anything else or does not read whole.
bool TryPlainNumber(const QString& t, double& value) {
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

bool TryStrToFloat(const QString& text, double& value) {
    bool ok = false;
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    if (TryPlainNumber(t, value)) return true;
    // Accept the forms Delphi's StrToFloat takes: [sign]digits[.digits][e[sign]digits]
    if (t.contains(QLatin1String("nan"), Qt::CaseInsensitive) ||
        t.contains(QLatin1String("inf"), Qt::CaseInsensitive) ||
        t.startsWith("0x", Qt::CaseInsensitive))
        return false;
    const double v = t.toDouble(&ok);
    if (ok) value = v;
    return ok;
}

double StrToFloat(const QString& text) {
    double v = 0;
    if (!TryStrToFloat(text, v))
        throw EConvertError("'" + text + "' is not a valid floating point value");
    return v;
}
