/*
 * Builds JVM option strings and joins them with the user's own into one environment entry.
 */
#include "JavaOptions.h"

#include "BuildSettings.h"

#include <algorithm>
#include <unistd.h>

namespace JavaOptions {

QString MaxHeap()
{
    const long long pages = ::sysconf(_SC_PHYS_PAGES);
    const long long pageSize = ::sysconf(_SC_PAGESIZE);
    long long mib = BuildSettings::EngineMaxHeapMiB;
    // sysconf gives -1 for an unknown value, and the configured limit then stands; otherwise 2 GiB
    // of memory caps it at 512.
    if (pages > 0 && pageSize > 0)
        mib = std::min(mib, pages * pageSize / 4 / (1 << 20));
    // 128 MiB of memory would give 32, so the floor makes it 64.
    return QStringLiteral("-Xmx%1m").arg(std::max(mib, 64LL));
}

QString QuickStart()
{
    return QStringLiteral("-XX:TieredStopAtLevel=1");
}

QString UseArchive(const QString& archive)
{
    return QStringLiteral("-XX:SharedArchiveFile=") + archive;
}

QString WriteArchiveAtExit(const QString& archive)
{
    return QStringLiteral("-XX:ArchiveClassesAtExit=") + archive;
}

QString ToolOptionsEntry(const QStringList& ours)
{
    QStringList options;
    const QString users = qEnvironmentVariable("JAVA_TOOL_OPTIONS").trimmed();
    // An unset or blank variable adds no stray space.
    if (!users.isEmpty())
        options << users;
    options << ours;
    return QStringLiteral("JAVA_TOOL_OPTIONS=") + options.join(QLatin1Char(' '));
}

} // namespace JavaOptions
