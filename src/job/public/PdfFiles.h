// The PDF files among paths a user offers: dropped on the list, or given to the program to open.
#pragma once

#include "Operation.h"

#include <QStringList>

namespace PdfFiles {

// True for a name ending in ".pdf" in any case, or a file whose content says it is a PDF.
bool IsPdf(const QString& path);

// Each path made absolute: a PDF file as it is, a folder as the PDF files in it and its subfolders
// (by their ".pdf" ending, in any case) in name order, less the names a job gives that `operation`
// does not take (for protect, every copy, backup and failure name; change and unprotect take the
// protected copies). A file named directly is taken whatever its name. Anything else is left out.
QStringList Collect(const QStringList& paths, Operation operation = Operation::Protect);

} // namespace PdfFiles
