#include "JobLock.h"

#include "Engine.h"

JobLock::JobLock() : m_file(WorkFolder() + QStringLiteral("/job.lock"))
{
    EnsureWorkFolder();
    // The lock file is judged stale only when the process that holds it is gone, however long a
    // job takes.
    m_file.setStaleLockTime(0);
    if (!m_file.tryLock(0))
        m_heldElsewhere = m_file.error() == QLockFile::LockFailedError;
}

bool JobLock::AnotherJobIsRunning()
{
    return JobLock().heldElsewhere();
}
