// What a job hands back: for each listed entry its outcome, the system's reason where there is one,
// and what else the user should know about it.
#pragma once

#include "JobOutcome.h"
#include "Operation.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Why a step failed, in the system's or the engine's own words.
struct EntryCause
{
    QString step;   // the step that failed, e.g. "sync the copy"; for the log and for scripts
    int error = 0;  // the errno of the call that failed, or 0
    QString detail; // the engine's first error line, or what made the entry refused; never a password

    bool isEmpty() const { return error == 0 && detail.isEmpty(); }
    friend bool operator==(const EntryCause&, const EntryCause&) = default;
};

// Something the user should know about an entry beside its outcome.
struct EntryNotice
{
    enum class Kind
    {
        OriginalLeftInPlace, // the original could not be moved to its backup name (taken: EEXIST)
        OriginalNotRemoved,  // backups off, but the original could not be removed: it stays as the backup
        OriginalKeptSigned,  // the original is signed: kept under the backup name whatever the backup choice
        OriginalKeptPdfA,    // the original is a PDF/A archive file: kept likewise
    };
    Kind kind;
    int error = 0; // the errno of the step, or 0
    friend bool operator==(const EntryNotice&, const EntryNotice&) = default;
};

// Which of the passwords given opened an encrypted input, and as whom: never the password itself.
struct OpenedWith
{
    int candidate = 0; // its place among the current passwords given, from 1; 0 when from a table
    int tableRow = 0;  // the table's row it came from, as the spreadsheet counts; 0 when not
    bool asOwner = false;
    int line = 0; // the line of the password file it came from; 0 when typed or from a table
    friend bool operator==(const OpenedWith&, const OpenedWith&) = default;
};

struct EntryReport
{
    QString path;
    EntryOutcome outcome = EntryOutcome::Interrupted;
    EntryCause cause = {};
    QList<EntryNotice> notices = {};
    Operation operation = Operation::Protect;
    std::optional<OpenedWith> openedWith = std::nullopt;
};

struct JobReport
{
    QList<EntryReport> entries;  // one per listed entry, in list order
    bool backupOriginals = true; // the job's choice: without backups, an original kept is news
    Operation operation = Operation::Protect;

    int protectedFiles() const; // the originals kept because they were damaged among them
    int failedFiles() const;
    int skippedFiles() const;
    int count(EntryOutcome outcome) const;
    bool any(EntryOutcome outcome) const { return count(outcome) > 0; }
    // Originals kept under the backup name for a reason of their own (damaged, signed, PDF/A),
    // whatever the backup choice.
    int originalsKeptForAReason() const;
    // Protected entries whose original could not be moved to the backup name: it is still under its
    // own name, unprotected, whatever the backup choice.
    int originalsLeftInPlace() const;
};

// Told once, on the job's thread, as the job's very last act, what became of every entry.
using OnFinished = std::function<void(const JobReport& report)>;
// Told on the job's thread as each entry is begun: its place from 0, the list's length, its path.
using OnEntryStarting = std::function<void(int index, int count, const QString& path)>;
