#include "PasswordRules.h"

bool IsEngineCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x20 && u <= 0x7E) || (u >= 0xA0 && u <= 0xFF);
}

namespace {
bool AllEngineCharacters(const QString& password)
{
    for (const QChar c : password) {
        if (!IsEngineCharacter(c))
            return false;
    }
    return true;
}
} // namespace

PasswordProblem CheckPasswords(const ProtectionSettings& settings)
{
    if (!AllEngineCharacters(settings.OwnerPassword) || !AllEngineCharacters(settings.UserPassword))
        return PasswordProblem::InvalidCharacters;
    if (!settings.OwnerPassword.isEmpty() && settings.OwnerPassword == settings.UserPassword)
        return PasswordProblem::SameAsUser;
    return PasswordProblem::None;
}
