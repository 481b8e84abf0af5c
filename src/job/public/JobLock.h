// One protection job at a time across program instances: they would otherwise run engines side by
// side, work on the same files, and remove each other's private files and embedded engine.
#pragma once

#include <QLockFile>

#include <memory>
#include <vector>

class JobLock
{
public:
    // Makes sure of the work folder and takes the lock if it is free; never waits. The lock is a
    // file in the work folder and one in the user's runtime folder, so that a work folder that
    // cannot be written never lets two jobs run as if each were alone.
    JobLock();
    ~JobLock();
    Q_DISABLE_COPY_MOVE(JobLock)

    // For refusing a run before it starts. Only reads the locks, so that an instance starting a job at
    // this moment is not refused for nothing; the job takes the lock itself and is the judge.
    static bool AnotherJobIsRunning();

    // True when another job holds one of the lock files.
    bool heldElsewhere() const { return m_heldElsewhere; }
    // True when this job holds the lock: at least one lock file, and no other job holds either.
    bool held() const { return !m_heldElsewhere && !m_files.empty(); }

private:
    std::vector<std::unique_ptr<QLockFile>> m_files;
    bool m_heldElsewhere = false;
};
