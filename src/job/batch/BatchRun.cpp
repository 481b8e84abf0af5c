#include "BatchRun.h"

#include "FileOps.h"
#include "Folders.h"
#include "InputCheck.h"
#include "JavaEngine.h"
#include "JobLock.h"
#include "JobLog.h"
#include "Journal.h"
#include "OutputCheck.h"
#include "OutputNames.h"
#include "PasswordRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

#include <cerrno>
#include <memory>

namespace {

using namespace OutputNames;

// Room kept free beyond the input's size before the engine may write beside it.
constexpr qint64 SpareRoom = 1 << 20;

// What the user is told when a folder takes no new file, by the system's reason.
EntryOutcome WriteProblem(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return EntryOutcome::NoPermission;
    case EROFS:
        return EntryOutcome::ReadOnlyDisk;
    case ENOSPC:
    case EDQUOT:
        return EntryOutcome::NoRoom;
    default:
        return EntryOutcome::CannotWrite;
    }
}

// One of the job's hidden files beside the user's; removed on every way out unless kept. A removal
// that fails leaves a leftover, which the next job in this folder removes.
class PrivateFile
{
public:
    explicit PrivateFile(QString path) : m_path(std::move(path)) {}
    ~PrivateFile()
    {
        if (!m_path.isEmpty())
            FileOps::RemovePrivate(m_path);
    }
    Q_DISABLE_COPY_MOVE(PrivateFile)

    const QString& path() const { return m_path; }
    void keep() { m_path.clear(); }

private:
    QString m_path;
};

// The steps on one entry's files. The engine is whatever runner the job picked for its kind.
class EntryProtector
{
public:
    EntryProtector(const ProtectionSettings& settings, const BatchOptions& options, EngineSource source,
                   EngineRunner engine, QString workingFolder, Leftovers::Journal& journal)
        : m_settings(settings), m_options(options), m_source(std::move(source)), m_engine(std::move(engine)),
          m_workingFolder(std::move(workingFolder)), m_journal(journal),
          // The engine refuses equal passwords on its command line but takes them at its prompts;
          // such a job is refused here, file by file, as the engine always did.
          m_passwordsRefused(PasswordRules::OwnerSameAsUser(settings))
    {
    }

    EntryOutcome Protect(const QString& inputPath)
    {
        if (!QFileInfo(m_source.path).isFile())
            return EntryOutcome::EngineUnavailable;
        // Refused before anything else: whatever this name finds may be another file than the listed one.
        if (FileOps::HasLookAlike(inputPath))
            return EntryOutcome::AmbiguousName;
        const std::optional<FileOps::FileIdentity> original = FileOps::IdentityOf(inputPath);
        if (!original)
            return EntryOutcome::Missing;
        const QString outputPath = OutputPathFor(inputPath);
        const QString folder = QFileInfo(outputPath).path();
        const QString folderKey = FileOps::FolderKey(folder);
        // Keyed by the folder itself, so "dir/./a.PDF" or a linked folder is still the same place.
        const QString outputKey = folderKey + QLatin1Char('/') + QFileInfo(outputPath).fileName();
        if (m_outputsWritten.contains(outputKey))
            return EntryOutcome::SameOutput;
        if (!m_foldersCleaned.contains(folderKey)) {
            m_foldersCleaned.insert(folderKey);
            m_journal.Add(folder);
            FileOps::RemoveLeftovers(folder);
        }
        // With backups off the file at that name may be the only form left of another document.
        if (QFileInfo(outputPath).exists() || QFileInfo(outputPath).isSymLink())
            return EntryOutcome::OutputTaken;
        if (m_passwordsRefused)
            return EntryOutcome::EngineRefused;
        if (!FileOps::HasRoomFor(folder, original->size + SpareRoom))
            return EntryOutcome::NoRoom;

        FileOps::FileIdentity engineRead = *original;
        const EntryOutcome written = WriteCopy(inputPath, engineRead, outputPath, folder);
        if (!JobOutcome::IsProtected(written))
            return written;
        m_outputsWritten.insert(outputKey);
        return DisposeOfOriginal(inputPath, engineRead, written);
    }

private:
    // A verified copy is in place. The original is moved to the backup name first, never removed by
    // its listed name: a program may save a new version there at this very moment. Only when what
    // was moved is the file the engine read is it kept as the backup or removed; anything else goes
    // back. If the backup name is taken, or a step fails, the original stays where it is.
    EntryOutcome DisposeOfOriginal(const QString& inputPath, const FileOps::FileIdentity& engineRead,
                                   EntryOutcome written)
    {
        if (m_options.beforeOriginalMoves)
            m_options.beforeOriginalMoves(inputPath);
        const QString backup = inputPath + BackupSuffix;
        if (FileOps::RenameNoReplace(inputPath, backup).result != FileOps::RenameResult::Done)
            return written;
        const std::optional<FileOps::FileIdentity> moved = FileOps::IdentityOf(backup);
        if (!moved || !moved->sameFileAs(engineRead)) {
            // Left under the backup name if its own name was taken meanwhile: visible, and nothing lost.
            (void)FileOps::RenameNoReplace(backup, inputPath);
            return EntryOutcome::ChangedDuringRun;
        }
        // A damaged original stays: the engine and the reader both guessed at it; the user decides.
        if (!m_settings.BackupOriginals && written == EntryOutcome::Protected && !QFile::remove(backup))
            qCInfo(lcFiles) << "original left under the backup name:" << backup;
        return written;
    }

