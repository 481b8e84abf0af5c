#include "PdfFiles.h"

#include "FileOps.h"
#include "OutputNames.h"

#include <QCoreApplication>
#include <QFile>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>

namespace PdfFiles {

bool IsPdf(const QString& path)
{
    const QFileInfo file(path);
    if (file.suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0)
        return true;
    return file.isFile() && QMimeDatabase().mimeTypeForFile(file).inherits(QStringLiteral("application/pdf"));
}

QStringList Collect(const QStringList& paths, Operation operation)
{
    QStringList files;
    for (const Found& found : CollectFound(paths, operation))
        files << found.path;
    return files;
}

bool LooksEncrypted(const QString& path)
{
    // The trailer is at the end, and a linearized file's first one near the start.
    constexpr qint64 Window = 64 << 10;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // unknown: never said to have no password
    const QByteArray head = file.read(Window);
    if (head.contains("/Encrypt"))
        return true;
    if (file.size() <= Window)
        return false;
    return !file.seek(std::max(file.size() - Window, Window)) || file.read(Window).contains("/Encrypt");
}

namespace {

// Protect leaves the protected copies out; one that has no password was not made by a job, and
// the user is told it was not taken.
bool NamedLikeACopyWithoutPassword(const QString& fileName, const QString& path, Operation operation)
{
    if (operation != Operation::Protect)
        return false;
    for (const Operation maker : {Operation::Protect, Operation::Change}) {
        if (fileName.endsWith(Operations::CopySuffix(maker) + OutputNames::OutputExtension,
                              Qt::CaseInsensitive))
            return QFileInfo(path).isFile() && !LooksEncrypted(path);
    }
    return false;
}

} // namespace

QList<Found> CollectFound(const QStringList& paths, Operation operation)
{
    QList<Found> files;
    for (const QString& path : paths) {
        const QFileInfo offered(path);
        if (offered.isDir()) {
            const QString folder = offered.absoluteFilePath();
            QList<Found> found;
            // Pipes, devices and links that lead nowhere by a PDF's name too: the job says why it
            // leaves each alone, rather than the list leaving them out unseen.
            QDirIterator it(folder, {QStringLiteral("*.pdf")}, QDir::Files | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                if (OutputNames::TakenFromFolder(it.fileName(), operation))
                    found.append({file, folder});
                else if (NamedLikeACopyWithoutPassword(it.fileName(), file, operation))
                    found.append({file, folder, EntryOutcome::NamedLikeCopy});
            }
            // Qt's listing leaves out names that are not UTF-8; each still gets its line.
            for (const FileOps::NameNotUtf8& odd : FileOps::PdfsNamedNotUtf8(folder)) {
                const bool lookAlike = FileOps::ProblemWithName(odd.path) == FileOps::NameProblem::LookAlike;
                found.append(
                    {odd.path, folder, lookAlike ? EntryOutcome::AmbiguousName : EntryOutcome::NameNotUtf8,
                     odd.asGb18030.isEmpty() ? QString()
                                             : QCoreApplication::translate("PdfFiles", "按 GB18030 读作：%1")
                                                   .arg(odd.asGb18030)});
            }
            std::sort(found.begin(), found.end(),
                      [](const Found& a, const Found& b) { return a.path < b.path; });
            files += found;
        } else if (IsPdf(path)) {
            files.append({offered.absoluteFilePath(), {}});
        }
    }
    return files;
}

void IntoOutputFolder(JobRequest& request, const QStringList& offeredFrom, const QString& outputFolder)
{
    request.outputFolder = QFileInfo(outputFolder).absoluteFilePath();
    const QString inside = QFileInfo(outputFolder).canonicalFilePath() + QLatin1Char('/');
    QList<JobEntry> kept;
    for (qsizetype i = 0; i < request.entries.size(); ++i) {
        JobEntry entry = request.entries.at(i);
        const QString from = offeredFrom.value(i);
        if (!from.isEmpty()) {
            const QString folder = QFileInfo(entry.path).absolutePath();
            if ((QFileInfo(folder).canonicalFilePath() + QLatin1Char('/')).startsWith(inside))
                continue;
            entry.folderInOutput = QDir(from).relativeFilePath(folder);
            if (entry.folderInOutput == QLatin1String("."))
                entry.folderInOutput.clear();
        }
        kept << entry;
    }
    request.entries = kept;
}

} // namespace PdfFiles
