// Running the engine once: its own process group, files reached through folder descriptors,
// passwords typed at its prompts, a time limit, and no engine outliving the program.
#pragma once

#include "CommandLine.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class EngineWorker;
class JavaWorker;

struct EngineRun
{
    bool normalExit = false;
    int exitStatus = -1;
    bool timedOut = false; // ended by the time limit; its whole process group was killed
    QString errorLine;     // the engine's first error line on its standard error, or empty
    // The end of what a run of its own printed on its standard output (prompts included): a Java
    // runtime that cannot start says why there, not on its standard error.
    QString printed;
    // The engine itself failed (out of memory, its own write error, a crash it caught): never the
    // file's fault. Both engines end with status 2 for it; the adapters also tell it by its words.
    bool engineFault = false;

    bool succeeded() const { return normalExit && exitStatus == 0 && !timedOut; }
    bool engineFailed() const { return engineFault || (normalExit && exitStatus == EngineFailureStatus); }
    static constexpr int EngineFailureStatus = 2;
    // Killed by a signal (out of memory, killed by hand), or a launcher reporting that its program
    // was: a shell gives 128 plus the signal's number.
    bool endedBySignal() const
    {
        return !timedOut && (!normalExit || (exitStatus > 128 && exitStatus <= 128 + 64));
    }
};

struct EngineOptions
{
    // NAME=value entries put into the engine's environment, over the caller's own.
    QStringList environment;
    // The folder the engine runs in, where it may drop files of its own; empty: the caller's.
    QString workingFolder;
    // Zero: no limit.
    std::chrono::milliseconds timeLimit{0};
    // The engine a job keeps running for all its entries: when set, the run is a request to it
    // instead of a process of its own.
    EngineWorker* worker = nullptr;
    // The Java engine a job keeps running: a run of its launcher goes to it while it can be had.
    JavaWorker* javaWorker = nullptr;
};

// RunAndWait, or something put around it: a kind of engine that adds its own options, or a test.
using EngineRunner =
    std::function<std::optional<EngineRun>(const EngineCommand& command, const EngineOptions& options)>;

namespace EngineProcess {

// Runs the command and blocks until the engine ends or its time is up.
// - Each path reaches the engine as its file name under a descriptor of its folder, so the
//   engine never parses a folder name of the user's.
// - Each password is given as the word PROMPT and typed, one line, once the engine has printed
//   the prompt that asks for it: nothing secret shows in the process list.
// - Standard error is read, and its first error line kept; no other descriptor is inherited.
// - The engine runs in a process group of its own under a small guard process, which kills the
//   group when the calling thread ends for any reason, the program being killed included.
// Returns nothing when the engine could not be started. Never throws.
// Not QProcess: the guard has to sit between the program and the engine, as the engine's parent,
// which QProcess cannot start; and before Qt 6.6 QProcess lets every descriptor the program opened
// without close-on-exec reach the engine, which must get exactly its folders at 3, 4, ...
// With `options.worker`, the run is that worker's (see EngineWorker::Run).
std::optional<EngineRun> RunAndWait(const EngineCommand& command, const EngineOptions& options = {});

} // namespace EngineProcess
