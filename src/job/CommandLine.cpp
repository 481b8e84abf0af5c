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
