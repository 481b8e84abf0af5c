#include "BatchRun.h"

#include "CompletionMessage.h"
#include "FileOps.h"
#include "JavaOptions.h"
#include "JobLock.h"
#include "OutputCheck.h"
#include "OutputNames.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace {

// Room kept free beyond the input's size before the engine may write beside it.
constexpr qint64 SpareRoom = 1 << 20;

// One of the job's hidden files beside the user's; removed on every way out unless kept. A removal
// that fails leaves a leftover, which the next job in this folder removes.
class PrivateFile
{
public:
    explicit PrivateFile(QString path) : m_path(std::move(path)) {}
    ~PrivateFile() { remove(); }
    Q_DISABLE_COPY_MOVE(PrivateFile)

    const QString& path() const { return m_path; }
    bool valid() const { return !m_path.isEmpty(); }
    void keep() { m_path.clear(); }
    void remove()
    {
        if (!m_path.isEmpty())
            (void)QFile::remove(m_path);
        m_path.clear();
    }

private:
    QString m_path;
};

class EntryProtector
{
public:
    EntryProtector(const ProtectionSettings& settings, const BatchOptions& options, QString workingFolder)
        : m_settings(settings), m_options(options), m_workingFolder(std::move(workingFolder)),
          // The engine refuses equal passwords on its command line but takes them at its prompts;
          // such a job is refused here, file by file, as the engine always did.
          m_passwordsRefused(!settings.OwnerPassword.isEmpty() &&
                             settings.OwnerPassword == settings.UserPassword)
    {
    }

    EntryOutcome Protect(const QString& inputPath)
    {
        if (!QFileInfo(m_options.engine.path).isFile())
            return EntryOutcome::EngineUnavailable;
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
            FileOps::RemoveLeftovers(folder);
        }
        // With backups off the file at that name may be the only form left of another document.
        if (QFileInfo(outputPath).exists() || QFileInfo(outputPath).isSymLink())
            return EntryOutcome::OutputTaken;
        if (m_passwordsRefused)
            return EntryOutcome::EngineRefused;
        if (!FileOps::HasRoomFor(folder, original->size + SpareRoom))
            return EntryOutcome::CannotWrite;

        const EntryOutcome written = WriteCopy(inputPath, *original, outputPath, folder);
        if (written != EntryOutcome::Protected)
            return written;
        m_outputsWritten.insert(outputKey);
        // A verified copy is in place; if the original cannot be moved or removed it simply stays
        // where it was, which loses nothing.
        if (m_settings.BackupOriginals)
            (void)FileOps::RenameNoReplace(inputPath, inputPath + BackupSuffix);
        else
            (void)QFile::remove(inputPath);
        return EntryOutcome::Protected;
    }

