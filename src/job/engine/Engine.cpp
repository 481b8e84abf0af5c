#include "Engine.h"

#include "BuildSettings.h"
#include "Folders.h"
#include "JobLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Engine {

QString EmbeddedPath()
{
    return Folders::EngineFolder() + QLatin1Char('/') + QString::fromUtf8(BuildSettings::EngineFileName);
}

QString EnginePath()
{
    if constexpr (BuildSettings::EmbeddedEngine)
        return EmbeddedPath();
    else
        return QString::fromUtf8(BuildSettings::InstalledEnginePath);
}

EngineSource DefaultSource()
{
    return {EnginePath(), BuildSettings::EmbeddedEngine};
}

EngineSource OwnSource()
{
    const QString program = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QString build = QString::fromUtf8(BuildSettings::BuildFolder) + QLatin1Char('/');
    QStringList places{program + QString::fromUtf8(BuildSettings::OwnEngineFileName),
                       QDir::cleanPath(program + QString::fromUtf8(BuildSettings::OwnEngineFromProgram))};
    // Never for an installed program: a build folder's path may be anyone's to create elsewhere.
    if (program.startsWith(build))
        places << build + QString::fromUtf8(BuildSettings::OwnEngineFileName);
    for (const QString& path : places) {
        if (QFileInfo(path).isFile() && QFileInfo(path).isExecutable())
            return {path, false};
    }
    return {places.at(1), false}; // reported missing by the job
}

void EnsureWorkFolder()
{
    Folders::EnsureWorkFolder();
}

bool ExtractEngine(const QString& path)
{
    try {
        QFile source(QStringLiteral(":/EXEFILE/PLAY"));
        if (!source.open(QIODevice::ReadOnly)) {
            qCInfo(lcJob) << "no engine in the program's resources";
            return false;
        }
        // Written beside the target and renamed into place, so an interrupted write never
        // leaves a truncated engine for the job to run.
        QSaveFile target(path);
        const QByteArray bytes = source.readAll();
        if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() ||
            !target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ExeOwner) ||
            !target.commit()) {
            qCInfo(lcJob) << "engine not written to" << path << ":" << target.errorString();
            return false;
        }
        return true;
    } catch (...) {
        qCInfo(lcJob) << "engine not written to" << path << ": out of memory";
        return false;
    }
}

} // namespace Engine
