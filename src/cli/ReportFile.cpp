/*
 * Decides whether a CSV report may go to a path, and writes it there whole or one row at a time.
 * ReportPathProblem changes nothing on disk and returns the reason for a refusal, or an empty
 * text. It has to come before the writing: PlaceReport by itself refuses only a name already
 * taken, and AppendToReport adds to whatever file it finds.
 */
#include "ReportFile.h"

#include "JobTexts.h"
#include "Operation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace Cli {

namespace {

// The same path however it was written: "./a.pdf", "dir/../a.pdf" and a linked folder.
QString Key(const QString& path)
{
    const QFileInfo file(path);
    // Only the folder is resolved, so the file need not exist yet, and a link in the last place
    // keeps its own name. canonicalFilePath is empty for a missing folder; the absolute path then
    // stands in.
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((folder.isEmpty() ? file.absolutePath() : folder) + QLatin1Char('/') +
                           file.fileName());
}

// True when `path` holds a report this program wrote: nothing else may be written over.
bool HoldsOwnReport(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray line = file.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return JobTexts::IsReportHeader(line);
}

QString Refusal(const QString& path, const QString& why)
{
    return QCoreApplication::translate("Cli", "报告不能写到 %1：%2").arg(path, why);
}

} // namespace

QString ReportPathProblem(const QString& path, const JobRequest& request, bool growsOwnReport)
{
    if (path.isEmpty() || path == QLatin1String("-"))
        return {};
    const QString key = Key(path);
    for (const JobEntry& entry : request.entries) {
        const QString& file = entry.path;
        if (Key(file) == key)
            return Refusal(path, QCoreApplication::translate("Cli", "这是要处理的文件"));
        // A name the job would create counts as taken before anything has it; otherwise the report
        // and a copy could claim the same path.
        const QStringList given = Operations::NamesBeside(file) << request.CopyPathFor(entry);
        for (const QString& name : given) {
            if (Key(name) == key)
                return Refusal(path,
                               QCoreApplication::translate("Cli", "这是本程序给要处理的文件所起的名称"));
        }
    }
    const QFileInfo target(path);
    // exists() follows links and is false for one that leads nowhere, so isSymLink() is asked as
    // well.
    if (target.exists() || target.isSymLink()) {
        if (!growsOwnReport)
            return Refusal(path, QCoreApplication::translate(
                                     "Cli", "那里已有同名的文件或文件夹，不会覆盖它：报告只写到新文件"));
        if (!target.isFile() || target.isSymLink() || !HoldsOwnReport(path))
            return Refusal(
                path, QCoreApplication::translate("Cli", "那里已有一个不是本程序所写报告的文件，不会覆盖它"));
    }
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir())
        return Refusal(path, QCoreApplication::translate("Cli", "文件夹不存在"));
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return Refusal(path, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

bool PlaceReport(const QString& path, const QByteArray& csv, QString& error)
{
    const QFileInfo target(path);
    // Made in the target's own folder because a hard link cannot cross file systems.
    QTemporaryFile hidden(target.absolutePath() + QStringLiteral("/.sealwright-report-XXXXXX"));
    // As any file the user makes would be, not as private as a temporary file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 the mode becomes 0644. fsync comes before the link below, so the final
    // name is not given to data still unwritten.
    if (!hidden.open() || ::fchmod(hidden.handle(), 0666 & ~mask) != 0 || hidden.write(csv) != csv.size() ||
        !hidden.flush() || ::fsync(hidden.handle()) != 0) {
        error = hidden.errorString();
        return false;
    }
    const QByteArray from = QFile::encodeName(hidden.fileName());
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    // A link takes the name only while nothing has it; the hidden name goes with `hidden`.
    if (::link(from.constData(), to.constData()) != 0) {
        error = errno == EEXIST ? QCoreApplication::translate("Cli", "那里刚出现了另一个文件，不会覆盖它")
                                : QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

bool AppendToReport(const QString& path, const EntryReport& entry, QString& error)
{
    // The CSV is built for this entry alone and split after its first CR LF: if that stands at
    // byte 40, the row begins at 42, and a file with content gets only mid(42).
    const QByteArray whole = JobTexts::Csv(JobReport{{entry}});
    const qsizetype rows = whole.indexOf("\r\n") + 2; // the header line, with the byte order mark
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        error = file.errorString();
        return false;
    }
    const QByteArray text = file.size() == 0 ? whole : whole.mid(rows);
    if (file.write(text) != text.size() || !file.flush()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace Cli