private:
    // The engine reads a private name of the input and writes a private output; only a copy that
    // holds the input's pages as asked, of an input nobody changed meanwhile, takes the output name.
    EntryOutcome WriteCopy(const QString& inputPath, const FileOps::FileIdentity& original,
                           const QString& outputPath, const QString& folder)
    {
        PrivateFile input(FileOps::CreatePrivateInput(inputPath, folder));
        if (!input.valid())
            return EntryOutcome::CannotWrite;
        PrivateFile copy(FileOps::CreatePrivateOutput(folder));
        if (!copy.valid())
            return EntryOutcome::CannotWrite;

        PrepareArchive();
        EntryOutcome engine = RunEngine(input.path(), copy.path(), original.size, folder, true);
        // A run with the start-up archive that failed is run again without it, and only that run
        // counts; an archive that made the difference is not used again. A run out of time is not
        // repeated: the file, not the archive, is what keeps an engine busy.
        if (engine != EntryOutcome::Protected && engine != EntryOutcome::EngineTimedOut &&
            engine != EntryOutcome::EngineUnavailable && m_archive) {
            const EntryOutcome again = RunEngine(input.path(), copy.path(), original.size, folder, false);
            if (again != engine) {
                StartupArchive::Discard(*m_archive);
                m_archive.reset();
            }
            engine = again;
        }
        if (engine != EntryOutcome::Protected)
            return engine;

        const std::optional<FileOps::FileIdentity> now = FileOps::IdentityOf(inputPath);
        if (!now || !now->sameVersionAs(original))
            return EntryOutcome::ChangedDuringRun;
        if (!FileOps::SetPermissionsLike(copy.path(), original.mode) || !FileOps::SyncFile(copy.path()))
            return EntryOutcome::CannotWrite;
        switch (FileOps::RenameNoReplace(copy.path(), outputPath)) {
        case FileOps::RenameResult::TargetTaken:
            return EntryOutcome::OutputTaken;
        case FileOps::RenameResult::Failed:
            return EntryOutcome::CannotWrite;
        case FileOps::RenameResult::Done:
            break;
        }
        copy.keep();
        // The copy's name must be on the disk before the original may go; if it cannot be made
        // sure of, the original stays where it is.
        if (!FileOps::SyncFolder(folder))
            return EntryOutcome::CannotWrite;
        return EntryOutcome::Protected;
    }

    // The start-up archive is made, or checked, once a job, right before its first engine run:
    // a job that runs no engine pays nothing for it.
    void PrepareArchive()
    {
        if (m_archivePrepared)
            return;
        m_archivePrepared = true;
        if (m_options.engine.java && m_options.quickStart)
            m_archive = StartupArchive::Prepare(m_options.engine, m_options.cacheFolder, m_workingFolder,
                                                m_options.runEngine, m_options.timeLimit);
    }

    // One engine run and the check of its copy: Protected when the copy holds the input's pages as asked.
    EntryOutcome RunEngine(const QString& input, const QString& copy, qint64 inputSize, const QString& folder,
                           bool withArchive) const
    {
        const auto run =
            m_options.runEngine(BuildEngineCommand(m_options.engine.path, input, copy, m_settings),
                                EngineOptionsFor(inputSize, withArchive));
        if (!run)
            return EntryOutcome::EngineUnavailable;
        if (run->timedOut)
            return EntryOutcome::EngineTimedOut;
        if (!run->succeeded()) {
            // An engine that failed for want of room is no fault of the file's.
            return FileOps::HasRoomFor(folder, inputSize) ? EntryOutcome::EngineRefused
                                                          : EntryOutcome::CannotWrite;
        }
        if (!OutputCheck::IsProtectedCopyOf(copy, input, m_settings))
            return EntryOutcome::CheckFailed;
        return EntryOutcome::Protected;
    }

    EngineOptions EngineOptionsFor(qint64 inputSize, bool withArchive) const
    {
        EngineOptions options;
        const qint64 mebibytes = (inputSize + (1 << 20) - 1) >> 20;
        options.timeLimit = m_options.timeLimit + m_options.timeLimitPerMiB * mebibytes;
        options.workingFolder = m_workingFolder;
        if (m_options.engine.java) {
            const QStringList archive =
                withArchive && m_archive ? QStringList{JavaOptions::UseArchive(*m_archive)} : QStringList{};
            options.environment << JavaOptions::ToolOptionsEntry(m_options.quickStart, archive);
        }
        return options;
    }

    const ProtectionSettings& m_settings;
    const BatchOptions& m_options;
    const QString m_workingFolder;
    bool m_archivePrepared = false;
    std::optional<QString> m_archive;
    const bool m_passwordsRefused;
    QSet<QString> m_outputsWritten;
    QSet<QString> m_foldersCleaned;
};

// The engine runs in a folder of the job's own, where a crashing engine's log lands instead of in
// a folder of the user's: in the work folder, else in the system's temporary folder.
std::unique_ptr<QTemporaryDir> MakeEngineFolder()
{
    auto folder = std::make_unique<QTemporaryDir>(WorkFolder() + QStringLiteral("/engine-XXXXXX"));
    if (!folder->isValid())
        folder = std::make_unique<QTemporaryDir>();
    return folder;
}

// Engine folders a killed job left; only called while holding the job lock.
void RemoveEngineFolders()
{
    static const QRegularExpression Pattern(QStringLiteral("^engine-[A-Za-z0-9]{6}$"));
    const QDir work(WorkFolder());
    for (const QString& name : work.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (Pattern.match(name).hasMatch())
            (void)QDir(work.filePath(name)).removeRecursively(); // tried again at the next job
    }
}

} // namespace

bool Batch::MarksFailureName(EntryOutcome outcome)
{
    return outcome == EntryOutcome::EngineRefused || outcome == EntryOutcome::CheckFailed;
}

bool Batch::CountsAsFailed(EntryOutcome outcome)
{
    switch (outcome) {
    case EntryOutcome::EngineRefused:
    case EntryOutcome::CheckFailed:
    case EntryOutcome::OutputTaken:
    case EntryOutcome::CannotWrite:
    case EntryOutcome::ChangedDuringRun:
    case EntryOutcome::EngineTimedOut:
        return true;
    case EntryOutcome::Protected:
    case EntryOutcome::Missing:
    case EntryOutcome::SameOutput:
    case EntryOutcome::EngineUnavailable:
    case EntryOutcome::AnotherJobRunning:
    case EntryOutcome::Interrupted:
        break;
    }
    return false;
}

int BatchOutcome::protectedFiles() const
{
    return int(std::count_if(entries.begin(), entries.end(),
                             [](const EntryReport& e) { return e.outcome == EntryOutcome::Protected; }));
}

int BatchOutcome::failedFiles() const
{
    return int(std::count_if(entries.begin(), entries.end(),
                             [](const EntryReport& e) { return Batch::CountsAsFailed(e.outcome); }));
}

