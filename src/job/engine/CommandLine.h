// The engine's command line: built from the settings, and joined into one string for platforms
// that start processes from a single string and split it again with the C run-time's rules.
#pragma once

#include "ProtectionSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

struct PermissionInfo
{
    Permission permission;
    const char* keyword;
};

// The order is the order the keywords are written into the command line.
inline constexpr std::array<PermissionInfo, 8> PermissionTable{{
    {Permission::Printing, "printing"},
    {Permission::DegradedPrinting, "degradedprinting"},
    {Permission::ModifyContents, "modifycontents"},
    {Permission::Assembly, "assembly"},
    {Permission::CopyContents, "copycontents"},
    {Permission::ScreenReaders, "screenreaders"},
    {Permission::ModifyAnnotations, "modifyannotations"},
    {Permission::FillIn, "fillin"},
}};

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
    };
    Kind kind = Kind::Word;
    QString text;

    bool isPassword() const { return kind == Kind::OwnerPassword || kind == Kind::UserPassword; }
    friend bool operator==(const EngineArgument&, const EngineArgument&) = default;
};
using EngineCommand = QList<EngineArgument>;

namespace CommandLine {

// Empty, or "allow" followed by the granted keywords in table order.
QStringList BuildPermissionClause(const ProtectionSettings& settings);

// The argument list for one engine run, the engine itself first.
EngineCommand BuildEngineCommand(const QString& enginePath, const QString& inputPath,
                                 const QString& outputPath, const ProtectionSettings& settings);

// Each item is written by the rule of its kind: paths always quoted, keywords bare, the engine and
// the passwords quoted only when they hold a blank, a tab or a quote.
QString Join(const EngineCommand& command);

// The texts alone, in order.
QStringList Texts(const EngineCommand& command);

} // namespace CommandLine
