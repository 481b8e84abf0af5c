// How a batch is to be protected, and the list it protects.
#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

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

struct ProtectionSettings
{
    QString OwnerPassword;
    QString UserPassword;
    PermissionSet Permissions;
    bool BackupOriginals = true;
};

// The files of one job, in the order they were listed; duplicates allowed.
using FileList = QStringList;
