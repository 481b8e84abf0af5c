#include "Journal.h"

#include "FileOps.h"
#include "Folders.h"
#include "JobLock.h"
#include "JobLog.h"
#include "Leftovers.h"
#include "Processes.h"

#include "BuildSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>

namespace {

// Where journals are kept: the work folder, else the runtime folder where the job lock also goes,
// so that a work folder that cannot be written still leaves a killed job's leftovers known.
struct JournalPlace
{
    QString folder;
    QString prefix;
};

QList<JournalPlace> JournalPlaces()
{
    return {{Folders::WorkFolder(), QStringLiteral("job-")},
            {QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
             QStringLiteral("sealwright-job-")}};
}

QString JournalPath()
{
    const QList<JournalPlace> places = JournalPlaces();
    for (const JournalPlace& place : places) {
        const QFileInfo folder(place.folder);
        if (folder.isDir() && folder.isWritable())
            return place.folder + QLatin1Char('/') + place.prefix +
                   QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".folders");
    }
    const JournalPlace& first = places.first();
    return first.folder + QLatin1Char('/') + first.prefix +
           QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".folders");
}

} // namespace

namespace Leftovers {

Journal::Journal() : m_path(JournalPath()) {}

Journal::~Journal()
{
    if (!m_noted.isEmpty() && !QFile::remove(m_path))
        qCInfo(lcJob) << "job journal stays until the next start:" << m_path;
}

void Journal::Add(const QString& folder)
{
    if (m_noted.contains(folder))
        return;
    m_noted.insert(folder);
    QFile file(m_path);
    // One folder a line, its bytes percent-encoded, so that any name stays one line.
    if (!file.open(QIODevice::Append) ||
        file.write(QFile::encodeName(folder).toPercentEncoding() + '\n') < 0 || !file.flush())
        qCInfo(lcJob) << "folder not noted; its leftovers wait for the next job there:" << folder;
}

namespace {

// What killed jobs noted in `workFolder` under names starting with `prefix`: their leftovers go,
// then their notes.
void RemoveNotedLeftovers(const QString& workFolder, const QString& prefix = QStringLiteral("job-"))
{
    const QRegularExpression Name(QLatin1Char('^') + QRegularExpression::escape(prefix) +
                                  QStringLiteral(R"(([0-9]{1,10})\.folders$)"));
    const QDir folder(workFolder);
    for (const QString& name : folder.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = Name.match(name);
        if (!match.hasMatch())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        if (pid != QCoreApplication::applicationPid() && Processes::RunsThisProgram(pid))
            continue; // its job still runs
        QFile journal(folder.filePath(name));
        if (!journal.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : journal.readAll().split('\n')) {
            if (!line.isEmpty())
                FileOps::RemoveLeftovers(QFile::decodeName(QByteArray::fromPercentEncoding(line)));
        }
        journal.close();
        if (!journal.remove())
            qCInfo(lcJob) << "job journal not removed:" << journal.fileName();
    }
}

// The work folder of earlier versions goes once no live job of theirs holds its lock: first what
// their killed jobs left beside the user's files, then the program's own files there, by name.
void RemoveFormerWorkFolder()
{
    const QString former = Folders::FormerWorkFolder();
    if (!QFileInfo(former).isDir())
        return;
    qint64 holder = 0;
    QString host;
    QString application;
    const QString lockPath = former + QStringLiteral("/job.lock");
    if (QLockFile(lockPath).getLockInfo(&holder, &host, &application) &&
        (host != QSysInfo::machineHostName() || Processes::RunsThisProgram(holder)))
        return; // a job of an earlier version still runs; the next start looks again
    RemoveNotedLeftovers(former);
    static const QRegularExpression EngineFolderName(QStringLiteral("^engine-[A-Za-z0-9]{6}$"));
    QDir work(former);
    for (const QString& name : work.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString path = work.filePath(name);
        if (EngineFolderName.match(name).hasMatch())
            (void)QDir(path).removeRecursively();
        else if (name == QLatin1String("job.lock") || name.startsWith(QLatin1String("job-")))
            (void)QFile::remove(path);
    }
    // Only emptied folders go; anything else someone put there stays.
    if (!work.rmdir(former))
        qCInfo(lcJob) << "former work folder stays; it holds more than the program's own files:" << former;
    const QString engine =
        Folders::FormerEngineFolder() + QLatin1Char('/') + QString::fromUtf8(BuildSettings::EngineFileName);
    (void)QFile::remove(engine);
    (void)QDir().rmdir(Folders::FormerEngineFolder());
}

} // namespace

void RemoveWhileLocked()
{
    for (const JournalPlace& place : JournalPlaces())
        RemoveNotedLeftovers(place.folder, place.prefix);
    RemoveFormerWorkFolder();
}

void RemoveThoseOfKilledJobs()
{
    const JobLock lock;
    if (lock.held())
        RemoveWhileLocked();
}

} // namespace Leftovers
