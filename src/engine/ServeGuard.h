// A served program that guards itself, as the job's guard does a run of its own: the process
// started stays the leader of its group and the subreaper of all it starts, and a child serves.
// When the server ends, or the job asks (SIGTERM), or the program that started it dies, every
// process below it ends too, those in a session of their own included. No Qt.
#pragma once

#include <functional>

namespace ServeGuard {

// Guards `serve`, run in a child, for the job whose process id is `parentText`, and ends the process
// with the server's exit status once all below it have ended, without the libraries' clean-up at
// exit (the server's too: `serve` flushes what it prints). Returns 2 only when the server could not
// be started or the job is already gone.
int Run(const char* parentText, const std::function<int()>& serve);

} // namespace ServeGuard
