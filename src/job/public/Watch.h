// A watched folder: every PDF that appears in it (sub-folders too) is protected into an output
// folder once it is whole, until the caller asks to stop. What was done is kept in a ledger in the
// work folder, so that a restart neither repeats nor misses a file.
#pragma once

#include "JobReport.h"
#include "JobRequest.h"

#include <QString>

#include <chrono>
#include <functional>

struct WatchRequest
{
    QString inputFolder;
    QString outputFolder;
    QString failedFolder;         // empty: a file that fails stays where it is
    bool removeOriginals = false; // an original goes once its copy has passed every check
    JobRequest job;               // the settings; its entries are the watch's own
    // A file is whole once it has not changed for this long and no program has it open for writing.
    std::chrono::milliseconds settle = std::chrono::seconds(3);
    // Where a program on another machine may write unseen (a share, a FUSE mount), at least this
    // long, unless `settleChosen`; a file that fails there as damaged is tried once more after it
    // settles again, and fails for good only when it has not changed meanwhile.
    std::chrono::milliseconds unseenWritersSettle = std::chrono::seconds(30);
    bool settleChosen = false;
    // The folder is looked at this often besides what the system reports (network folders report
    // nothing).
    std::chrono::milliseconds rescan = std::chrono::seconds(10);
};

struct WatchHooks
{
    // Asked between entries and between scans: true ends the watch once the entry in hand is done.
    std::function<bool()> stopRequested;
    // Told each file's outcome as soon as it is known, with where its copy went (empty: none).
    std::function<void(const EntryReport&, const QString& copy)> entryDone;
    // Something the user should know beside an outcome: a failure moved, a ledger not written.
    std::function<void(const QString&)> note;
};

namespace Watch {

// The ledger of watching `inputFolder` into `outputFolder`, in the work folder.
QString LedgerPath(const QString& inputFolder, const QString& outputFolder);

// Watches until `hooks.stopRequested` says so. False, with why, when the watch cannot start.
bool Run(const WatchRequest& request, const WatchHooks& hooks, QString& error);

} // namespace Watch
