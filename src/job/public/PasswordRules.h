// Passwords a job cannot use. A job started with one would fail every file for a reason that is
// not true, so the run button refuses them before anything starts.
#pragma once

#include "ProtectionSettings.h"

enum class PasswordProblem
{
    None,
    EmptyOwner,        // nothing would stop a reader from taking every right
    InvalidCharacters, // AES-128: the engine refuses the password and writes nothing
    ControlCharacters, // AES-256: a tab or a line break cannot be typed at the engine's prompt
    TooLong,           // AES-256: longer than every reader here opens
    SameAsUser,        // whoever may open the file would hold every right; the job refuses it
};

namespace PasswordRules {

// AES-256 passwords are UTF-8, and PDF 2.0 reads up to 127 bytes of them; but poppler, which most
// Linux viewers use, opens none longer than 32 bytes. A longer one would lock such users out of
// their own files.
inline constexpr int Aes256MaxBytes = 32;

// True for the characters the AES-128 engine takes in a password: printable ASCII and Latin-1.
bool IsEngineCharacter(QChar c);

// True when the owner password is set and the user password is the same: the one judgement of it
// for the run button, which refuses such a job, and the job, which marks every file refused.
bool OwnerSameAsUser(const ProtectionSettings& settings);

// The first problem, in the order above, for the settings' encryption method.
PasswordProblem Check(const ProtectionSettings& settings);

} // namespace PasswordRules
