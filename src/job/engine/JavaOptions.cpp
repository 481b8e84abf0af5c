#include "JavaOptions.h"

#include "BuildSettings.h"
#include "Processes.h"

#include <algorithm>

namespace {

// Enough for big files, and far below the machine's memory, so that an engine lost in a damaged
// file runs out and fails instead of taking the machine with it.
QString MaxHeap()
{
    long long mib = BuildSettings::EngineMaxHeapMiB;
    if (const qint64 memory = Processes::MachineMemory(); memory > 0)
        mib = std::min<long long>(mib, memory / 4 / (1 << 20));
    return QStringLiteral("-Xmx%1m").arg(std::max(mib, 64LL));
}

// A third less start-up time, and no loss on large files.
QString QuickStart()
{
    return QStringLiteral("-XX:TieredStopAtLevel=1");
}

} // namespace

namespace JavaOptions {

QString UseArchive(const QString& archive)
{
    return QStringLiteral("-XX:SharedArchiveFile=") + archive;
}

QString WriteArchiveAtExit(const QString& archive)
{
    return QStringLiteral("-XX:ArchiveClassesAtExit=") + archive;
}

QString ToolOptionsEntry(bool quickStart, const QStringList& extra)
{
    QStringList options;
    const QString users = qEnvironmentVariable("JAVA_TOOL_OPTIONS").trimmed();
    if (!users.isEmpty())
        options << users;
    options << MaxHeap();
    if (quickStart)
        options << QuickStart();
    options << extra;
    return QStringLiteral("JAVA_TOOL_OPTIONS=") + options.join(QLatin1Char(' '));
}

} // namespace JavaOptions
