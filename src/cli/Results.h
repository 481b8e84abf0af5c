// What sealwright-cli prints about a finished job, and the status it ends with.
#pragma once

#include "Arguments.h"
#include "JobReport.h"

#include <QString>

namespace Cli {

// "protected", "failed" or "skipped", the path and the reason, separated by tabs, for scripts:
// a tab or a line break in a name is shown as a visible sign, so that each entry stays one line.
QString EntryLine(const EntryReport& entry);
// The same three fields as they are, each ended by a NUL (--null): a script gets every path back.
QByteArray EntryFields(const EntryReport& entry);

// 0 when every entry was protected; 3 when another job held the lock; 2 when nothing could run
// (no engine, no lock at all); else 1.
ExitStatus ExitStatusFor(const JobReport& report);

} // namespace Cli
