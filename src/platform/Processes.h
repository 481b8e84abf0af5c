// Telling whether a process that left a mark (a lock, a private file) is a live job of this program.
#pragma once

#include <QtGlobal>

namespace Processes {

// True when `pid` runs this same program on this machine (this process included), or one of its
// front ends, the window or the command line. A number whose process is gone, or went to another
// program since, is no live job.
bool RunsThisProgram(qint64 pid);

// Makes the calling thread, and every process it starts from now on, give way to the others by
// `steps` of the system's niceness; 0, or the errno of why it stays as it is.
int LowerThisThread(int steps);

// The machine's memory in bytes; 0 when it cannot be told.
qint64 MachineMemory();

} // namespace Processes
