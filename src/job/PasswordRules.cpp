/*
 * Judges passwords by fixed rules; Check returns the first problem it meets, so the order of its
 * tests decides which one is reported.
 */
#include "PasswordRules.h"

namespace {
bool AllEngineCharacters(const QString& password)
{
    for (const QChar c : password) {
        if (!PasswordRules::IsEngineCharacter(c))
            return false;
    }
    return true;
}
} // namespace

namespace PasswordRules {

// Latin-1 without its control codes: 'é' (0xE9) passes, while DEL (0x7F) and '€' (0x20AC) fail.
bool IsEngineCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x20 && u <= 0x7E) || (u >= 0xA0 && u <= 0xFF);
}

bool OwnerSameAsUser(const ProtectionSettings& settings)
{
    return !settings.OwnerPassword.isEmpty() && settings.OwnerPassword == settings.UserPassword;
}

PasswordProblem Check(const ProtectionSettings& settings)
{
    if (settings.OwnerPassword.isEmpty())
        return PasswordProblem::EmptyOwner;
    // An empty user password passes here, as the loop finds no bad character in it.
    if (!AllEngineCharacters(settings.OwnerPassword) || !AllEngineCharacters(settings.UserPassword))
        return PasswordProblem::InvalidCharacters;
    if (OwnerSameAsUser(settings))
        return PasswordProblem::SameAsUser;
    return PasswordProblem::None;
}

} // namespace PasswordRules
