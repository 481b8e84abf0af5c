#include "OutputNames.h"

#include <QFileInfo>

namespace {
const QChar Separator = QLatin1Char('/');
}

namespace OutputNames {

QString FileNameWithoutExt(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}

QString OutputPathFor(const QString& inputPath)
{
    QString folder = inputPath.left(inputPath.lastIndexOf(Separator) + 1);
    if (folder.endsWith(Separator))
        folder.chop(1);
    const QString name = FileNameWithoutExt(inputPath) + EncryptedSuffix + OutputExtension;
    // A bare file name has no folder part; its copy goes beside it, not to the root folder.
    if (folder.isEmpty() && !inputPath.startsWith(Separator))
        return name;
    return folder + Separator + name;
}

bool IsJobsOwnName(const QString& fileName)
{
    return fileName.endsWith(EncryptedSuffix + OutputExtension, Qt::CaseInsensitive) ||
           fileName.endsWith(BackupSuffix) || fileName.endsWith(FailureSuffix);
}

} // namespace OutputNames
