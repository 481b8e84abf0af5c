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

namespace {

// A program of the package's own: beside the program, else where the package puts it, else (for a
// program inside the build folder) in the build folder.
QString HelperPath(const char* fileName, const char* fromProgram)
{
    const QString program = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QString build = QString::fromUtf8(BuildSettings::BuildFolder) + QLatin1Char('/');
    QStringList places{program + QString::fromUtf8(fileName),
                       QDir::cleanPath(program + QString::fromUtf8(fromProgram))};
    // Never for an installed program: a build folder's path may be anyone's to create elsewhere.
    if (program.startsWith(build))
        places << build + QString::fromUtf8(fileName);
    for (const QString& path : places) {
        if (QFileInfo(path).isFile() && QFileInfo(path).isExecutable())
            return path;
    }
    return places.at(1); // reported missing by the job
}

} // namespace

EngineSource OwnSource()
{
    return {HelperPath(BuildSettings::OwnEngineFileName, BuildSettings::OwnEngineFromProgram), false};
}

QString CheckerPath()
{
    return HelperPath(BuildSettings::CheckerFileName, BuildSettings::CheckerFromProgram);
}

QString KeptJavaEnginePath()
{
    return HelperPath(BuildSettings::KeptJavaEngineFileName, BuildSettings::KeptJavaEngineFromProgram);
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
