// The program's own engine kept running for a whole job, serving one entry after another: a job pays
// for starting it once, not once per file. The checker is served the same way.
#pragma once

#include "EngineLaunch.h"
#include "EngineProcess.h"
#include "Fd.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <string>
#include <sys/types.h>
#include <vector>

class EngineWorker
{
public:
    // `engine` is started lazily, by the first run, with the serve word, this process's id and
    // `serveArguments`.
    explicit EngineWorker(QString engine, QList<QByteArray> serveArguments = {});
    // Closes the engine's input, so that it ends; kills it if it does not end at once.
    ~EngineWorker();
    Q_DISABLE_COPY_MOVE(EngineWorker)

    // One run, as EngineProcess::RunAndWait does it, served by the running engine; starts one where
    // none runs (first run, or the last one died or was killed). Each request gets exactly its
    // folders, as descriptors 3, 4, ... for that request only, and is sent as a typed request with
    // its passwords as data.
    // A run past its time limit kills the engine's whole process group (`timedOut`); an engine
    // that dies during a run is reported as killed. Nothing when no engine could be started.
    // Must be called from one thread, the one that destroys the worker: the engine dies with it.
    std::optional<EngineRun> Run(const EngineCommand& command, const EngineOptions& options);

    // One message of the served program's own protocol with its descriptors (as descriptors 3, 4,
    // ...), supervised as Run supervises a request. The lines it printed before its Done line are in
    // the run's `printed`.
    std::optional<EngineRun> Serve(const std::string& message, std::vector<Fd::Owned> descriptors,
                                   const EngineOptions& options);

    // The engine's arguments for `command`, each path's folder opened into `folders` (for
    // descriptors 3, 4, ...); a folder that cannot be opened leaves its path as it is.
    static EngineLaunch::Plan PlanWithFolders(const EngineCommand& command, std::vector<Fd::Owned>& folders);

    // The running engine's process id (also its group's), or 0; starts none.
    pid_t pid() const { return m_pid; }
    // Starts the engine unless one runs; false when it cannot be started. A job starts it before its
    // first entry, so that it loads while other things are done; tests start it to strike it.
    bool EnsureRunning(const EngineOptions& options);
    // Closes the engine's input, so that it ends by itself, without waiting for it: the destructor
    // waits. Several ended at once end side by side.
    void AskToEnd();

private:
    bool Start(const EngineOptions& options);
    // Ends the engine: closes its input, waits briefly, then kills its group and reaps it.
    void Stop(bool kill);
    // Reaps the engine if it has ended; true when it still runs.
    bool Alive();
    // Sends one request with its folders; an errno, or 0.
    int Send(const std::string& message, const std::vector<Fd::Owned>& folders);
    // Waits for the request's end, its time limit or the engine's death.
    EngineRun Supervise(std::chrono::milliseconds limit);

    const QString m_engine;
    const QList<QByteArray> m_serveArguments;
    pid_t m_pid = 0;
    Fd::Owned m_socket;
    Fd::Owned m_errors;
    Fd::Owned m_exited; // its process descriptor: readable once it has ended
};
