/*
 * Builds the job's folder paths under the user's generic data location; only the last function
 * changes the disk.
 */
#include "Folders.h"

#include "BuildSettings.h"
#include "JobLog.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Folders {

namespace {
QString InDataHome(const char* relative)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') +
           QString::fromUtf8(relative);
}
} // namespace

QString WorkFolder()
{
    return InDataHome(BuildSettings::WorkFolderUnderDataHome);
}

QString EngineFolder()
{
    // Works on the path's text, so the folder need not exist: "/a/b/c" gives "/a/b".
    return QFileInfo(WorkFolder()).path();
}

QString FormerWorkFolder()
{
    return InDataHome(BuildSettings::FormerWorkFolderUnderDataHome);
}

QString FormerEngineFolder()
{
    return QFileInfo(FormerWorkFolder()).path();
}

void EnsureWorkFolder()
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(WorkFolder()))
        qCInfo(lcJob) << "work folder cannot be made:" << WorkFolder();
}

} // namespace Folders
