#include "Processes.h"

#include "BuildSettings.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// The program a process runs, as the kernel names it; empty when it cannot be read.
QString ProgramOf(const QString& pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

// The window and the command line run the same jobs, and each must see the other's.
bool IsFrontEnd(const QString& program)
{
    const QString name = QFileInfo(program).fileName();
    return name == QLatin1String(BuildSettings::WindowProgramName) ||
           name == QLatin1String(BuildSettings::CommandLineProgramName);
}
} // namespace

namespace Processes {

bool RunsThisProgram(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    // Another user's process cannot be looked into; it counts as live, the safe side.
    const QString holder = ProgramOf(QString::number(pid));
    return holder.isEmpty() || holder == ProgramOf(QStringLiteral("self")) || IsFrontEnd(holder);
}

int LowerThisThread(int steps)
{
    // Not QThread::setPriority: on Linux it leaves ordinary threads as they are. A thread's own
    // niceness is set through its thread number.
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    if (errno != 0)
        return errno;
    return ::setpriority(PRIO_PROCESS, id_t(::gettid()), std::min(current + steps, 19)) == 0 ? 0 : errno;
}

qint64 MachineMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
}

} // namespace Processes
