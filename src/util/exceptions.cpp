#include "exceptions.h"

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

bool TryStrToFloat(const QString& text, double& value) {
    bool ok = false;
    const QString t = text.trimmed();
    // Accept the forms Delphi's StrToFloat takes: [sign]digits[.digits][e[sign]digits]
    if (t.isEmpty() || t.contains(QLatin1String("nan"), Qt::CaseInsensitive) ||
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
