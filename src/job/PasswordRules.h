// Passwords a job cannot use. A job started with one would fail every file for a reason that is
// not true, so the run button refuses them before anything starts.
#pragma once

#include "ProtectionSettings.h"

enum class PasswordProblem
{
    None,
    EmptyOwner,        // nothing would stop a reader from taking every right
    InvalidCharacters, // the engine refuses the password and writes nothing
    SameAsUser,        // whoever may open the file would hold every right; the job refuses it
};

namespace PasswordRules {

// True for the characters the engine takes in a password: printable ASCII and Latin-1.
bool IsEngineCharacter(QChar c);

// The first problem, in the order above.
PasswordProblem Check(const ProtectionSettings& settings);

} // namespace PasswordRules
