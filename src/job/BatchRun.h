// One protection job: every listed file in turn, and what becomes of each original.
#pragma once

#include "BuildSettings.h"
#include "Engine.h"
#include "EngineProcess.h"
#include "ProtectionSettings.h"
#include "StartupArchive.h"

#include <QList>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

using FileList = QStringList;

inline const QString CompletionText = QStringLiteral("加密保护完成！");

// What became of one listed entry, and why.
enum class EntryOutcome
{
    Protected,         // a verified copy is in place; the original was backed up or deleted
    EngineRefused,     // the engine would not protect the file: it gets the failure name
    CheckFailed,       // the copy did not hold the pages as asked: the file gets the failure name
    OutputTaken,       // a file already has the copy's name; it is never replaced
    CannotWrite,       // the folder takes no new file (no write access, no room)
    ChangedDuringRun,  // the original was moved, replaced or saved over while the engine ran
    EngineTimedOut,    // the engine did not finish within its time limit; the file may be fine
    Missing,           // no file (or a folder) at the listed path
    SameOutput,        // an earlier entry's copy already has this copy's name
    EngineUnavailable, // the engine is not in place or could not be started
    AnotherJobRunning, // another program instance holds the job lock
    Interrupted,       // the run stopped on an unexpected error before or at this entry
};

struct EntryReport
{
    QString path;
    EntryOutcome outcome;
};

struct BatchOutcome
{
    QList<EntryReport> entries; // one per listed entry, in list order

    int protectedFiles() const;
    int failedFiles() const;
    int skippedFiles() const;
    bool any(EntryOutcome outcome) const;
};

namespace Batch {

// Only the outcomes that are the file's own doing rename it to the failure name; every other
// entry that was not protected stays under its own name.
bool MarksFailureName(EntryOutcome outcome);
bool CountsAsFailed(EntryOutcome outcome);

// The completion text; a second line gives the counts whenever not every file was protected.
QString CompletionTextFor(const BatchOutcome& outcome);

// Why an entry was not protected, in plain words for the user.
QString ReasonText(EntryOutcome outcome);

// One line per entry that was not protected, "path：reason", in list order; empty when every entry
// was protected. A line break in a name is shown as ⏎, so that each entry stays one line.
QString DetailTextFor(const BatchOutcome& outcome);

// A path as one line of text.
QString OneLine(const QString& path);

} // namespace Batch

// What a job runs with besides the settings and the list; tests and benchmarks change parts of it.
struct BatchOptions
{
    EngineSource engine = Engine::DefaultSource();
    EngineRunner runEngine = RunAndWait;
    // How long one engine run may take, before its whole process group is killed.
    std::chrono::milliseconds timeLimit = std::chrono::seconds(BuildSettings::EngineTimeLimitSeconds);
    std::chrono::milliseconds timeLimitPerMiB =
        std::chrono::seconds(BuildSettings::EngineTimeLimitSecondsPerMiB);
    // A Java engine starts quicker: less compiling, and its classes from an archive kept here.
    bool quickStart = true;
    QString cacheFolder = StartupArchive::CacheFolder();
};

// Protects every listed file in turn, then sets the completion message and calls `onFinished`
// exactly once, whatever happened on the way.
BatchOutcome RunBatch(const ProtectionSettings& settings, const FileList& fileList,
                      const std::function<void()>& onFinished, const BatchOptions& options = {});
