/*
 * Turns a batch's settings into the engine's argument list for one file. The permission words come
 * from the clause builder and go between the output path and the passwords. Each item carries its
 * kind, so a password can still be told from a plain word later.
 */
#include "ProtectionSettings.h"

QStringList BuildPermissionClause(const ProtectionSettings& settings)
{
    // Without any password the engine writes no encryption, so rights would mean nothing.
    if (settings.OwnerPassword.isEmpty() && settings.UserPassword.isEmpty())
        return {};
    QStringList clause;
    for (const auto& info : PermissionTable) {
        if (settings.Permissions.testFlag(info.permission))
            clause << QString::fromLatin1(info.keyword);
    }
    // Tested before "allow" goes in front, as the list could not be empty afterwards. Printing and
    // FillIn give allow, printing, fillin.
    if (clause.isEmpty())
        return {};
    clause.prepend(QStringLiteral("allow"));
    return clause;
}

EngineCommand BuildEngineCommand(const QString& enginePath, const QString& inputPath,
                                 const QString& outputPath, const ProtectionSettings& settings)
{
    using Kind = EngineArgument::Kind;
    EngineCommand command{{Kind::Program, enginePath},
                          {Kind::Path, inputPath},
                          {Kind::Word, QStringLiteral("output")},
                          {Kind::Path, outputPath}};
    for (const QString& word : BuildPermissionClause(settings))
        command.append({Kind::Word, word});
    // An empty password drops its keyword too, so owner_pw never stands without a value.
    if (!settings.OwnerPassword.isEmpty())
        command << EngineArgument{Kind::Word, QStringLiteral("owner_pw")}
                << EngineArgument{Kind::OwnerPassword, settings.OwnerPassword};
    if (!settings.UserPassword.isEmpty())
        command << EngineArgument{Kind::Word, QStringLiteral("user_pw")}
                << EngineArgument{Kind::UserPassword, settings.UserPassword};
    command.append({Kind::Word, QStringLiteral("dont_ask")});
    return command;
}
