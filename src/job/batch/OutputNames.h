// Names of the files a job leaves beside each input.
#pragma once

#include <QString>

namespace OutputNames {

inline const QString EncryptedSuffix = QStringLiteral("（已加密）");
inline const QString OutputExtension = QStringLiteral(".pdf");
inline const QString BackupSuffix = QStringLiteral("(这个是备份文件,另一个才是加密文件).bak");
inline const QString FailureSuffix = QStringLiteral("(加密失败,可能此文件本身已经是加密文件，无法重复加密)");

// The file name less its extension (from the last dot of the name).
QString FileNameWithoutExt(const QString& path);

// The protected copy: in the input's folder, named after it with the suffix and ".pdf".
QString OutputPathFor(const QString& inputPath);

// True for the names a job gives: a protected copy, a backup, a failure name. A folder offered
// again must not have the program's own files protected as if they were the user's.
bool IsJobsOwnName(const QString& fileName);

} // namespace OutputNames