    // The engine reads a private name of the input and writes a private output; only a copy that
    // holds the input's pages as asked, of an input nobody changed meanwhile, takes the output name.
    // `original` becomes the identity of the file the engine read.
    EntryOutcome WriteCopy(const QString& inputPath, FileOps::FileIdentity& original,
                           const QString& outputPath, const QString& folder)
    {
        const FileOps::Created privateInput = FileOps::CreatePrivateInput(inputPath, folder);
        PrivateFile input(privateInput.path);
        if (privateInput.path.isEmpty())
            return WriteProblem(privateInput.error);
        // A new link changes the file's change time; from here on that time must stay as it is.
        const std::optional<FileOps::FileIdentity> linked = FileOps::IdentityOf(inputPath);
        if (!linked || !linked->sameFileAs(original))
            return EntryOutcome::ChangedDuringRun;
        original = *linked;
        const FileOps::Created privateOutput = FileOps::CreatePrivateOutput(folder);
        PrivateFile copy(privateOutput.path);
        if (privateOutput.path.isEmpty())
            return WriteProblem(privateOutput.error);
        if (InputCheck::IsEncrypted(input.path()))
            return EntryOutcome::AlreadyEncrypted;

        const EntryOutcome engine = RunEngine(input.path(), copy.path(), original.size, folder);
        if (!JobOutcome::IsProtected(engine))
            return engine;

        const std::optional<FileOps::FileIdentity> now = FileOps::IdentityOf(inputPath);
        if (!now || !now->sameVersionAs(original))
            return EntryOutcome::ChangedDuringRun;
        if (const FileOps::Status carried = FileOps::CarryOwnerAndAcl(copy.path(), original, inputPath);
            !carried.ok())
            return WriteProblem(carried.error);
        if (const FileOps::Status set = FileOps::SetPermissionsLike(copy.path(), original.mode); !set.ok())
            return WriteProblem(set.error);
        if (const FileOps::Status synced = FileOps::SyncFile(copy.path()); !synced.ok())
            return WriteProblem(synced.error);
        const FileOps::Renamed renamed = FileOps::RenameNoReplace(copy.path(), outputPath);
        switch (renamed.result) {
        case FileOps::RenameResult::TargetTaken:
            return EntryOutcome::OutputTaken;
        case FileOps::RenameResult::Failed:
            return WriteProblem(renamed.error);
        case FileOps::RenameResult::Done:
            break;
        }
        copy.keep();
        // The copy's name must be on the disk before the original may go; if it cannot be made
        // sure of, the original stays where it is.
        if (const FileOps::Status synced = FileOps::SyncFolder(folder); !synced.ok())
            return WriteProblem(synced.error);
        return engine;
    }

