#include "Folders.h"

#include "BuildSettings.h"
#include "JobLog.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Folders {

QString WorkFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') +
           QString::fromUtf8(BuildSettings::WorkFolderUnderDataHome);
}

QString EngineFolder()
{
    return QFileInfo(WorkFolder()).path();
}

QString FormerWorkFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') +
           QString::fromUtf8(BuildSettings::FormerWorkFolderUnderDataHome);
}

QString FormerEngineFolder()
{
    return QFileInfo(FormerWorkFolder()).path();
}

void EnsureWorkFolder()
{
    if (!QDir().mkpath(WorkFolder()))
        qCInfo(lcJob) << "work folder cannot be made:" << WorkFolder();
}

} // namespace Folders
