// What one engine run is started with, worked out before any process exists: its arguments, the
// folders it reaches its files through, the answers to its prompts and its environment.
#pragma once

#include "CommandLine.h"
#include "PromptAnswers.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <vector>

namespace EngineLaunch {

// The engine gets its folders as descriptors 3, 4, ...; the runner's own work descriptors sit above.
inline constexpr int FirstFolderDescriptor = 3;
inline constexpr int MaxFolders = 60;
// How a path argument reaches the engine: "<this><descriptor>/<name>".
inline constexpr char FolderDescriptorPrefix[] = "/proc/self/fd/";

struct Plan
{
    std::vector<QByteArray> arguments; // as the engine gets them, the program first
    QStringList folders;               // folders[i] becomes descriptor FirstFolderDescriptor + i
    std::vector<PromptAnswers::Answer> answers;
};

// Each path names its file under a descriptor of its folder, so the engine never parses a folder
// name of the user's; each password becomes the word PROMPT and an answer. `openFolder` is asked
// once for each new folder, and says whether it could be opened; a path in a folder that could not
// is passed as it is, and the engine then reports the missing file itself.
Plan PlanArguments(const EngineCommand& command,
                   const std::function<bool(const QString& folder)>& openFolder);

// The engine's environment: `inherited` (NAME=value entries) less LC_ALL and the names `extra`
// sets, then LC_ALL=C.UTF-8, then `extra`. Without a UTF-8 character locale a Java engine can
// neither open files whose names are not ASCII nor read such passwords.
std::vector<QByteArray> Environment(const std::vector<QByteArray>& inherited, const QStringList& extra);

// The strings as a null-ended array of pointers into them, as exec and spawn take them.
std::vector<char*> Pointers(std::vector<QByteArray>& strings);

} // namespace EngineLaunch
