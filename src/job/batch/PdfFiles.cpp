#include "PdfFiles.h"

#include "OutputNames.h"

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
            files << found;
        } else if (IsPdf(path)) {
            files << offered.absoluteFilePath();
        }
    }
    return files;
}

} // namespace PdfFiles
