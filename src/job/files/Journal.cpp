#include "Journal.h"

#include "FileOps.h"
#include "Folders.h"
#include "JobLock.h"
#include "JobLog.h"
#include "Leftovers.h"
#include "Processes.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

namespace {

QString JournalFolder()
{
    return Folders::WorkFolder();
}

} // namespace

namespace Leftovers {

Journal::Journal() : m_path(JournalFolder() + QStringLiteral("/job-%1.folders").arg(::getpid())) {}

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

void RemoveWhileLocked()
{
    static const QRegularExpression Name(QStringLiteral(R"(^job-([0-9]{1,10})\.folders$)"));
    const QDir folder(JournalFolder());
    for (const QString& name : folder.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = Name.match(name);
        if (!match.hasMatch())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        if (pid != ::getpid() && Processes::RunsThisProgram(pid))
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

void RemoveThoseOfKilledJobs()
{
    const JobLock lock;
    if (lock.held())
        RemoveWhileLocked();
}

} // namespace Leftovers
