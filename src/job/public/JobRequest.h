// What a job is asked to do: the job-wide choices and the files, each with its own passwords
// where it has them. Every front end (the window, the command line) fills one of these.
#pragma once

#include "JobOutcome.h"
#include "Operation.h"
#include "ProtectionSettings.h"

#include <QList>
#include <QString>

#include <optional>

struct JobEntry
{
    QString path;
    std::optional<QString> ownerPassword = std::nullopt; // none: the job's
    std::optional<QString> userPassword = std::nullopt;  // none: the job's
    // Decided before the job: the entry is reported so, with the detail, and its file is not touched.
    std::optional<EntryOutcome> refusal = std::nullopt;
    QString refusalDetail = {}; // never a password
    // Change and unprotect: the file's own password, from a table's row; none: the job's candidates.
    std::optional<QString> currentPassword = std::nullopt;
    int currentPasswordRow = 0;
    // With an output folder: the sub-folder of it the copy goes to, the path of the file's folder
    // below the folder it was listed from; empty for a file listed on its own.
    QString folderInOutput = {};
    // With an output folder: the copy's own file name there; empty: the original's.
    QString copyName = {};
};

struct JobRequest
{
    // What is done to each file.
    Operation operation = Operation::Protect;
    // The job's passwords, rights, encryption method and backup choice; for change, the new ones.
    ProtectionSettings settings;
    // Change and unprotect: the passwords tried on each file, in turn, until one opens it as owner.
    QStringList currentPasswords;
    // The line of its file each of them was read from, as an editor counts; empty where typed.
    QList<int> currentPasswordLines;
    QList<JobEntry> entries; // in the order they were listed; duplicates allowed
    // Empty: each copy goes beside its original, which is then backed up or removed. Else every
    // copy goes into this folder (under the entry's sub-folder) by the original's own name, and no
    // original is ever renamed, moved or removed.
    QString outputFolder;

    // The settings and list the window has always handed a job: every entry with the job's passwords.
    static JobRequest From(const ProtectionSettings& settings, const FileList& fileList);

    // What `entry` is protected with: the job's choices, with the entry's own passwords where it has them.
    ProtectionSettings SettingsFor(const JobEntry& entry) const;

    // Where `entry`'s copy goes: beside it under the operation's name, or into the output folder.
    QString CopyPathFor(const JobEntry& entry) const;
};
