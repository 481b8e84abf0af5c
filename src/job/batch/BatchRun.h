// One protection job: every listed file in turn, and what becomes of each original.
#pragma once

#include "BuildSettings.h"
#include "Engine.h"
#include "EngineProcess.h"
#include "JobOutcome.h"
#include "ProtectionSettings.h"
#include "StartupArchive.h"

#include <chrono>
#include <functional>

// What a job runs with besides the settings and the list; tests and benchmarks change parts of it.
struct BatchOptions
{
    EngineSource engine = Engine::DefaultSource();
    // The engine for AES-256 (and for AES-128 where the build says so).
    EngineSource ownEngine = Engine::OwnSource();
    // Starts one engine process; a Java engine's options are put around it.
    EngineRunner runEngine = EngineProcess::RunAndWait;
    // How long one engine run may take, before its whole process group is killed.
    std::chrono::milliseconds timeLimit = std::chrono::seconds(BuildSettings::EngineTimeLimitSeconds);
    std::chrono::milliseconds timeLimitPerMiB =
        std::chrono::seconds(BuildSettings::EngineTimeLimitSecondsPerMiB);
    // A Java engine starts quicker: less compiling, and its classes from an archive kept here.
    bool quickStart = true;
    QString cacheFolder = StartupArchive::CacheFolder();
    // Asked before each entry: true ends the job there, and the entries left are not processed.
    std::function<bool()> stopRequested;
    // Told as each entry is begun.
    OnEntryStarting entryStarting;
    // Called with the listed path right before a protected file's original is moved; tests are
    // another program saving a new version at that moment.
    std::function<void(const QString& inputPath)> beforeOriginalMoves;
};

namespace Batch {

// Only the outcomes that are the file's own doing rename it to the failure name; every other
// entry that was not protected stays under its own name.
bool MarksFailureName(EntryOutcome outcome);

// Protects every listed file in turn and returns what became of each, in list order. As its last
// act it hands the same to `onFinished`; that call is made whatever happened on the way, and only
// an exception that `onFinished` throws itself leaves here.
BatchOutcome RunBatch(const ProtectionSettings& settings, const FileList& fileList,
                      const OnFinished& onFinished, const BatchOptions& options = {});

} // namespace Batch