    // One engine run and the check of its copy: Protected when the copy holds the input's pages as asked.
    EntryOutcome RunEngine(const QString& input, const QString& copy, qint64 inputSize,
                           const QString& folder) const
    {
        EngineOptions engineOptions;
        const qint64 mebibytes = (inputSize + (1 << 20) - 1) >> 20;
        engineOptions.timeLimit = m_options.timeLimit + m_options.timeLimitPerMiB * mebibytes;
        engineOptions.workingFolder = m_workingFolder;
        const auto run =
            m_engine(CommandLine::BuildEngineCommand(m_source.path, input, copy, m_settings), engineOptions);
        if (!run)
            return EntryOutcome::EngineUnavailable;
        if (run->timedOut) {
            qCInfo(lcEngine) << "engine stopped at its time limit:" << engineOptions.timeLimit.count()
                             << "ms";
            return EntryOutcome::EngineTimedOut;
        }
        if (!run->succeeded()) {
            qCInfo(lcEngine) << "engine failed:" << (run->normalExit ? "exit status" : "signal")
                             << run->exitStatus;
            // An engine that failed for want of room, or was killed, is no fault of the file's.
            if (!FileOps::HasRoomFor(folder, inputSize))
                return EntryOutcome::NoRoom;
            return run->endedBySignal() ? EntryOutcome::EngineKilled : EntryOutcome::EngineRefused;
        }
        const OutputCheck::Verdict verdict = OutputCheck::Check(copy, input, m_settings);
        // A copy cut short by a full disk is no fault of the file's either.
        if (!verdict.sound)
            return FileOps::HasRoomFor(folder, inputSize) ? EntryOutcome::CheckFailed : EntryOutcome::NoRoom;
        return verdict.inputRepaired ? EntryOutcome::ProtectedOriginalKept : EntryOutcome::Protected;
    }

    const ProtectionSettings& m_settings;
    const BatchOptions& m_options;
    const EngineSource m_source;
    const EngineRunner m_engine;
    const QString m_workingFolder;
    Leftovers::Journal& m_journal;
    const bool m_passwordsRefused;
    QSet<QString> m_outputsWritten;
    QSet<QString> m_foldersCleaned;
};

// The engine runs in a folder of the job's own, where a crashing engine's log lands instead of in
// a folder of the user's: in the work folder, else in the system's temporary folder.
std::unique_ptr<QTemporaryDir> MakeEngineFolder()
{
    auto folder = std::make_unique<QTemporaryDir>(Folders::WorkFolder() + QStringLiteral("/engine-XXXXXX"));
    if (!folder->isValid()) {
        qCInfo(lcJob) << "engine folder not made in the work folder:" << folder->errorString();
        folder = std::make_unique<QTemporaryDir>();
    }
    return folder;
}

// Engine folders a killed job left; only called while holding the job lock.
void RemoveEngineFolders()
{
    static const QRegularExpression Pattern(QStringLiteral("^engine-[A-Za-z0-9]{6}$"));
    const QDir work(Folders::WorkFolder());
    for (const QString& name : work.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (Pattern.match(name).hasMatch() && !QDir(work.filePath(name)).removeRecursively())
            qCInfo(lcJob) << "leftover engine folder stays until the next job:" << work.filePath(name);
    }
}

// AES-256 only the program's own engine writes; AES-128 the installed one, unless the build says.
const EngineSource& EngineFor(const ProtectionSettings& settings, const BatchOptions& options)
{
    const bool own = settings.Encryption == EncryptionMethod::Aes256 || BuildSettings::OwnEngineForAes128;
    return own ? options.ownEngine : options.engine;
}

