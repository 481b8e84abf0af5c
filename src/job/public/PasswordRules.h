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

// True when the owner password is set and the user password is the same: the one judgement of it
// for the run button, which refuses such a job, and the job, which marks every file refused.
bool OwnerSameAsUser(const ProtectionSettings& settings);

// The first problem, in the order above.
PasswordProblem Check(const ProtectionSettings& settings);

} // namespace PasswordRules
