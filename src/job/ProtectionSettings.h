// How a batch is to be protected, and the engine command line built from it.
#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

#include <array>

enum class Permission : unsigned
{
    Printing = 1u << 0,
    DegradedPrinting = 1u << 1,
    ModifyContents = 1u << 2,
    Assembly = 1u << 3,
    CopyContents = 1u << 4,
    ScreenReaders = 1u << 5,
    ModifyAnnotations = 1u << 6,
    FillIn = 1u << 7,
};
Q_DECLARE_FLAGS(PermissionSet, Permission)
Q_DECLARE_OPERATORS_FOR_FLAGS(PermissionSet)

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

struct ProtectionSettings
{
    QString OwnerPassword;
    QString UserPassword;
    PermissionSet Permissions;
    bool BackupOriginals = true;
};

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

// Empty, or "allow" followed by the granted keywords in table order.
QStringList BuildPermissionClause(const ProtectionSettings& settings);

// The argument list for one engine run, the engine itself first.
EngineCommand BuildEngineCommand(const QString& enginePath, const QString& inputPath,
                                 const QString& outputPath, const ProtectionSettings& settings);
