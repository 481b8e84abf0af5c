#include "JobLock.h"

#include "Engine.h"
#include "JobLog.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>

namespace {

QString LockPath()
{
    return Engine::WorkFolder() + QStringLiteral("/job.lock");
}

// The program a process runs, as the kernel names it; empty when it cannot be read.
QString ProgramOf(const QString& pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

} // namespace

JobLock::JobLock() : m_file(LockPath())
{
    Engine::EnsureWorkFolder();
    // The lock file is judged stale only when the process that holds it is gone, however long a
    // job takes.
    m_file.setStaleLockTime(0);
    if (m_file.tryLock(0))
        return;
    m_heldElsewhere = m_file.error() == QLockFile::LockFailedError;
    if (!m_heldElsewhere)
        qCInfo(lcJob) << "job lock cannot be made:" << LockPath() << "error" << int(m_file.error());
}

bool JobLock::AnotherJobIsRunning()
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!QLockFile(LockPath()).getLockInfo(&pid, &host, &application))
        return false; // no lock file, or not one of ours: the job itself will see
    // A holder on another machine sharing this home cannot be looked at; it counts as running.
    if (host != QSysInfo::machineHostName())
        return true;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false; // left by a job that was killed; the next job takes the lock over
    // A dead job's number may since have gone to another program; only this program holds it.
    const QString holder = ProgramOf(QString::number(pid));
    return holder.isEmpty() || holder == ProgramOf(QStringLiteral("self"));
}
