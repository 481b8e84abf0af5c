/*
 * Decides whether a pair of passwords can be used with the chosen encryption, and if not, why and
 * whose fault it is. AES-256 passwords are judged in their prepared form, AES-128 ones as typed,
 * character by character. Check() gives the first problem it finds, and ProblemIsOwners() runs it
 * again without the user password to find the culprit. Preparation can fail, so each caller has to
 * deal with an absent result.
 */
#include "PasswordRules.h"

#include "PasswordBytes.h"
#include "SaslPrep.h"

namespace {
// An empty password passes, so a missing user password is no problem.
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
    // Printable ASCII and the upper part of Latin-1. The control codes 0x7F to 0x9F between them
    // are left out.
    return (u >= 0x20 && u <= 0x7E) || (u >= 0xA0 && u <= 0xFF);
}

std::optional<QString> PreparedForAes256(const QString& password)
{
    const std::optional<std::string> held = PasswordBytes::ForRevision(password.toUtf8().toStdString(), 6);
    if (!held)
        return std::nullopt;
    return QString::fromStdString(*held);
}

bool PreparingChanges(const ProtectionSettings& settings)
{
    if (settings.Encryption != EncryptionMethod::Aes256)
        return false;
    // A password that cannot be prepared counts as unchanged here; Check() is what refuses it.
    for (const QString& password : {settings.OwnerPassword, settings.UserPassword}) {
        if (const std::optional<QString> prepared = PreparedForAes256(password);
            prepared && *prepared != password)
            return true;
    }
    return false;
}

bool OwnerSameAsUser(const ProtectionSettings& settings)
{
    // An empty owner password is reported as EmptyOwner, not as a match with an empty user
    // password.
    if (settings.OwnerPassword.isEmpty())
        return false;
    // AES-256 files hold the prepared passwords: "１２３" and "123" are the same there.
    if (settings.Encryption == EncryptionMethod::Aes256)
        return PreparedForAes256(settings.OwnerPassword).value_or(settings.OwnerPassword) ==
               PreparedForAes256(settings.UserPassword).value_or(settings.UserPassword);
    return settings.OwnerPassword == settings.UserPassword;
}

PasswordProblem Check(const ProtectionSettings& settings)
{
    if (settings.OwnerPassword.isEmpty())
        return PasswordProblem::EmptyOwner;
    if (settings.Encryption == EncryptionMethod::Aes256) {
        // Tested before preparation, so a tab gets its own message rather than the general one for
        // characters that are not allowed.
        if (HasControlCharacter(settings.OwnerPassword) || HasControlCharacter(settings.UserPassword))
            return PasswordProblem::ControlCharacters;
        const std::optional<QString> owner = PreparedForAes256(settings.OwnerPassword);
        const std::optional<QString> user = PreparedForAes256(settings.UserPassword);
        // Emoji only explain a refusal: a password that could be prepared is not searched for
        // them.
        if ((!owner && SaslPrep::HasEmoji(settings.OwnerPassword.toStdString())) ||
            (!user && SaslPrep::HasEmoji(settings.UserPassword.toStdString())))
            return PasswordProblem::Emoji;
        if (!owner || !user)
            return PasswordProblem::NotAllowedInPdf20;
        // What the file holds, and what a reader is given, is the prepared form.
        if (owner->toUtf8().size() > Aes256MaxBytes || user->toUtf8().size() > Aes256MaxBytes)
            return PasswordProblem::TooLong;
    } else if (!AllEngineCharacters(settings.OwnerPassword) || !AllEngineCharacters(settings.UserPassword)) {
        return PasswordProblem::InvalidCharacters;
    } else if (settings.OwnerPassword.size() > Aes128MaxBytes ||
               settings.UserPassword.size() > Aes128MaxBytes) {
        // Every character has passed the Latin-1 test by now, so the character count from size()
        // is also the byte count.
        return PasswordProblem::TooLongForAes128;
    }
    // Comes last, so both passwords are acceptable on their own when they are compared.
    if (OwnerSameAsUser(settings))
        return PasswordProblem::SameAsUser;
    return PasswordProblem::None;
}

bool BlankAtEdge(const QString& password)
{
    return !password.isEmpty() && (password.front().isSpace() || password.back().isSpace());
}

bool BlankAtEdge(const ProtectionSettings& settings)
{
    return BlankAtEdge(settings.OwnerPassword) || BlankAtEdge(settings.UserPassword);
}

bool ProblemIsOwners(const ProtectionSettings& settings)
{
    const PasswordProblem problem = Check(settings);
    // These are not the user password's fault alone, so the answer defaults to the owner's.
    if (problem == PasswordProblem::None || problem == PasswordProblem::EmptyOwner ||
        problem == PasswordProblem::SameAsUser)
        return true;
    // With the user password emptied, only the owner's can cause the same problem. If just the
    // user password holds a tab, the second check gives None and the answer is false; if both hold
    // one, the owner's is blamed first.
    ProtectionSettings ownerAlone = settings;
    ownerAlone.UserPassword.clear();
    return Check(ownerAlone) == problem;
}

bool LongerThanPopplerToolsOpen(const ProtectionSettings& settings)
{
    if (settings.Encryption != EncryptionMethod::Aes256)
        return false;
    for (const QString& password : {settings.OwnerPassword, settings.UserPassword}) {
        // Measured in UTF-8 bytes of the prepared form, as a file holds it; if preparation fails,
        // the typed text is measured instead.
        if (PreparedForAes256(password).value_or(password).toUtf8().size() > Aes256PopplerToolsMaxBytes)
            return true;
    }
    return false;
}

} // namespace PasswordRules
