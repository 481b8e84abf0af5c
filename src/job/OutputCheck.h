// Reading back what the engine wrote before any original is touched.
#pragma once

#include "ProtectionSettings.h"

#include <QString>

namespace OutputCheck {

// True when `copy` is a whole PDF protected as `settings` asked (encrypted, and opened by the owner
// password, or the user password when there is no owner password) that holds the same pages as
// `input`: as many, and each with the same decoded content streams. A copy with an emptied page fails.
bool IsProtectedCopyOf(const QString& copy, const QString& input, const ProtectionSettings& settings);

} // namespace OutputCheck
