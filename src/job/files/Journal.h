// The folders a running job works in, noted in the work folder until the job ends, so that what
// a killed job leaves there can be found at the next start.
#pragma once

#include <QSet>
#include <QString>

namespace Leftovers {

class Journal
{
public:
    Journal();
    ~Journal(); // the job ended: nothing to find
    Q_DISABLE_COPY_MOVE(Journal)

    // Notes `folder` before the job's first private file there.
    void Add(const QString& folder);

private:
    QString m_path;
    QSet<QString> m_noted;
};

// The same as RemoveThoseOfKilledJobs, for a caller that holds the job lock.
void RemoveWhileLocked();

} // namespace Leftovers
