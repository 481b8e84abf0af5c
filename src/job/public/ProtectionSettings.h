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

enum class EncryptionMethod
{
    Aes128, // what the installed engine writes; every reader since PDF 1.6 opens it
    Aes256, // the program's own engine; passwords in any language
};

struct ProtectionSettings
{
    QString OwnerPassword;
    QString UserPassword;
    PermissionSet Permissions;
    bool BackupOriginals = true;
    EncryptionMethod Encryption = EncryptionMethod::Aes128;
    // A signed file is protected too, its signature lost; its original is always kept.
    bool AlsoSigned = false;
    // The copy gets the original's modification and access times.
    bool KeepDates = false;
};

// The files of one job, in the order they were listed; duplicates allowed.
using FileList = QStringList;
