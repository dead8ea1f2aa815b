#include "exceptions.h"

#include <charconv>

int StrToIntDef(const QString& text, int fallback) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

int StrToInt(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError("'" + text + "' is not a valid integer value");
    return v;
}

namespace {

// Short text of digits, signs, points and exponents alone (nearly every number the server
// sends) read directly; false where it is anything else or does not read whole.
bool TryPlainNumber(const QString& t, double& value) {
    char buffer[64];
    if (t.size() >= qsizetype(sizeof buffer))
        return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t u = t[i].unicode();
        if (!((u >= '0' && u <= '9') || u == '.' || u == '+' || u == '-' || u == 'e' || u == 'E'))
            return false;
        buffer[i] = char(u);
    }
    const char* begin = buffer;
    const char* end = buffer + t.size();
    if (end - begin > 1 && *begin == '+' && begin[1] != '+' && begin[1] != '-')
        ++begin;
    double v = 0;
    const auto [stop, error] = std::from_chars(begin, end, v);
    if (error != std::errc() || stop != end)
        return false;
    value = v;
    return true;
}

} // namespace

bool TryStrToFloat(const QString& text, double& value) {
    bool ok = false;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (TryPlainNumber(t, value))
        return true;
    // Accept the forms Delphi's StrToFloat takes: [sign]digits[.digits][e[sign]digits]
    if (t.contains(QLatin1String("nan"), Qt::CaseInsensitive) ||
        t.contains(QLatin1String("inf"), Qt::CaseInsensitive) || t.startsWith("0x", Qt::CaseInsensitive))
        return false;
    const double v = t.toDouble(&ok);
    if (ok)
        value = v;
    return ok;
}

double StrToFloat(const QString& text) {
    double v = 0;
    if (!TryStrToFloat(text, v))
        throw EConvertError("'" + text + "' is not a valid floating point value");
    return v;
}
