#pragma once

// The cosigner's rules that do not need the window.

#include <QString>

namespace Cosign {

// Why the cosigner window is shown.
enum Purpose { kNone = 0, kNote = 1, kLabOrder = 2 };

// The start text of the provider search: the typed text in capitals less its last two
// characters (empty when it is shorter).
QString SearchStart(const QString& typed);

// A chosen person: empty, "0" and "-1" are no choice.
bool Valid(const QString& id);

// Lab orders: "0" when the user may order alone (holds QVES, or both QVELSE and PROVIDER),
// else "1" (a provider must be chosen).
QString OrderProviderNeeded(bool qves, bool qvelse, bool provider);

} // namespace Cosign
