#include "JobOutcome.h"

#include <algorithm>

bool JobOutcome::CountsAsFailed(EntryOutcome outcome)
{
    switch (outcome) {
    case EntryOutcome::AlreadyEncrypted:
    case EntryOutcome::EngineRefused:
    case EntryOutcome::CheckFailed:
    case EntryOutcome::OutputTaken:
    case EntryOutcome::NoPermission:
    case EntryOutcome::ReadOnlyDisk:
    case EntryOutcome::NoRoom:
    case EntryOutcome::CannotWrite:
    case EntryOutcome::ChangedDuringRun:
    case EntryOutcome::EngineTimedOut:
    case EntryOutcome::EngineKilled:
    case EntryOutcome::AmbiguousName:
        return true;
    case EntryOutcome::Protected:
    case EntryOutcome::ProtectedOriginalKept:
    case EntryOutcome::Missing:
    case EntryOutcome::SameOutput:
    case EntryOutcome::EngineUnavailable:
    case EntryOutcome::AnotherJobRunning:
    case EntryOutcome::NotProcessed:
    case EntryOutcome::NoJobLock:
    case EntryOutcome::Interrupted:
        break;
    }
    return false;
}

bool JobOutcome::IsProtected(EntryOutcome outcome)
{
    return outcome == EntryOutcome::Protected || outcome == EntryOutcome::ProtectedOriginalKept;
}

int BatchOutcome::protectedFiles() const
{
    return int(std::count_if(entries.begin(), entries.end(),
                             [](const EntryReport& e) { return JobOutcome::IsProtected(e.outcome); }));
}

int BatchOutcome::failedFiles() const
{
    return int(std::count_if(entries.begin(), entries.end(),
                             [](const EntryReport& e) { return JobOutcome::CountsAsFailed(e.outcome); }));
}

int BatchOutcome::skippedFiles() const
{
    return int(entries.size()) - protectedFiles() - failedFiles();
}

bool BatchOutcome::any(EntryOutcome outcome) const
{
    return std::any_of(entries.begin(), entries.end(),
                       [outcome](const EntryReport& e) { return e.outcome == outcome; });
}