int BatchOutcome::skippedFiles() const
{
    return int(entries.size()) - protectedFiles() - failedFiles();
}

bool BatchOutcome::any(EntryOutcome outcome) const
{
    return std::any_of(entries.begin(), entries.end(),
                       [outcome](const EntryReport& e) { return e.outcome == outcome; });
}

QString Batch::CompletionTextFor(const BatchOutcome& o)
{
    QString text = CompletionText;
    if (o.protectedFiles() == o.entries.size())
        return text;
    text += QLatin1Char('\n');
    if (o.any(EntryOutcome::Interrupted))
        text += QStringLiteral("加密过程意外中断。");
    else if (o.any(EntryOutcome::AnotherJobRunning))
        text += QStringLiteral("另一个加密任务正在进行。");
    else if (o.any(EntryOutcome::EngineUnavailable))
        text += QStringLiteral("加密程序无法运行。");
    text += QStringLiteral("成功加密 %1 个文件，失败 %2 个，跳过 %3 个。")
                .arg(o.protectedFiles())
                .arg(o.failedFiles())
                .arg(o.skippedFiles());
    return text;
}

QString Batch::ReasonText(EntryOutcome outcome)
{
    switch (outcome) {
    case EntryOutcome::Protected:
        return QStringLiteral("已加密");
    case EntryOutcome::EngineRefused:
        return QStringLiteral("文件不是 PDF 或已设置打开密码");
    case EntryOutcome::CheckFailed:
        return QStringLiteral("加密后的文件未通过检查，原文件未改动");
    case EntryOutcome::OutputTaken:
        return QStringLiteral("已存在同名加密文件，未覆盖；如需重新加密，请先移走旧的加密文件");
    case EntryOutcome::CannotWrite:
        return QStringLiteral("目录不可写或空间不足");
    case EntryOutcome::ChangedDuringRun:
        return QStringLiteral("文件在加密过程中被修改");
    case EntryOutcome::EngineTimedOut:
        return QStringLiteral("加密程序长时间没有完成，文件可能已损坏");
    case EntryOutcome::Missing:
        return QStringLiteral("文件不存在");
    case EntryOutcome::SameOutput:
        return QStringLiteral("与前一个文件的加密文件同名");
    case EntryOutcome::EngineUnavailable:
        return QStringLiteral("加密程序无法运行");
    case EntryOutcome::AnotherJobRunning:
        return QStringLiteral("另一个加密任务正在进行");
    case EntryOutcome::Interrupted:
        return QStringLiteral("加密过程意外中断");
    }
    return {};
}

QString Batch::OneLine(const QString& path)
{
    QString line = path;
    return line.replace(QLatin1Char('\r'), QChar(0x23CE)).replace(QLatin1Char('\n'), QChar(0x23CE));
}

QString Batch::DetailTextFor(const BatchOutcome& outcome)
{
    QStringList lines;
    for (const EntryReport& entry : outcome.entries) {
        if (entry.outcome != EntryOutcome::Protected)
            lines << OneLine(entry.path) + QStringLiteral("：") + ReasonText(entry.outcome);
    }
    return lines.join(QLatin1Char('\n'));
}

BatchOutcome RunBatch(const ProtectionSettings& settings, const FileList& fileList,
                      const std::function<void()>& onFinished, const BatchOptions& options)
{
    BatchOutcome outcome;
    try {
        const JobLock lock;
        if (lock.heldElsewhere()) {
            for (const QString& path : fileList)
                outcome.entries.append({path, EntryOutcome::AnotherJobRunning});
        } else {
            // A failed write shows up below as a missing engine, entry by entry.
            if (options.engine.embedded)
                (void)ExtractEngine(options.engine.path);
            const auto removeEngine = qScopeGuard([&] {
                if (options.engine.embedded)
                    (void)QFile::remove(options.engine.path); // gone already if it was never written
            });
            RemoveEngineFolders();
            const std::unique_ptr<QTemporaryDir> engineFolder = MakeEngineFolder();
            EntryProtector protector(settings, options, engineFolder->path());
            for (const QString& currentInputPath : fileList) {
                const EntryOutcome result = protector.Protect(currentInputPath);
                // Left under its own name if the failure name is taken; the result changes nothing.
                if (Batch::MarksFailureName(result))
                    (void)FileOps::RenameNoReplace(currentInputPath, currentInputPath + FailureSuffix);
                outcome.entries.append({currentInputPath, result});
            }
        }
    } catch (...) {
        // Whatever went wrong, the window waiting for this job must still hear that it ended.
        for (qsizetype i = outcome.entries.size(); i < fileList.size(); ++i)
            outcome.entries.append({fileList.at(i), EntryOutcome::Interrupted});
    }
    CompletionMessage::Set(Batch::CompletionTextFor(outcome));
    if (onFinished)
        onFinished();
    return outcome;
}
