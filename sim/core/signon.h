#pragma once

#include <QString>

namespace sim {

// Registers the sign-on procedures ("KLS ...") and the broker's own ("KRP ...").
void RegisterCoreProcedures();

// Checks a new verify code; returns the reason it is refused, or empty when it is acceptable.
QString VerifyCodeProblem(const QString& oldCode, const QString& newCode,
                          const QString& confirmation);

} // namespace sim
