// Telling whether a process that left a mark (a lock, a private file) is a live job of this program.
#pragma once

#include <QtGlobal>

namespace Processes {

// True when `pid` runs this same program on this machine (this process included), or one of its
// front ends, the window or the command line. A number whose process is gone, or went to another
// program since, is no live job.
bool RunsThisProgram(qint64 pid);

} // namespace Processes
