#include "EntryOperation.h"

#include "OutputNames.h"
#include "PasswordRules.h"

EntryOperation::EntryOperation(const JobRequest& request, const JobEntry& entry)
    : m_operation(request.operation), m_settings(request.SettingsFor(entry)),
      m_copyPath(request.CopyPathFor(entry)), m_leavesOriginal(!request.outputFolder.isEmpty()),
      m_folderInOutput(m_leavesOriginal ? entry.folderInOutput : QString())
{
    if (entry.currentPassword) {
        m_passwords = {*entry.currentPassword};
        m_tableRow = entry.currentPasswordRow;
    } else {
        m_passwords = request.currentPasswords;
        m_passwordLines = request.currentPasswordLines;
    }
}

QString EntryOperation::BackupPath(const QString& inputPath) const
{
    return inputPath + Operations::BackupSuffix(m_operation);
}

QString EntryOperation::FailurePath(const QString& inputPath) const
{
    return inputPath + Operations::FailureSuffix(m_operation);
}

std::optional<EntryOutcome> EntryOperation::Refusal(const InputCheck::Findings& findings)
{
    if (!Operations::OpensWithPassword(m_operation))
        return findings.encrypted ? std::optional(EntryOutcome::AlreadyEncrypted) : std::nullopt;
    if (!findings.encrypted)
        return EntryOutcome::NotEncrypted;
    if (findings.unsupportedSecurity)
        return EntryOutcome::UnsupportedSecurity;
    if (findings.openedBy < 0)
        return EntryOutcome::NoPasswordOpens;
    m_openedWith = OpenedWith{m_tableRow > 0 ? 0 : findings.openedBy + 1, m_tableRow, findings.openedAsOwner,
                              m_tableRow > 0 ? 0 : int(m_passwordLines.value(findings.openedBy))};
    if (!findings.openedAsOwner)
        return EntryOutcome::OpensOnlyAsUser;
    m_opener = m_passwords.at(findings.openedBy);
    return std::nullopt;
}

bool EntryOperation::PasswordsClash() const
{
    return Operations::SetsPasswords(m_operation) && PasswordRules::OwnerSameAsUser(m_settings);
}

EngineCommand EntryOperation::Command(const QString& enginePath, const QString& input,
                                      const QString& output) const
{
    return CommandLine::BuildEngineCommand(enginePath, input, output, m_settings, m_operation, m_opener);
}

OutputCheck::Expectation EntryOperation::Expectation(bool ownEngine) const
{
    OutputCheck::Expectation expected = OutputCheck::ExpectationFor(m_settings, ownEngine);
    expected.inputPassword = m_opener;
    if (m_operation == Operation::Unprotect)
        expected.encrypted = false;
    if (m_operation == Operation::Change)
        expected.formerPasswords = {m_opener};
    return expected;
}
