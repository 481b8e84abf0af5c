// Names of the files a job leaves beside each input, for each operation (Operations' table).
#pragma once

#include "Operation.h"

#include <QString>

namespace OutputNames {

// The protect operation's names, which files of every earlier version carry.
inline const QString EncryptedSuffix = Operations::CopySuffix(Operation::Protect);
inline const QString OutputExtension = QStringLiteral(".pdf");
inline const QString BackupSuffix = Operations::BackupSuffix(Operation::Protect);
inline const QString FailureSuffix = Operations::FailureSuffix(Operation::Protect);

// The file name less its extension (from the last dot of the name).
QString FileNameWithoutExt(const QString& path);

// The copy: in the input's folder, named after it with the operation's suffix and ".pdf".
QString OutputPathFor(const QString& inputPath, Operation operation = Operation::Protect);

// True for the names a job gives: a copy, a backup, a failure name, of any operation. A folder
// offered again must not have the program's own files taken as if they were the user's.
bool IsJobsOwnName(const QString& fileName);

// True when a folder offered for `operation` takes the file of this name: not a backup or a
// failure name, nor a copy the operation itself makes or one without a password; a protected or
// changed copy is just what change and unprotect are for.
bool TakenFromFolder(const QString& fileName, Operation operation);

} // namespace OutputNames
