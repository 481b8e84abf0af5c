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
    if (clause.isEmpty())
        return {};
    clause.prepend(QStringLiteral("allow"));
    return clause;
}

QStringList BuildEngineCommand(const QString& enginePath, const QString& inputPath, const QString& outputPath,
                               const ProtectionSettings& settings)
{
    QStringList args{enginePath, inputPath, QStringLiteral("output"), outputPath};
    args << BuildPermissionClause(settings);
    if (!settings.OwnerPassword.isEmpty())
        args << QStringLiteral("owner_pw") << settings.OwnerPassword;
    if (!settings.UserPassword.isEmpty())
        args << QStringLiteral("user_pw") << settings.UserPassword;
    args << QStringLiteral("dont_ask");
    return args;
}
