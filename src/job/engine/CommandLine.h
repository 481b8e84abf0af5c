// The engine's command line, built from the settings in the Java engine's words: what the Java
// engine is run with, and what the own engine's request is read from.
#pragma once

#include "Operation.h"
#include "ProtectionSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

// One item of the engine's command line and what it is: the runner hands paths and passwords to
// the engine in its own way, and a joined command line quotes each kind by its own rule.
struct EngineArgument
{
    enum class Kind
    {
        Program,
        Path,
        Word,
        OwnerPassword,
        UserPassword,
        CurrentPassword, // the input's own password, to change or take off its protection
    };
    Kind kind = Kind::Word;
    QString text;

    bool isPassword() const
    {
        return kind == Kind::OwnerPassword || kind == Kind::UserPassword || kind == Kind::CurrentPassword;
    }
    friend bool operator==(const EngineArgument&, const EngineArgument&) = default;
};
using EngineCommand = QList<EngineArgument>;

namespace CommandLine {

// Empty, or "allow" followed by the granted keywords in table order.
QStringList BuildPermissionClause(const ProtectionSettings& settings);

// The argument list for one engine run, the engine itself first. Protect puts the settings'
// passwords and rights on the input; Change opens it with `currentPassword` and puts them on
// instead of its own; Unprotect opens it with `currentPassword` and writes it without any. Only the
// own engine takes the last two.
EngineCommand BuildEngineCommand(const QString& enginePath, const QString& inputPath,
                                 const QString& outputPath, const ProtectionSettings& settings,
                                 Operation operation = Operation::Protect,
                                 const QString& currentPassword = {});

// The texts alone, in order.
QStringList Texts(const EngineCommand& command);

} // namespace CommandLine
