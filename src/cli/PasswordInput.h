// Where sealwright-cli gets its passwords: the first line of a file or of standard input, or typed at
// the terminal without echo. Never from the command line or the environment.
#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <optional>

namespace Cli {

// The first line the device holds, without its line end (LF or CR LF); nothing when it cannot be read.
std::optional<QString> ReadFirstLine(QIODevice& device);

// Reads the passwords the options name: a file's first line, or for "-" the next line of standard
// input (the owner's first when both are "-"). Fills `error` with what went wrong.
class PasswordSource
{
public:
    // The password in `file`, or nothing with `error` set.
    std::optional<QString> Read(const QString& file, QString& error);

    // Every non-empty line of `file`, each a password to try in turn; for "-" the rest of standard
    // input. Nothing, with `error` set, when it cannot be read or holds no password.
    std::optional<QStringList> ReadAll(const QString& file, QString& error, QList<int>* lines = nullptr);

private:
    std::optional<QString> ReadStandardInput(QString& error);
};

// True when standard input is a terminal someone can type at.
bool CanAskAtTerminal();

// Asks for a password on the terminal once, without echo; nothing when the input ends.
std::optional<QString> AskOnce(const QString& prompt);

// Asks for a password on the terminal twice, without echo; nothing when the two differ or the input
// ends. `prompt` and `again` go to standard error.
std::optional<QString> AskTwice(const QString& prompt, const QString& again, QString& error);

} // namespace Cli
