/*
 * Stateless rules for the provider search, a valid choice and ordering alone.
 */
#include "cosign.h"

namespace Cosign {

// Typing "abcde" gives "ABC"; "ab" gives an empty text.
QString SearchStart(const QString& typed) {
    return typed.size() < 2 ? QString() : typed.toUpper().chopped(2);
}

bool Valid(const QString& id) {
    return !id.isEmpty() && id != QLatin1String("0") && id != QLatin1String("-1");
}

QString OrderProviderNeeded(bool qves, bool qvelse, bool provider) {
    if (qves) return QStringLiteral("0");
    return qvelse && provider ? QStringLiteral("0") : QStringLiteral("1");
}

} // namespace Cosign
