// File-system steps a job takes on the user's files.
#pragma once

#include <QString>

// True when a regular file (not a folder) is at `path`; links are followed.
bool IsFile(const QString& path);

// Renames `from` to `to` only if nothing is at `to`, atomically. False when the target is
// taken or the rename cannot be done without risking a replace; `from` is then untouched.
bool RenameNoReplace(const QString& from, const QString& to);

// The same through a hard link and an unlink, for file systems that cannot rename without replacing.
bool RenameByLink(const QString& from, const QString& to);

// Gives `path` the permissions a new file of the user's gets (0666 less the umask), in place of
// the owner-only ones of a temporary file.
bool SetNewFilePermissions(const QString& path);

// Moves `from` onto `to` in one step, replacing any file at `to`.
bool ReplaceFile(const QString& from, const QString& to);
