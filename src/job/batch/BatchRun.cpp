#include "BatchRun.h"

#include "CheckWorker.h"
#include "EngineWorker.h"
#include "EntryOperation.h"
#include "FileOps.h"
#include "Folders.h"
#include "JavaEngine.h"
#include "JobLock.h"
#include "JobLog.h"
#include "JobTexts.h"
#include "Journal.h"
#include "OutputCheck.h"
#include "OutputNames.h"
#include "PasswordRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

namespace {

using namespace OutputNames;

// Room kept free beyond the input's size before the engine may write beside it.
constexpr qint64 SpareRoom = 1 << 20;

// How one entry ended: its outcome and, where a step failed, why.
struct Result
{
    EntryOutcome outcome;
    EntryCause cause = {};
};

// What the user is told when a folder takes no new file, by the system's reason, which goes along.
Result WriteProblem(const char* step, int error)
{
    EntryOutcome outcome = EntryOutcome::CannotWrite;
    switch (error) {
    case EACCES:
    case EPERM:
        outcome = EntryOutcome::NoPermission;
        break;
    case EROFS:
        outcome = EntryOutcome::ReadOnlyDisk;
        break;
    case ENOSPC:
    case EDQUOT:
        outcome = EntryOutcome::NoRoom;
        break;
    default:
        break;
    }
    return {outcome, {QString::fromLatin1(step), error, {}}};
}

// A folder whose disk failed the job's trial of its steps: a new file refused says why as any write
// does; a rename that cannot be made without replacing is its own reason.
Result ProbeProblem(const FileOps::FolderProbe& probe)
{
    if (probe.refused == FileOps::FolderProbe::Refused::NewFile || probe.error == EROFS ||
        probe.error == ENOSPC || probe.error == EDQUOT)
        return WriteProblem("make a file in the folder", probe.error);
    return {EntryOutcome::NoSafeRename, {QStringLiteral("rename without replacing"), probe.error, {}}};
}

// The file moved to `path` is still the one `before` names. A disk that gave it a new inode number
// on the way can show only its size and time; the caller then compares its bytes too.
bool StillTheFile(const QString& path, const FileOps::FileIdentity& before, const FileOps::Renamed& moved,
                  std::optional<FileOps::FileIdentity>* now = nullptr)
{
    const std::optional<FileOps::FileIdentity> found = FileOps::IdentityOf(path);
    if (now)
        *now = found;
    return found && (moved.newInode ? found->sameContentAs(before) : found->sameFileAs(before));
}

// The engine's words go to the user as words about the user's own files: the private names it was
// given, reached through its folder descriptors, mean nothing to anyone. A password it might
// repeat never goes.
QString EngineWordsForUser(QString line, const QStringList& secrets,
                           const QList<std::pair<QString, QString>>& privateToShown)
{
    for (const auto& [privateName, shown] : privateToShown) {
        const QRegularExpression path(QStringLiteral("(/proc/self/fd/\\d+/)?") +
                                      QRegularExpression::escape(QFileInfo(privateName).fileName()));
        line.replace(path, QFileInfo(shown).fileName());
    }
    for (const QString& password : secrets) {
        if (!password.isEmpty())
            line.replace(password, QStringLiteral("***"));
    }
    return line;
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

// The steps on one entry's files, the same for every operation: a private input, the engine's
// room, the checks that the original is still the file that was read, its backup or removal, and
// every way each can fail. The operation says what the engine does and how its copy is checked;
// the engine is whatever runner the job picked for its kind.
class FileTransaction
{
public:
    FileTransaction(const BatchOptions& options, EngineSource source, EngineRunner engine,
                    QString workingFolder, EngineWorker* worker, CheckWorker& checker,
                    Leftovers::Journal& journal)
        : m_options(options), m_source(std::move(source)), m_engine(std::move(engine)),
          m_workingFolder(std::move(workingFolder)), m_worker(worker), m_checker(checker), m_journal(journal)
    {
    }

    EntryReport Run(const QString& inputPath, EntryOperation& operation)
    {
        m_operation = &operation;
        m_notices.clear();
        m_findings = {};
        m_readDigest.reset();
        const Result result = Attempt(inputPath);
        if (!result.cause.isEmpty())
            qCInfo(lcFiles) << "not done:" << inputPath << "at" << result.cause.step << ":"
                            << (result.cause.error ? QString::fromLocal8Bit(std::strerror(result.cause.error))
                                                   : result.cause.detail);
        return {inputPath, result.outcome,        result.cause,
                m_notices, operation.operation(), operation.openedWith()};
    }

private:
    Result Attempt(const QString& inputPath)
    {
        if (!QFileInfo(m_source.path).isFile())
            return {EntryOutcome::EngineUnavailable};
        // Refused before anything else: whatever this name finds may be another file than the listed one.
        switch (FileOps::ProblemWithName(inputPath)) {
        case FileOps::NameProblem::None:
            break;
        case FileOps::NameProblem::NotUtf8:
            return {EntryOutcome::NameNotUtf8};
        case FileOps::NameProblem::LookAlike:
            return {EntryOutcome::AmbiguousName};
        }
        const QString outputPath = m_operation->CopyPath();
        const QString folder = QFileInfo(outputPath).path();
        // The same name however it is reached; and the same file whatever its name.
        const QString listedKey = FileOps::FolderKey(QFileInfo(inputPath).path()) + QLatin1Char('/') +
                                  QFileInfo(inputPath).fileName();
        const std::optional<FileOps::FileIdentity> original = FileOps::IdentityOf(inputPath);
        if (!original) {
            if (m_listedSeen.contains(listedKey))
                return {EntryOutcome::SameFileDone};
            switch (FileOps::WhyNoFile(inputPath)) {
            case FileOps::NoFile::NotRegular:
                return {EntryOutcome::NotRegularFile};
            case FileOps::NoFile::LinkLoops:
                return {EntryOutcome::LinkLoops};
            case FileOps::NoFile::Unreadable:
                return {EntryOutcome::Unreadable};
            case FileOps::NoFile::DiskUnreadable:
                return {EntryOutcome::DiskUnreadable};
            case FileOps::NoFile::Missing:
                break;
            }
            // Backed up or not, the copy beside its name says where the document went; an original
            // whose copy went elsewhere was never moved by a job.
            if (!m_operation->LeavesOriginal() && QFileInfo(outputPath).isFile())
                return {EntryOutcome::ProtectedEarlier};
            return {EntryOutcome::Missing};
        }
        const QString fileKey = QStringLiteral("%1:%2").arg(original->device).arg(original->inode);
        if (m_filesSeen.contains(fileKey))
            return {EntryOutcome::SameFileDone};
        m_listedSeen.insert(listedKey);
        m_filesSeen.insert(fileKey);
        if (int error = 0; !FileOps::CanRead(inputPath, error))
            return {EntryOutcome::Unreadable, {QStringLiteral("open the file"), error, {}}};
        // The output folder's sub-folders are made as they are needed, like those they mirror.
        if (m_operation->LeavesOriginal()) {
            const int depth =
                int(m_operation->FolderInOutput().split(QLatin1Char('/'), Qt::SkipEmptyParts).size());
            if (const FileOps::Status made =
                    FileOps::MakeFoldersLike(folder, QFileInfo(inputPath).path(), depth);
                !made.ok())
                return WriteProblem("make the folder in the output folder", made.error);
        }
        // Keyed by the folder itself, so "dir/./a.PDF" or a linked folder is still the same place.
        const QString folderKey = FileOps::FolderKey(folder);
        const QString outputKey = folderKey + QLatin1Char('/') + QFileInfo(outputPath).fileName();
        if (m_outputsWritten.contains(outputKey))
            return {EntryOutcome::SameOutput};
        if (!m_foldersCleaned.contains(folderKey)) {
            m_foldersCleaned.insert(folderKey);
            m_journal.Add(folder);
            FileOps::RemoveLeftovers(folder);
        }
        // With backups off the file at that name may be the only form left of another document.
        if (QFileInfo(outputPath).exists() || QFileInfo(outputPath).isSymLink())
            return {EntryOutcome::OutputTaken};
        // The engine refuses equal passwords on its command line but takes them at its prompts;
        // such an entry is refused here, as the engine always did.
        if (m_operation->PasswordsClash())
            return m_operation->LeavesOriginal()
                       ? Result{EntryOutcome::EngineRefused}
                       : MarkFailed(inputPath, *original, {EntryOutcome::EngineRefused});
        // Before any engine runs: whether the copy can take its name there at all, and how.
        const auto probed = m_folderProbes.constFind(folderKey);
        const FileOps::FolderProbe probe =
            probed != m_folderProbes.constEnd()
                ? *probed
                : *m_folderProbes.insert(folderKey, FileOps::ProbeFolder(folder));
        if (!probe.ok())
            return ProbeProblem(probe);
        // Said as such, not as a folder that takes no file, before the engine works for nothing.
        if (const int longest = FileOps::LongestName(folder);
            longest > 0 && QFile::encodeName(QFileInfo(outputPath).fileName()).size() > longest)
            return {EntryOutcome::NameTooLong, {QStringLiteral("name the copy"), ENAMETOOLONG, {}}};
        // Disks of the POSIX kind take any name; the others (FAT drivers, shares) are asked for
        // this copy's before the engine works for nothing.
        if (probe.way != FileOps::RenameWay::Atomic) {
            if (const int refused = FileOps::NameRefused(folder, QFileInfo(outputPath).fileName())) {
                if (refused == EPERM || refused == EINVAL || refused == EILSEQ)
                    return {EntryOutcome::NameNotAllowed,
                            {QStringLiteral("try the copy's name"), refused, {}}};
                return WriteProblem("try the copy's name", refused);
            }
        }
        if (!FileOps::HasRoomFor(folder, original->size + SpareRoom))
            return {EntryOutcome::NoRoom, {QStringLiteral("check the room on the disk"), ENOSPC, {}}};

        FileOps::FileIdentity engineRead = *original;
        const Result written = WriteCopy(inputPath, engineRead, outputPath, folder);
        if (m_operation->LeavesOriginal()) {
            if (JobOutcome::IsProtected(written.outcome))
                m_outputsWritten.insert(outputKey);
            return written;
        }
        if (JobOutcome::MarksFailureName(written.outcome))
            return MarkFailed(inputPath, engineRead, written);
        if (!JobOutcome::IsProtected(written.outcome))
            return written;
        m_outputsWritten.insert(outputKey);
        return DisposeOfOriginal(inputPath, engineRead, written);
    }

    // The file's own fault: it gets the failure name, but only if it is still the file the engine
    // read. It is renamed first and looked at under the new name, as the original is before its
    // backup; a version saved meanwhile goes back to its name.
    Result MarkFailed(const QString& inputPath, const FileOps::FileIdentity& engineRead, Result failed)
    {
        const QString failureName = m_operation->FailurePath(inputPath);
        // Left under its own name if the failure name is taken; the entry stays failed all the same.
        // A file moved away meanwhile is no longer the file that failed.
        const FileOps::Renamed renamed = FileOps::RenameNoReplace(inputPath, failureName);
        if (renamed.result != FileOps::RenameResult::Done)
            return renamed.error == ENOENT ? Result{EntryOutcome::ChangedDuringRun} : failed;
        if (!StillTheFile(failureName, engineRead, renamed) || !HoldsWhatTheEngineRead(failureName)) {
            // Left under the failure name if its own name was taken meanwhile: visible, and nothing lost.
            (void)FileOps::RenameNoReplace(failureName, inputPath);
            return {EntryOutcome::ChangedDuringRun};
        }
        return failed;
    }

    // True when `path` holds the very bytes the engine read (or no digest was taken yet: the engine
    // has not read it). A read that fails counts as a change: the file then stays where it is.
    bool HoldsWhatTheEngineRead(const QString& path) const
    {
        if (!m_readDigest)
            return true;
        int error = 0;
        const std::optional<QByteArray> now = FileOps::DigestOf(path, error);
        return now && *now == *m_readDigest;
    }

    // A verified copy is in place. The original is moved to the backup name first, never removed by
    // its listed name: a program may save a new version there at this very moment. Only when what
    // was moved is the file the engine read is it kept as the backup or removed; anything else goes
    // back. If the backup name is taken, or a step fails, the original stays where it is.
    Result DisposeOfOriginal(const QString& inputPath, const FileOps::FileIdentity& engineRead,
                             Result written)
    {
        if (m_options.beforeOriginalMoves)
            m_options.beforeOriginalMoves(inputPath);
        const QString backup = m_operation->BackupPath(inputPath);
        const FileOps::Renamed renamed = FileOps::RenameNoReplace(inputPath, backup);
        if (renamed.result != FileOps::RenameResult::Done) {
            m_notices.append({EntryNotice::Kind::OriginalLeftInPlace, renamed.error});
            return written;
        }
        // Left under the backup name if its own name was taken meanwhile: visible, and nothing lost.
        const auto putBack = [&] {
            (void)FileOps::RenameNoReplace(backup, inputPath);
            return Result{EntryOutcome::ChangedDuringRun};
        };
        std::optional<FileOps::FileIdentity> moved;
        if (!StillTheFile(backup, engineRead, renamed, &moved))
            return putBack();
        // A damaged original stays: the engine and the reader both guessed at it; the user decides. So
        // does a signed one, whose copy has lost its signature, and an archive file, whose copy is none.
        if (m_findings.signedDocument)
            m_notices.append({EntryNotice::Kind::OriginalKeptSigned, 0});
        if (m_findings.pdfA)
            m_notices.append({EntryNotice::Kind::OriginalKeptPdfA, 0});
        const bool keep = written.outcome == EntryOutcome::ProtectedOriginalKept ||
                          m_findings.signedDocument || m_findings.pdfA;
        if (m_operation->settings().BackupOriginals || keep) {
            // Kept: it must still be the version the copy holds, or it goes back to its name.
            return HoldsWhatTheEngineRead(backup) ? written : putBack();
        }
        if (m_options.beforeOriginalRemoved)
            m_options.beforeOriginalRemoved(backup);
        // Removed only while it is what was moved there; its bytes are compared again as it goes.
        const FileOps::Removal removal =
            FileOps::RemoveIfUnchanged(backup, renamed.newInode ? *moved : engineRead, *m_readDigest);
        switch (removal.result) {
        case FileOps::RemovalResult::Removed:
            break;
        case FileOps::RemovalResult::Changed:
            return putBack();
        case FileOps::RemovalResult::Failed:
            qCInfo(lcFiles) << "original left under the backup name:" << backup
                            << std::strerror(removal.error);
            m_notices.append({EntryNotice::Kind::OriginalNotRemoved, removal.error});
            break;
        }
        return written;
    }

    // The engine reads a private name of the input and writes a private output; only a copy that
    // holds the input's pages as asked, of an input nobody changed meanwhile, takes the output name.
    // `original` becomes the identity of the file the engine read.
    Result WriteCopy(const QString& inputPath, FileOps::FileIdentity& original, const QString& outputPath,
                     const QString& folder)
    {
        const FileOps::Created privateInput = FileOps::CreatePrivateInput(inputPath, folder);
        PrivateFile input(privateInput.path);
        if (privateInput.path.isEmpty())
            return WriteProblem("make the input's private name", privateInput.error);
        // A new link changes the file's change time; from here on that time must stay as it is.
        const std::optional<FileOps::FileIdentity> linked = FileOps::IdentityOf(inputPath);
        if (!linked || !linked->sameFileAs(original))
            return {EntryOutcome::ChangedDuringRun};
        original = *linked;
        // The bytes the engine is about to read: an edit in place with its time put back changes
        // nothing else the job can see, so the original is judged by these later.
        int readError = 0;
        m_readDigest = FileOps::DigestOf(input.path(), readError);
        if (!m_readDigest)
            return {EntryOutcome::CannotWrite, {QStringLiteral("read the original"), readError, {}}};
        const FileOps::Created privateOutput = FileOps::CreatePrivateOutput(folder);
        PrivateFile copy(privateOutput.path);
        if (privateOutput.path.isEmpty())
            return WriteProblem("create the copy", privateOutput.error);
        // One parse says all the job must respect about the input.
        const CheckWorker::Reading<InputCheck::Findings> look =
            m_checker.Look(input.path(), m_operation->PasswordsToTry(), TimeLimitFor(original.size));
        if (!look.answer)
            return Stopped(look.stop, QStringLiteral("read the original"), original.size);
        m_findings = *look.answer;
        if (const std::optional<EntryOutcome> refused = m_operation->Refusal(m_findings))
            return {*refused};
        if (m_findings.signedDocument && !m_operation->settings().AlsoSigned)
            return {EntryOutcome::Signed};

        const Result engine = RunEngine(input.path(), copy.path(), original.size, folder,
                                        {{input.path(), inputPath}, {copy.path(), outputPath}});
        if (!JobOutcome::IsProtected(engine.outcome))
            return engine;

        const std::optional<FileOps::FileIdentity> now = FileOps::IdentityOf(inputPath);
        if (!now || !now->sameVersionAs(original))
            return {EntryOutcome::ChangedDuringRun};
        if (const FileOps::Status carried = FileOps::CarryOwnerAndAcl(copy.path(), original, inputPath);
            !carried.ok())
            return WriteProblem("give the copy the original's owner and access list", carried.error);
        const std::optional<FileOps::FileIdentity> given = FileOps::IdentityOf(copy.path());
        const bool groupCarried = given && given->group == original.group;
        if (const FileOps::Status set = FileOps::SetPermissionsLike(copy.path(), original, groupCarried);
            !set.ok())
            return WriteProblem("set the copy's permissions", set.error);
        if (m_operation->settings().KeepDates) {
            if (const FileOps::Status dated = FileOps::SetTimesLike(copy.path(), original); !dated.ok())
                return WriteProblem("give the copy the original's dates", dated.error);
        }
        if (const FileOps::Status synced = m_options.syncCopy(copy.path()); !synced.ok())
            return WriteProblem("sync the copy", synced.error);
        const FileOps::Renamed renamed = FileOps::RenameNoReplace(copy.path(), outputPath);
        switch (renamed.result) {
        case FileOps::RenameResult::TargetTaken:
            return {EntryOutcome::OutputTaken};
        case FileOps::RenameResult::Failed:
            return WriteProblem("name the copy", renamed.error);
        case FileOps::RenameResult::Done:
            break;
        }
        copy.keep();
        // The copy's name must be on the disk before the original may go; if it cannot be made
        // sure of, the original stays where it is.
        if (const FileOps::Status synced = FileOps::SyncFolder(folder); !synced.ok())
            return WriteProblem("sync the folder", synced.error);
        return engine;
    }

    // What the engine's words must never show.
    QStringList Secrets() const
    {
        return QStringList{m_operation->settings().OwnerPassword, m_operation->settings().UserPassword} +
               m_operation->PasswordsToTry();
    }

    // What one engine run, or one reading of the checker's, may take for an input of `inputSize`.
    std::chrono::milliseconds TimeLimitFor(qint64 inputSize) const
    {
        const qint64 mebibytes = (inputSize + (1 << 20) - 1) >> 20;
        return m_options.timeLimit + m_options.timeLimitPerMiB * mebibytes;
    }

    // A reading the checker gave no answer to: the entry stops there, with nothing changed.
    Result Stopped(CheckWorker::Stop stop, const QString& step, qint64 inputSize) const
    {
        const QString why =
            CheckTexts::StopText(stop, TimeLimitFor(inputSize), m_options.checkMemoryLimitMiB);
        if (stop == CheckWorker::Stop::Unavailable)
            return {EntryOutcome::EngineUnavailable, {step, 0, why}};
        return {EntryOutcome::CheckStopped, {step, 0, why}};
    }

    // One engine run and the check of its copy: Protected when the copy holds the input's pages as asked.
    // `shownAs` pairs the private names with the names the user knows.
    Result RunEngine(const QString& input, const QString& copy, qint64 inputSize, const QString& folder,
                     const QList<std::pair<QString, QString>>& shownAs) const
    {
        EngineOptions engineOptions;
        engineOptions.timeLimit = TimeLimitFor(inputSize);
        engineOptions.workingFolder = m_workingFolder;
        engineOptions.worker = m_worker;
        const auto run = m_engine(m_operation->Command(m_source.path, input, copy), engineOptions);
        if (!run)
            return {EntryOutcome::EngineUnavailable};
        if (run->timedOut) {
            qCInfo(lcEngine) << "engine stopped at its time limit:" << engineOptions.timeLimit.count()
                             << "ms";
            return {EntryOutcome::EngineTimedOut};
        }
        const QString step = QStringLiteral("run the engine");
        if (!run->succeeded()) {
            qCInfo(lcEngine) << "engine failed:" << (run->normalExit ? "exit status" : "signal")
                             << run->exitStatus;
            // An engine that failed for want of room, or was killed, is no fault of the file's; nor
            // is one whose folder turned read-only or shut this user out as it started.
            if (!FileOps::HasRoomFor(folder, inputSize))
                return {EntryOutcome::NoRoom, {step, ENOSPC, {}}};
            if (const int refused = FileOps::FolderRefusesWrites(folder))
                return WriteProblem("write the copy", refused);
            const EntryOutcome outcome = run->endedBySignal()  ? EntryOutcome::EngineKilled
                                         : run->engineFailed() ? EntryOutcome::EngineFailed
                                                               : EntryOutcome::EngineRefused;
            return {outcome, {step, 0, EngineWordsForUser(run->errorLine, Secrets(), shownAs)}};
        }
        const CheckWorker::Reading<OutputCheck::Verdict> check =
            m_checker.Check(copy, input, m_operation->Expectation(m_source.path == m_options.ownEngine.path),
                            TimeLimitFor(inputSize));
        if (!check.answer)
            return Stopped(check.stop, QStringLiteral("check the copy"), inputSize);
        const OutputCheck::Verdict& verdict = *check.answer;
        // A copy cut short by a full disk is no fault of the file's either.
        if (!verdict.sound)
            return FileOps::HasRoomFor(folder, inputSize)
                       ? Result{EntryOutcome::CheckFailed,
                                {QStringLiteral("check the copy"), 0, OutputCheck::FindingText(verdict)}}
                       : Result{EntryOutcome::NoRoom, {QStringLiteral("check the copy"), ENOSPC, {}}};
        if (!verdict.inputRepaired)
            return {EntryOutcome::Protected};
        // A damaged original is kept: beside its copy under the backup name, or, when the copy went
        // into an output folder, where it is, as every original is there.
        return {m_operation->LeavesOriginal() ? EntryOutcome::ProtectedInputRepaired
                                              : EntryOutcome::ProtectedOriginalKept};
    }

    const BatchOptions& m_options;
    const EngineSource m_source;
    const EngineRunner m_engine;
    const QString m_workingFolder;
    EngineWorker* const m_worker; // the job's own engine process, or none
    CheckWorker& m_checker;       // the job's reader of inputs and copies
    Leftovers::Journal& m_journal;
    EntryOperation* m_operation = nullptr; // the entry's, while it is in hand
    QList<EntryNotice> m_notices;
    InputCheck::Findings m_findings;        // of the entry in hand
    std::optional<QByteArray> m_readDigest; // of the bytes the engine read, for the entry in hand
    QSet<QString> m_outputsWritten;
    QSet<QString> m_listedSeen; // names of the entries begun, by folder and name
    QSet<QString> m_filesSeen;  // the files they named, by device and inode
    QSet<QString> m_foldersCleaned;
    QHash<QString, FileOps::FolderProbe> m_folderProbes; // by folder key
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

// AES-256 only the program's own engine writes, and only it changes or takes off protection;
// AES-128 the installed one, unless the build says.
bool OwnEngineWrites(const JobRequest& request)
{
    return request.operation != Operation::Protect ||
           request.settings.Encryption == EncryptionMethod::Aes256 || BuildSettings::OwnEngineForAes128;
}

const EngineSource& EngineFor(const JobRequest& request, const BatchOptions& options)
{
    return OwnEngineWrites(request) ? options.ownEngine : options.engine;
}

// The engine runner for the engine's kind: a Java engine gets its options and quick start around it.
EngineRunner RunnerFor(const EngineSource& engine, const BatchOptions& options, const QString& workingFolder)
{
    if (!JavaEngine::IsLauncher(engine.path))
        return options.runEngine;
    return JavaEngine::Runner(
        options.runEngine, engine.path,
        {options.quickStart, options.cacheFolder, workingFolder, options.timeLimit, options.keptJavaEngine});
}

void ProtectEach(const JobRequest& request, const BatchOptions& options, JobReport& report)
{
    const JobLock lock;
    if (!lock.held()) {
        // Never as if alone: two such jobs would remove each other's private files.
        const EntryOutcome refused =
            lock.heldElsewhere() ? EntryOutcome::AnotherJobRunning : EntryOutcome::NoJobLock;
        for (const JobEntry& entry : request.entries)
            report.entries.append({entry.path, refused, {}, {}});
        return;
    }
    Leftovers::RemoveWhileLocked();
    Leftovers::Journal journal;
    const EngineSource& engine = EngineFor(request, options);
    // A failed write shows up below as a missing engine, entry by entry.
    if (engine.embedded)
        (void)Engine::ExtractEngine(engine.path);
    const auto removeEngine = qScopeGuard([&] {
        if (engine.embedded && !QFile::remove(engine.path) && QFileInfo::exists(engine.path))
            qCInfo(lcJob) << "embedded engine not removed:" << engine.path;
    });
    RemoveEngineFolders();
    const std::unique_ptr<QTemporaryDir> engineFolder = MakeEngineFolder();
    // Made after the engine folder, so that it ends before the folder goes.
    std::unique_ptr<EngineWorker> worker;
    if (options.serveOwnEngine && !engine.embedded && engine.path == options.ownEngine.path)
        worker = std::make_unique<EngineWorker>(engine.path);
    CheckWorker checker(options.checker, options.checkMemoryLimitMiB, engineFolder->path());
    // Both load while the other does, and before the first entry's own steps; ended together too.
    checker.Start();
    if (worker) {
        EngineOptions engineOptions;
        engineOptions.workingFolder = engineFolder->path();
        (void)worker->EnsureRunning(engineOptions);
    }
    const auto endTogether = qScopeGuard([&] {
        checker.AskToEnd();
        if (worker)
            worker->AskToEnd();
    });
    FileTransaction transaction(options, engine, RunnerFor(engine, options, engineFolder->path()),
                                engineFolder->path(), worker.get(), checker, journal);
    const qsizetype count = request.entries.size();
    for (qsizetype i = 0; i < count; ++i) {
        const JobEntry& currentEntry = request.entries.at(i);
        if (options.stopRequested && options.stopRequested()) {
            for (; i < count; ++i)
                report.entries.append({request.entries.at(i).path, EntryOutcome::NotProcessed, {}, {}});
            break;
        }
        if (options.entryStarting)
            options.entryStarting(int(i), int(count), currentEntry.path);
        if (currentEntry.refusal) {
            report.entries.append(
                {currentEntry.path,
                 *currentEntry.refusal,
                 {QStringLiteral("decided before the job"), 0, currentEntry.refusalDetail}});
        } else {
            EntryOperation operation(request, currentEntry);
            report.entries.append(transaction.Run(currentEntry.path, operation));
        }
        if (options.entryDone)
            options.entryDone(report.entries.last());
    }
}

QMutex NextOptionsLock;
std::optional<BatchOptions> NextOptions;

} // namespace

namespace Batch {

void SetNextOptions(const BatchOptions& options)
{
    const QMutexLocker locker(&NextOptionsLock);
    NextOptions = options;
}

BatchOptions TakeNextOptions()
{
    const QMutexLocker locker(&NextOptionsLock);
    BatchOptions options = NextOptions.value_or(BatchOptions{});
    NextOptions.reset();
    return options;
}

bool AddsScreenReaders(const JobRequest& request)
{
    // Copying text grants screen readers too, in the engines' words.
    return Operations::SetsPasswords(request.operation) && OwnEngineWrites(request) &&
           !(request.settings.Permissions & (Permission::ScreenReaders | Permission::CopyContents));
}

Refusal RefusalBeforeRun(const JobRequest& request, bool typedPasswordsServe)
{
    using Kind = Refusal::Kind;
    if (request.entries.isEmpty())
        return {Kind::NoFiles, JobTexts::NoFilesRefusal()};
    const bool ownCurrentPasswords =
        std::all_of(request.entries.begin(), request.entries.end(),
                    [](const JobEntry& entry) { return entry.currentPassword || entry.refusal; });
    if (Operations::OpensWithPassword(request.operation) && request.currentPasswords.isEmpty() &&
        !ownCurrentPasswords)
        return {Kind::NoCurrentPassword, JobTexts::NoCurrentPasswordRefusal()};
    if (const PasswordProblem problem = PasswordRules::Check(request.settings);
        Operations::SetsPasswords(request.operation) && typedPasswordsServe &&
        problem != PasswordProblem::None)
        return {Kind::Passwords, JobTexts::RefusalFor(request.settings)};
    if (JobLock::AnotherJobIsRunning())
        return {Kind::AnotherJob, JobTexts::AnotherJobRefusal()};
    return {};
}

JobReport RunBatch(const JobRequest& request, const OnFinished& onFinished, const BatchOptions& options)
{
    JobReport report;
    report.backupOriginals = request.settings.BackupOriginals;
    report.operation = request.operation;
    const qsizetype count = request.entries.size();
    try {
        // Room for every entry now, so that marking the rest interrupted below needs none.
        report.entries.reserve(count);
        ProtectEach(request, options, report);
    } catch (const std::exception& e) {
        qCWarning(lcJob, "job stopped at entry %lld: %s", static_cast<long long>(report.entries.size()),
                  e.what());
    } catch (...) {
        qCWarning(lcJob, "job stopped at entry %lld", static_cast<long long>(report.entries.size()));
    }
    // Whatever went wrong, the window waiting for this job must still hear that it ended.
    if (report.entries.capacity() >= count) {
        for (qsizetype i = report.entries.size(); i < count; ++i)
            report.entries.append({request.entries.at(i).path, EntryOutcome::Interrupted, {}, {}});
    }
    if (onFinished)
        onFinished(report);
    return report;
}

JobReport RunBatch(const JobRequest& request, const OnFinished& onFinished, const Hooks& hooks)
{
    BatchOptions options = TakeNextOptions();
    if (hooks.stopRequested)
        options.stopRequested = hooks.stopRequested;
    if (hooks.entryStarting)
        options.entryStarting = hooks.entryStarting;
    if (hooks.entryDone)
        options.entryDone = hooks.entryDone;
    return RunBatch(request, onFinished, options);
}

JobReport RunBatch(const ProtectionSettings& settings, const FileList& fileList, const OnFinished& onFinished)
{
    return RunBatch(JobRequest::From(settings, fileList), onFinished, Hooks{});
}

JobReport RunBatch(const ProtectionSettings& settings, const FileList& fileList, const OnFinished& onFinished,
                   const BatchOptions& options)
{
    return RunBatch(JobRequest::From(settings, fileList), onFinished, options);
}

} // namespace Batch
