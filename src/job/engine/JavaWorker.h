// The Java engine kept running for a whole job: one virtual machine (in sealwright-java-engine)
// runs every entry's command line, with the passwords typed at its prompts there, so that a job
// pays for starting Java once, not once per file. Where that machine cannot be had, each run goes
// to the engine on its own, as before.
#pragma once

#include "EngineProcess.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <sys/types.h>

class EngineWorker;

namespace JavaMachine {

// What a launcher script runs: the runtime's library, the class path and the main class.
struct Setup
{
    QString libjvm;
    QStringList classPath;
    QString mainClass;
};

// Read from the launcher's text: the jars it names, the class it runs with "$@", and the runtime
// it names (else `javaOnPath`). Nothing unless all three are there: a launcher this cannot read is
// run as it is.
std::optional<Setup> FromLauncher(const QString& script, const QString& javaOnPath);
// The same for the launcher at `path`, its runtime found as the launcher would find it.
std::optional<Setup> Of(const QString& launcher);

} // namespace JavaMachine

class JavaWorker
{
public:
    JavaWorker(QString helper, QString launcher, JavaMachine::Setup setup);
    ~JavaWorker();
    Q_DISABLE_COPY_MOVE(JavaWorker)

    // One run of the launcher's `command` in the kept machine, supervised as EngineWorker::Run
    // supervises a request (time limit, death, no descriptor but its folders). Nothing when the
    // machine cannot be had; from then on available() is false, and the caller runs the engine on
    // its own.
    std::optional<EngineRun> Run(const EngineCommand& command, const EngineOptions& options);
    bool available() const { return m_available; }
    const QString& launcher() const { return m_launcher; }

    // The machine's process id (also its group's), or 0; starts none. For tests, which strike it.
    pid_t pid() const;
    // Starts the machine's program unless it runs; false when it cannot be started.
    bool EnsureRunning(const EngineOptions& options);

private:
    // The worker for a machine started with `options`' environment, made anew where it differs.
    EngineWorker& WorkerFor(const EngineOptions& options);

    const QString m_helper;
    const QString m_launcher;
    const JavaMachine::Setup m_setup;
    std::unique_ptr<EngineWorker> m_worker;
    QStringList m_environment; // what the running machine was started with
    bool m_available = true;
};
