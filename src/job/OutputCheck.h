// Reading back what the engine wrote before any original is touched.
#pragma once

#include "ProtectionSettings.h"

#include <QString>

// True when `path` is a whole PDF that the engine protected as `settings` asked: encrypted, and
// opened by the owner password (by the user password when there is no owner password).
bool IsProtectedAsAsked(const QString& path, const ProtectionSettings& settings);
