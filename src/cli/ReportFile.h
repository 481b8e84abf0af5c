// The CSV report sealwright-cli writes: its path judged before the job runs, so that no file the
// run did not write is ever replaced, and the report put in place whole.
#pragma once

#include "JobReport.h"
#include "JobRequest.h"
#include "ProtectionSettings.h"

#include <QByteArray>
#include <QString>

namespace Cli {

// Why the report cannot go to `path`: a listed file, a name a job gives beside one, where the
// request puts its copy, anything already there (a watch's own earlier report apart, which
// `growsOwnReport` lets it go on with), or a folder that takes no new file. Empty when it can, and
// for "-" (standard output).
QString ReportPathProblem(const QString& path, const JobRequest& request, bool growsOwnReport = false);

// Writes `csv` to a hidden name beside `path` and gives it that name only while nothing has it:
// never over a file that appeared meanwhile. A job killed while writing leaves no report. False with
// `error` set when it could not be put there.
bool PlaceReport(const QString& path, const QByteArray& csv, QString& error);

// Adds one entry's line to the report at `path`, started with its header if it is new or empty:
// a watch's report grows as files are done.
bool AppendToReport(const QString& path, const EntryReport& entry, QString& error);

} // namespace Cli
