// One protection job at a time across program instances: they would otherwise run engines side by
// side, work on the same files, and remove each other's embedded engine.
#pragma once

#include <QLockFile>

class JobLock
{
public:
    // Makes sure of the work folder and takes the lock if it is free; never waits.
    JobLock();
    Q_DISABLE_COPY_MOVE(JobLock)

    // For refusing a run before it starts. Only reads the lock, so that an instance starting a job at
    // this moment is not refused for nothing; the job takes the lock itself and is the judge.
    static bool AnotherJobIsRunning();

    // True when another job holds the lock. When the lock cannot be made at all (the work folder
    // cannot be written) this is false too: no other instance can hold it either.
    bool heldElsewhere() const { return m_heldElsewhere; }

private:
    QLockFile m_file;
    bool m_heldElsewhere = false;
};
