// A class-data archive of the Java engine's own classes, which makes every engine start cheaper.
// It is made once for each engine and Java runtime, kept in the user's cache folder beside its
// checksum, and used only while the checksum matches: a damaged archive makes every engine run
// crash or run damaged class data.
#pragma once

#include "EngineProcess.h"

#include <QString>

#include <chrono>
#include <optional>

namespace StartupArchive {

// Where archives are kept: the user's cache folder.
QString CacheFolder();

// What an archive depends on, as a short hex key: the launcher, the Java runtime it runs with its
// version, the user's own Java options, and each jar the launcher names with its size and time.
// Another runtime or engine gives another key. Empty when the runtime cannot be found.
QString KeyFor(const QString& launcher);

// The archive to use for the engine `launcher`: the kept one when its checksum matches, else one made now by
// a single engine run on a throw-away document of the program's own. Archives of other keys, and a kept one
// that does not match its checksum, are removed. Nothing when none can be had soundly.
std::optional<QString> Prepare(const QString& launcher, const QString& cacheFolder,
                               const QString& workingFolder, const EngineRunner& runEngine,
                               std::chrono::milliseconds timeLimit);

// Removes an archive, with its checksum, after it made an engine run fail.
void Discard(const QString& archive);

} // namespace StartupArchive
