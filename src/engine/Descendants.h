// Ending every process a guard has below it, whatever session it made itself. No Qt, and only
// system calls: it runs in signal handlers, in the job's engine guard and in the served engine's.
#pragma once

namespace Descendants {

// Kills every process below the calling one and reaps it: a process that is the subreaper of its
// descendants (PR_SET_CHILD_SUBREAPER) gets back each one whose parent dies, and the next round
// takes it. Returns when none is left, or at once on a kernel without lists of children.
void EndAll();

} // namespace Descendants
