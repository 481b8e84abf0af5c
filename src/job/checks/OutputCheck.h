// The engine's copy, read back with libqpdf before any original is touched.
#pragma once

#include "ProtectionSettings.h"

#include <QString>

namespace OutputCheck {

struct Verdict
{
    bool sound = false;         // the copy holds the input as asked
    bool inputRepaired = false; // the reader had to repair the input, so the engine may have guessed
};

// Whether `copy` is a whole PDF protected as `settings` asked (encrypted, and opened by the owner
// password, or the user password when there is no owner password) that shows what `input` shows:
// as many pages, each with the same boxes and rotation (inherited ones resolved), content, and
// everything its resources and annotations reach (images, fonts, forms, patterns), decoded and
// compared by structure, not by object number; the same form field values and embedded files.
Verdict Check(const QString& copy, const QString& input, const ProtectionSettings& settings);

// Check(...).sound.
bool IsProtectedCopyOf(const QString& copy, const QString& input, const ProtectionSettings& settings);

} // namespace OutputCheck
