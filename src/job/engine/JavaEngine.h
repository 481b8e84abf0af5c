// What a Java engine needs beyond any engine, put around the engine runner: a bounded heap and a
// quicker start (less compiling, its classes from a checked archive), and a run that failed with
// the archive run again without it. The job's file steps never see any of it.
#pragma once

#include "EngineProcess.h"

#include <QString>

#include <chrono>

namespace JavaEngine {

// True when `path` is a launcher that runs the Java runtime. Read when a job runs, so that a
// program built where the engine was missing still treats it as the Java engine it is.
bool IsLauncher(const QString& path);

struct QuickStart
{
    bool enabled = true;
    QString cacheFolder;   // where archives are kept
    QString workingFolder; // the job's own folder, for making an archive
    std::chrono::milliseconds timeLimit{0};
    // The program that keeps one engine running for the job; empty: one engine run per file.
    QString keptEngine = {};
};

// `inner` with the Java options added to every run. The archive is made or checked once, right
// before the first run: a job that runs no engine pays nothing for it. Only the run without the
// archive counts when the one with it failed; an archive that made the difference is not used again.
// With a kept engine, each run asks `inner` to run in it (EngineOptions::javaWorker); the kept
// engine lives as long as the runner, which must end on the thread that ran it.
EngineRunner Runner(EngineRunner inner, const QString& launcher, const QuickStart& quickStart);

} // namespace JavaEngine
