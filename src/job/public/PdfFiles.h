// The PDF files among paths a user offers: dropped on the list, or given to the program to open.
#pragma once

#include "JobRequest.h"
#include "Operation.h"

#include <QStringList>

#include <optional>

namespace PdfFiles {

// True for a name ending in ".pdf" in any case, or a file whose content says it is a PDF.
bool IsPdf(const QString& path);

// Each path made absolute: a PDF file as it is, a folder as the PDF files in it and its subfolders
// (by their ".pdf" ending, in any case) in name order, less the names a job gives that `operation`
// does not take (for protect, every copy, backup and failure name; change and unprotect take the
// protected copies). A file named directly is taken whatever its name. Anything else is left out.
QStringList Collect(const QStringList& paths, Operation operation = Operation::Protect);

// A file Collect took, and the folder offered that it was found in (empty for a file offered itself).
// A folder's file that the job must not take still comes, with why: a name that is not UTF-8
// (which cannot be reached by name), or a file named like a protected copy that has no password.
struct Found
{
    QString path;
    QString offeredFolder;
    std::optional<EntryOutcome> refusal = std::nullopt;
    QString detail = {};
};
QList<Found> CollectFound(const QStringList& paths, Operation operation = Operation::Protect);

// True when the file's first or last bytes hold an encryption dictionary, as every encrypted PDF's
// trailer names one; a quick look, no reading of the document.
bool LooksEncrypted(const QString& path);

// Sends `request`'s copies into `outputFolder`: each entry (the file `offeredFrom` says, in the
// same order) keeps its place below the folder it was found in; those a folder brought from inside
// the output folder itself are dropped, being copies of this program's, or soon to be.
void IntoOutputFolder(JobRequest& request, const QStringList& offeredFrom, const QString& outputFolder);

} // namespace PdfFiles
