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

bool HasControlCharacter(const QString& password)
{
    for (const QChar c : password) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}
} // namespace

namespace PasswordRules {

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
    if (settings.Encryption == EncryptionMethod::Aes256) {
        if (HasControlCharacter(settings.OwnerPassword) || HasControlCharacter(settings.UserPassword))
            return PasswordProblem::ControlCharacters;
        if (settings.OwnerPassword.toUtf8().size() > Aes256MaxBytes ||
            settings.UserPassword.toUtf8().size() > Aes256MaxBytes)
            return PasswordProblem::TooLong;
    } else if (!AllEngineCharacters(settings.OwnerPassword) || !AllEngineCharacters(settings.UserPassword)) {
        return PasswordProblem::InvalidCharacters;
    }
    if (OwnerSameAsUser(settings))
        return PasswordProblem::SameAsUser;
    return PasswordProblem::None;
}

} // namespace PasswordRules
