/*
 * Builds the name of a job's copy, and tells from a name alone whether a job made the file and
 * whether a folder scan should take it. Nothing here looks at the disk.
 */
#include "OutputNames.h"

#include <QFileInfo>

namespace {
const QChar Separator = QLatin1Char('/');
}

namespace OutputNames {

QString FileNameWithoutExt(const QString& path)
{
    // Only the last extension goes: "a.b.pdf" gives "a.b".
    return QFileInfo(path).completeBaseName();
}

QString OutputPathFor(const QString& inputPath, Operation operation)
{
    // Without a separator lastIndexOf gives -1, so the folder is empty. It is empty for "/a.pdf"
    // too, once the slash is chopped; the test on the input's first character tells the two apart.
    QString folder = inputPath.left(inputPath.lastIndexOf(Separator) + 1);
    if (folder.endsWith(Separator))
        folder.chop(1);
    const QString name = FileNameWithoutExt(inputPath) + Operations::CopySuffix(operation) + OutputExtension;
    // A bare file name has no folder part; its copy goes beside it, not to the root folder.
    if (folder.isEmpty() && !inputPath.startsWith(Separator))
        return name;
    return folder + Separator + name;
}

bool IsJobsOwnName(const QString& fileName)
{
    for (int i = 0; i < Operations::Count; ++i) {
        // The cast relies on operations being numbered from 0 without gaps.
        const Operation operation = Operation(i);
        if (fileName.endsWith(Operations::CopySuffix(operation) + OutputExtension, Qt::CaseInsensitive) ||
            fileName.endsWith(Operations::BackupSuffix(operation)) ||
            fileName.endsWith(Operations::FailureSuffix(operation)))
            return true;
    }
    return false;
}

bool TakenFromFolder(const QString& fileName, Operation operation)
{
    if (!IsJobsOwnName(fileName))
        return true;
    const auto isCopyOf = [&fileName](Operation maker) {
        return fileName.endsWith(Operations::CopySuffix(maker) + OutputExtension, Qt::CaseInsensitive);
    };
    // Change takes protected copies but not changed ones; unprotect takes both.
    return Operations::OpensWithPassword(operation) && !isCopyOf(operation) &&
           (isCopyOf(Operation::Protect) || isCopyOf(Operation::Change));
}

} // namespace OutputNames
