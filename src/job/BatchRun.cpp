#include "BatchRun.h"

#include "CompletionMessage.h"
#include "FileOps.h"
#include "OutputCheck.h"
#include "OutputNames.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryFile>

namespace {

enum class EntryResult
{
    Protected,
    Failed,
    Skipped
};

// A new, empty file of our own in the output's folder for the engine to write into. Created
// exclusively, so nobody can slip a link to another file under that name.
QString CreateTemporaryOutput(const QString& outputPath)
{
    QTemporaryFile file(QFileInfo(outputPath).path() + QStringLiteral("/.sealwright-XXXXXX.pdf"));
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName();
}

class Batch
{
public:
    Batch(const ProtectionSettings& settings, const EngineSource& engine, const EngineRunner& runEngine)
        : m_settings(settings), m_engine(engine), m_runEngine(runEngine)
    {
    }

    EntryResult Protect(const QString& inputPath, BatchOutcome& outcome)
    {
        if (!IsFile(m_engine.path)) {
            outcome.engineUnavailable = true;
            return EntryResult::Skipped;
        }
        if (!IsFile(inputPath))
            return EntryResult::Skipped;
        const QString outputPath = OutputPathFor(inputPath);
        // Two inputs that differ only in their extension share one output name; the second must
        // not replace the copy of the first, whose original may already be gone.
        if (m_outputsWritten.contains(outputPath))
            return EntryResult::Skipped;

        if (!WriteProtectedCopy(inputPath, outputPath, outcome)) {
            // Left under its own name if the failure name is taken; the result changes nothing.
            (void)RenameNoReplace(inputPath, inputPath + FailureSuffix);
            return EntryResult::Failed;
        }
        m_outputsWritten.insert(outputPath);
        // A verified copy is in place; if the original cannot be moved or removed it simply
        // stays where it was, which loses nothing.
        if (m_settings.BackupOriginals)
            (void)RenameNoReplace(inputPath, inputPath + BackupSuffix);
        else
            (void)QFile::remove(inputPath);
        return EntryResult::Protected;
    }

private:
    // The engine writes to a temporary name; only a copy that opens as asked takes the output
    // name, so neither a stale file nor a partial one is ever taken for success.
    bool WriteProtectedCopy(const QString& inputPath, const QString& outputPath, BatchOutcome& outcome)
    {
        const QString temporary = CreateTemporaryOutput(outputPath);
        if (temporary.isEmpty())
            return false;
        // Removed on every way out but success, an unexpected error included.
        auto cleanup = qScopeGuard([&] { (void)QFile::remove(temporary); });
        const auto run = m_runEngine(BuildEngineCommand(m_engine.path, inputPath, temporary, m_settings));
        if (!run)
            outcome.engineUnavailable = true;
        const bool ok = run && run->succeeded() && IsProtectedAsAsked(temporary, m_settings) &&
                        SetNewFilePermissions(temporary) && ReplaceFile(temporary, outputPath);
        if (ok)
            cleanup.dismiss();
        return ok;
    }

    const ProtectionSettings& m_settings;
    const EngineSource& m_engine;
    const EngineRunner& m_runEngine;
    QSet<QString> m_outputsWritten;
};

} // namespace

QString CompletionTextFor(const BatchOutcome& o)
{
    QString text = CompletionText;
    if (o.failedFiles == 0 && o.skippedFiles == 0 && !o.engineUnavailable && !o.interrupted)
        return text;
    text += QLatin1Char('\n');
    if (o.interrupted)
        text += QStringLiteral("加密过程意外中断。");
    else if (o.engineUnavailable)
        text += QStringLiteral("加密程序无法运行。");
    text += QStringLiteral("成功加密 %1 个文件，失败 %2 个，跳过 %3 个。")
                .arg(o.protectedFiles)
                .arg(o.failedFiles)
                .arg(o.skippedFiles);
    return text;
}

BatchOutcome RunBatch(const ProtectionSettings& settings, const FileList& fileList,
                      const std::function<void()>& onFinished, const EngineSource& engine,
                      const EngineRunner& runEngine)
{
    BatchOutcome outcome;
    try {
        // A failed write shows up below as a missing engine, entry by entry.
        if (engine.embedded)
            (void)ExtractEngine(engine.path);
        Batch batch(settings, engine, runEngine);
        for (const QString& currentInputPath : fileList) {
            switch (batch.Protect(currentInputPath, outcome)) {
            case EntryResult::Protected:
                ++outcome.protectedFiles;
                break;
            case EntryResult::Failed:
                ++outcome.failedFiles;
                break;
            case EntryResult::Skipped:
                ++outcome.skippedFiles;
                break;
            }
        }
    } catch (...) {
        // Whatever went wrong, the window waiting for this job must still hear that it ended.
        outcome.interrupted = true;
        outcome.skippedFiles = int(fileList.size()) - outcome.protectedFiles - outcome.failedFiles;
    }
    if (engine.embedded)
        (void)QFile::remove(engine.path); // gone already if it was never written
    CompletionMessage::Set(CompletionTextFor(outcome));
    if (onFinished)
        onFinished();
    return outcome;
}
