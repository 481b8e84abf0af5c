#include "ProcessGroup.h"

#include "EngineMessages.h"
#include "JobLog.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <unistd.h>

extern char** environ;

namespace ProcessGroup {

bool Runs(pid_t group)
{
    QDir proc(QStringLiteral("/proc"));
    for (const QString& name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        (void)name.toInt(&number);
        if (!number)
            continue;
        QFile stat(proc.filePath(name) + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            continue; // gone meanwhile
        // "pid (name) state ppid pgrp ...": the name may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toLong() == group && fields[0] != "Z" && fields[0] != "X")
            return true;
    }
    return false;
}

void KillAndWait(pid_t group)
{
    // Usually nothing is left, which the kernel tells at once; only otherwise is the group looked at.
    if (::kill(-group, SIGKILL) != 0)
        return;
    constexpr int Tries = 2000; // 5 ms each: ten seconds
    for (int i = 0; i < Tries; ++i) {
        if (!Runs(group))
            return;
        ::usleep(5000);
    }
    qCWarning(lcEngine, "engine process group %d still runs after being killed", int(group));
}

void ReadErrors(Fd::Owned& pipe, QByteArray& kept)
{
    char buffer[4096];
    while (pipe.valid()) {
        const ssize_t got = ::read(pipe.get(), buffer, sizeof buffer);
        if (got > 0) {
            EngineMessages::KeepErrors(kept, QByteArrayView(buffer, got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0 || errno != EAGAIN)
            pipe.reset(); // the engine closed it, or it failed: nothing more to read
        return;
    }
}

std::vector<QByteArray> InheritedEnvironment()
{
    std::vector<QByteArray> entries;
    for (char** e = environ; e && *e; ++e)
        entries.emplace_back(*e);
    return entries;
}

} // namespace ProcessGroup