// The engine runner for the engine's kind: a Java engine gets its options and quick start around it.
EngineRunner RunnerFor(const EngineSource& engine, const BatchOptions& options, const QString& workingFolder)
{
    if (!JavaEngine::IsLauncher(engine.path))
        return options.runEngine;
    return JavaEngine::Runner(options.runEngine, engine.path,
                              {options.quickStart, options.cacheFolder, workingFolder, options.timeLimit});
}

void ProtectEach(const ProtectionSettings& settings, const FileList& fileList, const BatchOptions& options,
                 BatchOutcome& outcome)
{
    const JobLock lock;
    if (!lock.held()) {
        // Never as if alone: two such jobs would remove each other's private files.
        const EntryOutcome refused =
            lock.heldElsewhere() ? EntryOutcome::AnotherJobRunning : EntryOutcome::NoJobLock;
        for (const QString& path : fileList)
            outcome.entries.append({path, refused});
        return;
    }
    Leftovers::RemoveWhileLocked();
    Leftovers::Journal journal;
    const EngineSource& engine = EngineFor(settings, options);
    // A failed write shows up below as a missing engine, entry by entry.
    if (engine.embedded)
        (void)Engine::ExtractEngine(engine.path);
    const auto removeEngine = qScopeGuard([&] {
        if (engine.embedded && !QFile::remove(engine.path) && QFileInfo::exists(engine.path))
            qCInfo(lcJob) << "embedded engine not removed:" << engine.path;
    });
    RemoveEngineFolders();
    const std::unique_ptr<QTemporaryDir> engineFolder = MakeEngineFolder();
    EntryProtector protector(settings, options, engine, RunnerFor(engine, options, engineFolder->path()),
                             engineFolder->path(), journal);
    for (qsizetype i = 0; i < fileList.size(); ++i) {
        const QString& currentInputPath = fileList.at(i);
        if (options.stopRequested && options.stopRequested()) {
            for (; i < fileList.size(); ++i)
                outcome.entries.append({fileList.at(i), EntryOutcome::NotProcessed});
            break;
        }
        if (options.entryStarting)
            options.entryStarting(int(i), int(fileList.size()), currentInputPath);
        const EntryOutcome result = protector.Protect(currentInputPath);
        // Left under its own name if the failure name is taken; the result changes nothing.
        if (Batch::MarksFailureName(result))
            (void)FileOps::RenameNoReplace(currentInputPath, currentInputPath + FailureSuffix);
        outcome.entries.append({currentInputPath, result});
    }
}

} // namespace

namespace Batch {

bool MarksFailureName(EntryOutcome outcome)
{
    return outcome == EntryOutcome::AlreadyEncrypted || outcome == EntryOutcome::EngineRefused ||
           outcome == EntryOutcome::CheckFailed;
}

BatchOutcome RunBatch(const ProtectionSettings& settings, const FileList& fileList,
                      const OnFinished& onFinished, const BatchOptions& options)
{
    BatchOutcome outcome;
    try {
        // Room for every entry now, so that marking the rest interrupted below needs none.
        outcome.entries.reserve(fileList.size());
        ProtectEach(settings, fileList, options, outcome);
    } catch (const std::exception& e) {
        qCWarning(lcJob, "job stopped at entry %lld: %s", static_cast<long long>(outcome.entries.size()),
                  e.what());
    } catch (...) {
        qCWarning(lcJob, "job stopped at entry %lld", static_cast<long long>(outcome.entries.size()));
    }
    // Whatever went wrong, the window waiting for this job must still hear that it ended.
    if (outcome.entries.capacity() >= fileList.size()) {
        for (qsizetype i = outcome.entries.size(); i < fileList.size(); ++i)
            outcome.entries.append({fileList.at(i), EntryOutcome::Interrupted}); // a shared copy of the path
    }
    if (onFinished)
        onFinished(outcome);
    return outcome;
}

} // namespace Batch
