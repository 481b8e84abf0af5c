// Passwords the engine cannot take. A job started with one would fail every file for a reason
// that is not true, so the run button refuses them.
#pragma once

#include "ProtectionSettings.h"

enum class PasswordProblem
{
    None,
    InvalidCharacters, // the engine refuses the password and writes nothing
    SameAsUser,        // the engine refuses equal owner and user passwords
};

// True for the characters the engine takes in a password: printable ASCII and Latin-1.
bool IsEngineCharacter(QChar c);

PasswordProblem CheckPasswords(const ProtectionSettings& settings);
