#include "JobLock.h"

#include "Folders.h"
#include "JobLog.h"
#include "Processes.h"

#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>

namespace {

QStringList LockPaths()
{
    return {Folders::WorkFolder() + QStringLiteral("/job.lock"),
            QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                QStringLiteral("/sealwright-job.lock")};
}

} // namespace

JobLock::JobLock()
{
    Folders::EnsureWorkFolder();
    // Taken in one order, and no further once one is held elsewhere: of two jobs started at the same
    // instant, the one that gets the first lock gets the second too, and the other touches no more.
    for (const QString& path : LockPaths()) {
        auto file = std::make_unique<QLockFile>(path);
        // The lock file is judged stale only when the process that holds it is gone, however long a
        // job takes.
        file->setStaleLockTime(0);
        if (file->tryLock(0)) {
            m_files.push_back(std::move(file));
        } else if (file->error() == QLockFile::LockFailedError) {
            m_heldElsewhere = true;
            break;
        } else {
            qCInfo(lcJob) << "job lock cannot be made:" << path << "error" << int(file->error());
        }
    }
    if (m_heldElsewhere)
        m_files.clear(); // released, so that the job that holds the other one is not hindered
}

JobLock::~JobLock() = default;

bool JobLock::AnotherJobIsRunning()
{
    for (const QString& path : LockPaths()) {
        qint64 pid = 0;
        QString host;
        QString application;
        if (!QLockFile(path).getLockInfo(&pid, &host, &application))
            continue; // no lock file, or not one of ours: the job itself will see
        // A holder on another machine sharing this home cannot be looked at; it counts as running.
        if (host != QSysInfo::machineHostName() || Processes::RunsThisProgram(pid))
            return true;
    }
    return false;
}
