// What a job is asked to do: the job-wide choices and the files, each with its own passwords
// where it has them. Every front end (the window, the command line) fills one of these.
#pragma once

#include "JobOutcome.h"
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
};

struct JobRequest
{
    // The job's passwords, rights, encryption method and backup choice.
    ProtectionSettings settings;
    QList<JobEntry> entries; // in the order they were listed; duplicates allowed

    // The settings and list the window has always handed a job: every entry with the job's passwords.
    static JobRequest From(const ProtectionSettings& settings, const FileList& fileList);

    // What `entry` is protected with: the job's choices, with the entry's own passwords where it has them.
    ProtectionSettings SettingsFor(const JobEntry& entry) const;
};
