// What can become of one listed entry, and the one table that says what each outcome means: how it
// counts, whether the file gets the failure name, and its words for the user. Every count, filter,
// text and file name reads it.
#pragma once

#include "Operation.h"

#include <QString>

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
    ChangedDuringRun,      // the original was moved, replaced or saved over while the job worked on it
    EngineTimedOut,        // the engine did not finish within its time limit; the file may be fine
    EngineKilled,          // the engine was ended by a signal (out of memory, killed); no fault of the file's
    AmbiguousName,         // the name is not valid UTF-8 and another file in its folder reads the same
    NameNotUtf8,           // the name is not valid UTF-8, so the file cannot be reached by its name
    Missing,               // no file (or a folder) at the listed path
    SameOutput,            // an earlier entry's copy already has this copy's name
    NoPasswordRow,         // the password table has no row for the file
    SeveralPasswordRows,   // two or more rows of the password table name the file
    PasswordRowShared,     // the file's row in the password table names other listed files too
    PasswordRowRefused,    // the file's row holds passwords (or a rounded number) that cannot be used
    Signed,                // the file is digitally signed; protecting it would break the signature
    SameFileDone,          // an earlier entry of the list is the same file, and it was handled there
    ProtectedEarlier,      // the file is gone, and its copy stands beside its name
    EngineUnavailable,     // the engine is not in place or could not be started
    AnotherJobRunning,     // another program instance holds the job lock
    NotProcessed,          // the user stopped the job before this entry; it keeps its name
    NoJobLock,             // no lock could be made anywhere, so another job might run unseen
    EngineFailed,          // the engine itself failed (out of memory, its own error); no fault of the file's
    NotEncrypted,          // change, unprotect: the file has no password; nothing to do
    NoPasswordOpens,       // change, unprotect: none of the passwords given opens the file
    OpensOnlyAsUser,       // change, unprotect: a password given is only the file's user password
    UnsupportedSecurity,   // encrypted for certificates, or by a method the engine cannot open
    NotRegularFile,        // a device, a named pipe or a socket, not a document
    LinkLoops,             // a link that leads back to itself
    Unreadable,            // this user may not read the file
    NotPdf,                // a file named on its own that is no PDF document
    CheckStopped, // reading the file (or its copy) went past its time or memory limit; nothing changed
    ProtectedInputRepaired, // into an output folder: a verified copy, of an input the reader had to repair
    DiskUnreadable, // the disk answered with an error (EIO, a share gone): nothing is known of the file
    NoSafeRename,   // the disk can give a copy its name only by replacing what may be there
    NameNotAllowed, // the disk's names cannot hold the copy's (fusefat: no Chinese, no full-width)
    NamedLikeCopy,  // in a folder, named like a protected copy but without a password: not taken
    NameTooLong,    // the copy's name would be longer than the disk allows
    Interrupted,    // the run stopped on an unexpected error before or at this entry
};

// How an outcome counts. Failed: the job tried the file and could not protect it. Skipped: nothing
// was tried on it.
enum class OutcomeKind
{
    Protected,
    Failed,
    Skipped,
};

namespace JobOutcome {

// Every outcome, in the order of the enumeration.
inline constexpr int Count = int(EntryOutcome::Interrupted) + 1;

OutcomeKind KindOf(EntryOutcome outcome);
// A verified protected copy is in place.
bool IsProtected(EntryOutcome outcome);
bool CountsAsFailed(EntryOutcome outcome);
// Only the outcomes that are the file's own doing rename it to the failure name; every other entry
// that was not protected stays under its own name.
bool MarksFailureName(EntryOutcome outcome);
// Listed in the end message's details: not protected, or protected with something the user must check.
bool NeedsAttention(EntryOutcome outcome);

// The result column's word, in the program's language: the operation's done word ("已加密"),
// "失败" or "跳过".
QString ResultWord(EntryOutcome outcome, Operation operation = Operation::Protect);
// The same for scripts, never translated: "protected" (or the operation's), "failed" or "skipped".
QString Keyword(EntryOutcome outcome, Operation operation = Operation::Protect);
// Why an entry ended so, in plain words for the user; a done entry says what was done to it.
QString ReasonText(EntryOutcome outcome, Operation operation = Operation::Protect);
// What the end message says first when any entry ended so ("加密已停止。"), and which of several
// such outcomes says it: the lowest rank. Empty, and rank 0, for the outcomes that say nothing there.
QString Headline(EntryOutcome outcome);
int HeadlineRank(EntryOutcome outcome);

} // namespace JobOutcome
