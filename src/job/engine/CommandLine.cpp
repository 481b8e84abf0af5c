#include "CommandLine.h"

namespace {

bool NeedsQuotes(const QString& text)
{
    return text.contains(QLatin1Char(' ')) || text.contains(QLatin1Char('\t')) ||
           text.contains(QLatin1Char('"'));
}

// Encloses in quotes, escaping so that the run-time's splitter gives back exactly `text`.
QString Quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    qsizetype backslashes = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"')) {
            out += QString(backslashes * 2 + 1, QLatin1Char('\\'));
        } else {
            out += QString(backslashes, QLatin1Char('\\'));
        }
        backslashes = 0;
        out += c;
    }
    // Backslashes before the closing quote would escape it.
    out += QString(backslashes * 2, QLatin1Char('\\'));
    out += QLatin1Char('"');
    return out;
}

// The C run-time's quoting: quoted when it holds a blank, a tab or a quote.
QString QuoteArgument(const QString& argument)
{
    return NeedsQuotes(argument) ? Quoted(argument) : argument;
}

} // namespace

namespace CommandLine {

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
    if (!settings.OwnerPassword.isEmpty())
        command << EngineArgument{Kind::Word, QStringLiteral("owner_pw")}
                << EngineArgument{Kind::OwnerPassword, settings.OwnerPassword};
    if (!settings.UserPassword.isEmpty())
        command << EngineArgument{Kind::Word, QStringLiteral("user_pw")}
                << EngineArgument{Kind::UserPassword, settings.UserPassword};
    // Only the own engine knows this word; AES-128 is either engine's default.
    if (settings.Encryption == EncryptionMethod::Aes256)
        command.append({Kind::Word, QStringLiteral("encrypt_aes256")});
    command.append({Kind::Word, QStringLiteral("dont_ask")});
    return command;
}

QString Join(const EngineCommand& command)
{
    QStringList parts;
    parts.reserve(command.size());
    for (const EngineArgument& argument : command) {
        switch (argument.kind) {
        case EngineArgument::Kind::Path:
            parts << QLatin1Char('"') + argument.text + QLatin1Char('"');
            break;
        case EngineArgument::Kind::Word:
            parts << argument.text;
            break;
        case EngineArgument::Kind::Program:
        case EngineArgument::Kind::OwnerPassword:
        case EngineArgument::Kind::UserPassword:
            parts << QuoteArgument(argument.text);
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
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
