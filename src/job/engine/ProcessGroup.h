// What every way of running the engine does about the processes it leaves and the errors it prints.
#pragma once

#include "Fd.h"

#include <QByteArray>

#include <sys/types.h>
#include <vector>

namespace ProcessGroup {

// True while a process of the group is still running: killed members linger until the kernel has
// taken them down, and zombies no one reaps do not count.
bool Runs(pid_t group);

// Kills what is left of the group and returns once it is wholly gone (or ten seconds have passed,
// which is logged), so that two engines never run side by side.
void KillAndWait(pid_t group);

// Keeps the first bytes the engine wrote to its standard error (up to EngineMessages::KeptBytes),
// and reads the rest away so that the engine never blocks on a full pipe. The pipe is non-blocking;
// it is closed once the engine closed it or it failed.
void ReadErrors(Fd::Owned& pipe, QByteArray& kept);

// The program's environment, as bytes: an entry that is not valid UTF-8 reaches the engine exactly as
// the program got it.
std::vector<QByteArray> InheritedEnvironment();

} // namespace ProcessGroup
