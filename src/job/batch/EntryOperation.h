// What one operation does to an entry: what it asks the engine, how the copy is checked, and what
// the files it leaves are called. The file steps around it (BatchRun's transaction) are the same
// for every operation.
#pragma once

#include "CommandLine.h"
#include "InputCheck.h"
#include "JobReport.h"
#include "JobRequest.h"
#include "OutputCheck.h"

#include <optional>

class EntryOperation
{
public:
    // `settings` are the entry's own (its passwords where it has them); `entry` says where its
    // current password comes from, else the job's candidates serve.
    EntryOperation(const JobRequest& request, const JobEntry& entry);

    Operation operation() const { return m_operation; }
    const ProtectionSettings& settings() const { return m_settings; }

    // Where the copy goes (see JobRequest::CopyPathFor).
    const QString& CopyPath() const { return m_copyPath; }
    // True when the copy goes into an output folder: the original is then never renamed, moved or
    // removed, whatever becomes of its copy.
    bool LeavesOriginal() const { return m_leavesOriginal; }
    // The copy's sub-folder of the output folder; empty at its top, or beside the original.
    const QString& FolderInOutput() const { return m_folderInOutput; }
    QString BackupPath(const QString& inputPath) const;
    QString FailurePath(const QString& inputPath) const;

    // The passwords to try on the input, in turn.
    const QStringList& PasswordsToTry() const { return m_passwords; }
    // Nothing when the operation takes the input as the one parse found it; else the outcome the
    // entry ends with, its file untouched (or, for an input already protected, marked failed).
    std::optional<EntryOutcome> Refusal(const InputCheck::Findings& findings);
    // Which password opened the input, once Refusal let it through.
    const std::optional<OpenedWith>& openedWith() const { return m_openedWith; }
    // True when the new passwords are the same, which the engine refuses.
    bool PasswordsClash() const;

    EngineCommand Command(const QString& enginePath, const QString& input, const QString& output) const;
    // `ownEngine` when the own engine writes the copy.
    OutputCheck::Expectation Expectation(bool ownEngine) const;

private:
    Operation m_operation;
    ProtectionSettings m_settings;
    QString m_copyPath;
    bool m_leavesOriginal = false;
    QString m_folderInOutput;
    QStringList m_passwords;
    QList<int> m_passwordLines; // of the file they were read from, where they were
    int m_tableRow = 0;
    std::optional<OpenedWith> m_openedWith;
    QString m_opener; // the password that opened the input
};
