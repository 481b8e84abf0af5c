// The folders a job keeps its own files in, in the user's data folder.
#pragma once

#include <QString>

namespace Folders {

// The per-user work folder: locks, journals and the engine's working folders; never removed.
QString WorkFolder();
// The parent of the work folder; an embedded engine is written here.
QString EngineFolder();
// Where earlier versions of the program kept the work folder, and its parent.
QString FormerWorkFolder();
QString FormerEngineFolder();

// Creates the work folder with its parents. A failure is only logged: a missing folder shows up
// later as an engine that cannot be written, or as a lock kept in the runtime folder instead.
void EnsureWorkFolder();

} // namespace Folders
