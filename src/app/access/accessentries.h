#pragma once

#include "access.h"

// Entries of the windows' accessibility data: a fixed text, the label whose caption is spoken,
// or the control's tool tip.
namespace {

inline TAccessEntry Text(const char* component, const char* text) {
    return {QString::fromLatin1(component), QString::fromLatin1(text), {}, {}};
}
inline TAccessEntry Label(const char* component, const char* label) {
    return {QString::fromLatin1(component), {}, QString::fromLatin1(label), {}};
}
inline TAccessEntry Hint(const char* component) {
    return {QString::fromLatin1(component), {}, {}, QStringLiteral("Hint")};
}

} // namespace
