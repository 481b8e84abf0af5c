/*
 * Sums up a job's entries for the messages and reports shown to the user. The figures are
 * recounted from the entries on each call, so no stored total can fall out of step with them.
 * Protected and failed are decided by JobOutcome's tests, and skipped is whatever those two leave
 * over.
 */
#include "JobReport.h"

#include <algorithm>

int JobReport::protectedFiles() const
{
    return int(std::count_if(entries.begin(), entries.end(),
                             [](const EntryReport& e) { return JobOutcome::IsProtected(e.outcome); }));
}

int JobReport::failedFiles() const
{
    return int(std::count_if(entries.begin(), entries.end(),
                             [](const EntryReport& e) { return JobOutcome::CountsAsFailed(e.outcome); }));
}

int JobReport::skippedFiles() const
{
    // Holds only while no outcome is both protected and failed. Entries that were not processed
    // fall in here too: 10 entries with 6 protected and 1 failed give 3.
    return int(entries.size()) - protectedFiles() - failedFiles();
}

int JobReport::originalsKeptForAReason() const
{
    return int(std::count_if(entries.begin(), entries.end(), [](const EntryReport& e) {
        // An entry counts once, however many of these notices it carries.
        return e.outcome == EntryOutcome::ProtectedOriginalKept ||
               std::any_of(e.notices.begin(), e.notices.end(), [](const EntryNotice& n) {
                   return n.kind == EntryNotice::Kind::OriginalKeptSigned ||
                          n.kind == EntryNotice::Kind::OriginalKeptPdfA ||
                          n.kind == EntryNotice::Kind::OriginalNotRemoved;
               });
    }));
}

int JobReport::originalsLeftInPlace() const
{
    return int(std::count_if(entries.begin(), entries.end(), [](const EntryReport& e) {
        return std::any_of(e.notices.begin(), e.notices.end(), [](const EntryNotice& n) {
            return n.kind == EntryNotice::Kind::OriginalLeftInPlace;
        });
    }));
}

int JobReport::count(EntryOutcome outcome) const
{
    return int(std::count_if(entries.begin(), entries.end(),
                             [outcome](const EntryReport& e) { return e.outcome == outcome; }));
}
