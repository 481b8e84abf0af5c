#include "JavaEngine.h"

#include "EngineMessages.h"
#include "JavaOptions.h"
#include "JavaWorker.h"
#include "JobLog.h"
#include "StartupArchive.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>
#include <optional>

namespace {

struct ArchiveState
{
    EngineRunner inner;
    QString launcher;
    JavaEngine::QuickStart quickStart;
    bool prepared = false;
    std::optional<QString> archive;
    std::unique_ptr<JavaWorker> kept;

    void Prepare()
    {
        if (prepared)
            return;
        prepared = true;
        if (quickStart.enabled)
            archive = StartupArchive::Prepare(launcher, quickStart.cacheFolder, quickStart.workingFolder,
                                              inner, quickStart.timeLimit);
        if (quickStart.keptEngine.isEmpty() || !QFileInfo(quickStart.keptEngine).isExecutable())
            return;
        if (const std::optional<JavaMachine::Setup> setup = JavaMachine::Of(launcher))
            kept = std::make_unique<JavaWorker>(quickStart.keptEngine, launcher, *setup);
    }

    EngineOptions WithJavaOptions(EngineOptions options, bool withArchive) const
    {
        const QStringList extra =
            withArchive && archive ? QStringList{JavaOptions::UseArchive(*archive)} : QStringList{};
        options.environment << JavaOptions::ToolOptionsEntry(quickStart.enabled, extra);
        options.javaWorker = kept.get();
        return options;
    }
};

bool SameEnd(const EngineRun& a, const EngineRun& b)
{
    return a.normalExit == b.normalExit && a.exitStatus == b.exitStatus && a.timedOut == b.timedOut;
}

} // namespace

namespace JavaEngine {

bool IsLauncher(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false; // no engine at all: the job reports it, entry by entry
    // A shell launcher names the runtime as a command word: "java ..." or ".../bin/java ...".
    static const QRegularExpression RunsJava(QStringLiteral(R"((^|[ /])java[ \t])"),
                                             QRegularExpression::MultilineOption);
    const QByteArray head = file.read(1 << 16);
    return !head.contains('\0') && RunsJava.match(QString::fromUtf8(head)).hasMatch();
}

EngineRunner Runner(EngineRunner inner, const QString& launcher, const QuickStart& quickStart)
{
    auto state =
        std::make_shared<ArchiveState>(ArchiveState{std::move(inner), launcher, quickStart, false, {}, {}});
    // The virtual machine's own failures are the engine's, whatever status the launcher ends with.
    const auto judged = [](std::optional<EngineRun> run) {
        if (run && !run->succeeded() &&
            (EngineMessages::IsJavaRuntimeFailure(run->errorLine) ||
             EngineMessages::IsJavaRuntimeFailure(run->printed))) {
            run->engineFault = true;
            // Its own words, wherever it printed them, for the user.
            if (run->errorLine.isEmpty())
                run->errorLine = EngineMessages::FirstErrorLine(run->printed.toUtf8());
        }
        return run;
    };
    return [state, judged](const EngineCommand& command,
                           const EngineOptions& options) -> std::optional<EngineRun> {
        state->Prepare();
        const std::optional<EngineRun> run =
            judged(state->inner(command, state->WithJavaOptions(options, true)));
        // A run out of time is not repeated: the file, not the archive, is what keeps an engine busy.
        if (!run || run->succeeded() || run->timedOut || !state->archive)
            return run;
        const std::optional<EngineRun> again =
            judged(state->inner(command, state->WithJavaOptions(options, false)));
        if (!again || !SameEnd(*run, *again)) {
            qCInfo(lcJob) << "start-up archive made an engine run fail; discarded:" << *state->archive;
            StartupArchive::Discard(*state->archive);
            state->archive.reset();
        }
        return again;
    };
}

} // namespace JavaEngine
