#include "Processes.h"

#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {
// The program a process runs, as the kernel names it; empty when it cannot be read.
QString ProgramOf(const QString& pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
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
    return holder.isEmpty() || holder == ProgramOf(QStringLiteral("self"));
}

} // namespace Processes
