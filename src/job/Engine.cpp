/*
 * Works out where the engine and the work folder are, and unpacks an embedded engine from the
 * program's resources. The embedded engine goes into the work folder's parent, which
 * EnsureWorkFolder creates on its way down. QSaveFile makes no folders, so ExtractEngine returns
 * false while that parent is absent.
 */
#include "Engine.h"

#include "BuildSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

QString WorkFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') +
           QString::fromUtf8(BuildSettings::WorkFolderUnderDataHome);
}

QString EngineFolder()
{
    // Drops the last path component: a work folder "/d/app/work" gives "/d/app".
    return QFileInfo(WorkFolder()).path();
}

QString Engine::EmbeddedPath()
{
    return EngineFolder() + QLatin1Char('/') + QString::fromUtf8(BuildSettings::EngineFileName);
}

QString EnginePath()
{
    if constexpr (BuildSettings::EmbeddedEngine)
        return Engine::EmbeddedPath();
    else
        return QString::fromUtf8(BuildSettings::InstalledEnginePath);
}

EngineSource Engine::DefaultSource()
{
    return {EnginePath(), BuildSettings::EmbeddedEngine,
            !BuildSettings::EmbeddedEngine && BuildSettings::InstalledEngineIsJava};
}

void EnsureWorkFolder()
{
    // Result dropped on purpose: see the header.
    (void)QDir().mkpath(WorkFolder());
}

bool ExtractEngine(const QString& path)
{
    try {
        QFile source(QStringLiteral(":/EXEFILE/PLAY"));
        if (!source.open(QIODevice::ReadOnly))
            return false;
        // Written beside the target and renamed into place, so an interrupted write never
        // leaves a truncated engine for the job to run.
        QSaveFile target(path);
        if (!target.open(QIODevice::WriteOnly))
            return false;
        const QByteArray bytes = source.readAll();
        // Returning without a commit makes QSaveFile discard its temporary file, so a file already
        // at the path stays.
        if (target.write(bytes) != bytes.size())
            return false;
        // Set before the commit, so the engine is executable from the moment its name appears.
        if (!target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            return false;
        return target.commit();
    } catch (...) {
        return false;
    }
}
