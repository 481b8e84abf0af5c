// The batch run's own seams: which engines a job runs and how, for tests and benchmarks.
#pragma once

#include "Batch.h"
#include "BuildSettings.h"
#include "Engine.h"
#include "EngineProcess.h"
#include "FileOps.h"
#include "StartupArchive.h"

#include <chrono>
#include <functional>

// What a job runs with besides its request; tests and benchmarks change parts of it.
struct BatchOptions
{
    EngineSource engine = Engine::DefaultSource();
    // The engine for AES-256 (and for AES-128 where the build says so).
    EngineSource ownEngine = Engine::OwnSource();
    // Starts one engine process; a Java engine's options are put around it.
    EngineRunner runEngine = EngineProcess::RunAndWait;
    // The own engine serves a whole job from one process (started with the first entry it takes);
    // off, it starts once for each file, as a Java engine always does.
    bool serveOwnEngine = true;
    // The checker that reads each input and copy, and the memory it may use.
    QString checker = Engine::CheckerPath();
    int checkMemoryLimitMiB = BuildSettings::CheckMemoryLimitMiB;
    // How long one engine run, or one reading by the checker, may take before it is killed.
    std::chrono::milliseconds timeLimit = std::chrono::seconds(BuildSettings::EngineTimeLimitSeconds);
    std::chrono::milliseconds timeLimitPerMiB =
        std::chrono::seconds(BuildSettings::EngineTimeLimitSecondsPerMiB);
    // A Java engine starts quicker: less compiling, and its classes from an archive kept here.
    bool quickStart = true;
    // A Java engine is kept running for the whole job by this program; empty: it starts once per
    // file, as it also does where the kept one cannot be had.
    QString keptJavaEngine = Engine::KeptJavaEnginePath();
    QString cacheFolder = StartupArchive::CacheFolder();
    // Flushes the copy before it takes its name; tests make the disk fail here.
    std::function<FileOps::Status(const QString& path)> syncCopy = FileOps::SyncFile;
    // Asked before each entry, as Batch::Hooks::stopRequested.
    std::function<bool()> stopRequested;
    // Told as each entry is begun.
    OnEntryStarting entryStarting;
    // Told each entry's outcome as soon as it is known; the entries a stop or a failure leaves are
    // told only in the report.
    std::function<void(const EntryReport&)> entryDone;
    // Called with the listed path right before a protected file's original is moved; tests are
    // another program saving a new version at that moment.
    std::function<void(const QString& inputPath)> beforeOriginalMoves;
    // Called with the backup name right before an original is removed (backups off); tests are
    // another program writing to it in place at that moment.
    std::function<void(const QString& backupPath)> beforeOriginalRemoved;
};

namespace Batch {

// The options the next job started without options of its own runs with (a job thread, or
// RunBatch without them); taken by that job. For tests and benchmarks.
void SetNextOptions(const BatchOptions& options);
// The options set for the next job, or the usual ones; clears them.
BatchOptions TakeNextOptions();

// RunBatch with `options`; its stop and progress hooks are the options' own.
JobReport RunBatch(const JobRequest& request, const OnFinished& onFinished, const BatchOptions& options);
JobReport RunBatch(const ProtectionSettings& settings, const FileList& fileList, const OnFinished& onFinished,
                   const BatchOptions& options);

} // namespace Batch
