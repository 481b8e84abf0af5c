#include "CommandLine.h"

#include "Rights.h"

namespace CommandLine {

QStringList BuildPermissionClause(const ProtectionSettings& settings)
{
    // Without any password the engine writes no encryption, so rights would mean nothing.
    if (settings.OwnerPassword.isEmpty() && settings.UserPassword.isEmpty())
        return {};
    QStringList clause;
    for (size_t i = 0; i < Rights::Table.size(); ++i) {
        if (settings.Permissions.testFlag(Permission(1u << i)))
            clause << QString::fromLatin1(Rights::Table[i].engineWord);
    }
    if (clause.isEmpty())
        return {};
    clause.prepend(QStringLiteral("allow"));
    return clause;
}

EngineCommand BuildEngineCommand(const QString& enginePath, const QString& inputPath,
                                 const QString& outputPath, const ProtectionSettings& settings,
                                 Operation operation, const QString& currentPassword)
{
    using Kind = EngineArgument::Kind;
    EngineCommand command{{Kind::Program, enginePath},
                          {Kind::Path, inputPath},
                          {Kind::Word, QStringLiteral("output")},
                          {Kind::Path, outputPath}};
    if (operation != Operation::Protect)
        command << EngineArgument{Kind::Word, QStringLiteral("input_pw")}
                << EngineArgument{Kind::CurrentPassword, currentPassword};
    if (operation != Operation::Unprotect) {
        for (const QString& word : BuildPermissionClause(settings))
            command.append({Kind::Word, word});
        if (!settings.OwnerPassword.isEmpty())
            command << EngineArgument{Kind::Word, QStringLiteral("owner_pw")}
                    << EngineArgument{Kind::OwnerPassword, settings.OwnerPassword};
        if (!settings.UserPassword.isEmpty())
            command << EngineArgument{Kind::Word, QStringLiteral("user_pw")}
                    << EngineArgument{Kind::UserPassword, settings.UserPassword};
        // Only the own engine knows this word; AES-128 is either engine's default.
        if (settings.Encryption == EncryptionMethod::Aes256)
            command.append({Kind::Word, QStringLiteral("encrypt_aes256")});
    }
    command.append({Kind::Word, QStringLiteral("dont_ask")});
    return command;
}

QStringList Texts(const EngineCommand& command)
{
    QStringList texts;
    texts.reserve(command.size());
    for (const EngineArgument& argument : command)
        texts << argument.text;
    return texts;
}

} // namespace CommandLine
