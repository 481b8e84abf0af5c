#include "PdfFiles.h"

#include "OutputNames.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMimeDatabase>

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

QList<Found> CollectFound(const QStringList& paths, Operation operation)
{
    QList<Found> files;
    for (const QString& path : paths) {
        const QFileInfo offered(path);
        if (offered.isDir()) {
            QStringList found;
            // Pipes, devices and links that lead nowhere by a PDF's name too: the job says why it
            // leaves each alone, rather than the list leaving them out unseen.
            QDirIterator it(offered.absoluteFilePath(), {QStringLiteral("*.pdf")}, QDir::Files | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                if (OutputNames::TakenFromFolder(it.fileName(), operation))
                    found << file;
            }
            found.sort();
            for (const QString& file : found)
                files.append({file, offered.absoluteFilePath()});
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
