#include "dosing.h"

#include "exceptions.h"

namespace Dosing {

int DecimalsFor(double x) {
    const QString text = QString::number(x, 'f', 2);
    const int h = text.right(2).toInt();
    if (h == 0) return 0;
    if (h < 10) return 1;
    return h % 10 == 0 ? 1 : 2;
}

QString FormatTotal(double x) {
    return QString::number(x, 'f', DecimalsFor(x));
}

QString FormatGeneral(float x) {
    return QString::number(double(x), 'g', 7);
}

QString NormaliseDay(const QString& text) {
    if (text.isEmpty()) return QStringLiteral("0");
    const qsizetype dot = text.indexOf('.');
    if (dot < 0 || text.size() - dot - 1 < 2) return text;
    const float v = ReadNumber(text);
    if (text.at(dot + 1) == '0') return QString::number(double(v), 'f', 0);
    return QString::number(double(v), 'f', 2);
}

float ReadNumber(const QString& text) {
    double v = 0;
    return TryStrToFloat(text.trimmed(), v) ? float(v) : 0.0f;
}

namespace {

float SumOf(const QStringList& values) {
    float sum = 0;
    for (const QString& v : values)
        sum += ReadNumber(v);
    return sum;
}

} // namespace

DosingSchedule MakeInitialSchedule(const QString& storedSchedule, const QString& entryStrength,
                                   bool hasLastEntry, float defaultPillStrength) {
    DosingSchedule s;
    s.Stored = storedSchedule;
    if (!storedSchedule.isEmpty()) {
        const QStringList parts = storedSchedule.split('|');
        for (int d = 0; d < 7; ++d) {
            const QString v = parts.value(d);
            s.Mg << (v < QLatin1String("0") ? QStringLiteral("0") : NormaliseDay(v));
        }
        s.TotM = FormatGeneral(SumOf(s.Mg));
        const float strength = ReadNumber(entryStrength);
        s.PillStrength = strength > 0 ? strength : defaultPillStrength;
        for (const QString& mg : s.Mg)
            s.Tablets << (s.PillStrength > 0
                              ? NormaliseDay(FormatGeneral(ReadNumber(mg) / s.PillStrength))
                              : QStringLiteral("0"));
        s.TotT = FormatTotal(SumOf(s.Tablets));
        s.Caption = QStringLiteral("Current Daily Dosing");
        s.StrengthText = FormatGeneral(s.PillStrength);
        return s;
    }
    for (int d = 0; d < 7; ++d)
        s.Tablets << QStringLiteral("1");
    s.TotT = QStringLiteral("7");
    const float strength = ReadNumber(entryStrength);
    if (hasLastEntry && strength > 0) {
        s.PillStrength = strength;
        s.PreviousPillStrength = strength;
    } else {
        s.PillStrength = defaultPillStrength;
    }
    for (const QString& t : s.Tablets)
        s.Mg << NormaliseDay(FormatGeneral(ReadNumber(t) * s.PillStrength));
    s.TotM = FormatTotal(SumOf(s.Mg));
    s.Caption = QStringLiteral("Suggested Daily Dosing");
    s.StrengthText = FormatGeneral(s.PillStrength);
    return s;
}

} // namespace Dosing
