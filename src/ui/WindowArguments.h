// What the window is started with: the task to choose, and the files and folders to list, as a
// file manager's menu passes them ("sealwright --task change -- a.pdf folder/").
#pragma once

#include "Operation.h"

#include <QStringList>

#include <optional>

namespace WindowArguments {

struct Parsed
{
    std::optional<Operation> operation; // none: the task last chosen
    QStringList paths;
    QString error; // an unknown task; the paths are still listed
};

// "--task protect|change|unprotect" (or "--task=..."); "--" ends the options, so a file named
// "--task" can still be listed. Every other word is a path.
Parsed Parse(const QStringList& arguments);

} // namespace WindowArguments
