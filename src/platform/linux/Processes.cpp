#include "Processes.h"

#include "BuildSettings.h"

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

} // namespace Processes
