// What a job hands back: one result for each listed entry. The windows derive every text from it.
#pragma once

#include <QList>
#include <QString>

#include <functional>

// What became of one listed entry, and why.
enum class EntryOutcome
{
    Protected,             // a verified copy is in place; the original was backed up or deleted
    ProtectedOriginalKept, // a verified copy is in place, but the original had to be repaired to be
                           // read: it is kept under the backup name, whatever the backup choice
    AlreadyEncrypted,      // the file has a password already: it gets the failure name
    EngineRefused,         // the engine would not protect the file: it gets the failure name
    CheckFailed,           // the copy did not hold the pages as asked: the file gets the failure name
    OutputTaken,           // a file already has the copy's name; it is never replaced
    NoPermission,          // this user may not create files in the folder
    ReadOnlyDisk,          // the folder is on a file system mounted read-only
    NoRoom,                // the disk, or this user's quota, is full
    CannotWrite,           // the folder took no new file for another reason
    ChangedDuringRun,      // the original was moved, replaced or saved over while the engine ran
    EngineTimedOut,        // the engine did not finish within its time limit; the file may be fine
    EngineKilled,          // the engine was ended by a signal (out of memory, killed); no fault of the file's
    AmbiguousName,         // the name is not valid UTF-8 and another file in its folder reads the same
    Missing,               // no file (or a folder) at the listed path
    SameOutput,            // an earlier entry's copy already has this copy's name
    EngineUnavailable,     // the engine is not in place or could not be started
    AnotherJobRunning,     // another program instance holds the job lock
    NotProcessed,          // the user stopped the job before this entry; it keeps its name
    NoJobLock,             // no lock could be made anywhere, so another job might run unseen
    Interrupted,           // the run stopped on an unexpected error before or at this entry
};

struct EntryReport
{
    QString path;
    EntryOutcome outcome;
};

struct BatchOutcome
{
    QList<EntryReport> entries; // one per listed entry, in list order

    int protectedFiles() const; // the originals kept because they were damaged among them
    int failedFiles() const;
    int skippedFiles() const;
    bool any(EntryOutcome outcome) const;
};

namespace JobOutcome {

// Failed: the job tried the file and could not protect it. Every other entry not protected was
// skipped: nothing was tried on it.
bool CountsAsFailed(EntryOutcome outcome);
// A verified protected copy is in place.
bool IsProtected(EntryOutcome outcome);

} // namespace JobOutcome

// Told once, on the job's thread, as the job's very last act, what became of every entry.
using OnFinished = std::function<void(const BatchOutcome& outcome)>;
// Told on the job's thread as each entry is begun: its place from 0, the list's length, its path.
using OnEntryStarting = std::function<void(int index, int count, const QString& path)>;
