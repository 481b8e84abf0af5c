// Whole batch runs against the real engine, checked on disk and with qpdf afterwards.
#include "BatchRun.h"
#include "BuildSettings.h"
#include "JobLock.h"
#include "JobTexts.h"
#include "Operation.h"
#include "OutputNames.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <array>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
const QString Owner = QStringLiteral("owner-pw");
const QString Failed = OutputNames::FailureSuffix;
const QString Backup = OutputNames::BackupSuffix;
using Outcomes = QList<EntryOutcome>;

// An access list as the system stores it: tag, permission bits and user or group (Nobody where
// the tag names none).
constexpr quint32 Nobody = quint32(-1);
struct AclEntry
{
    quint16 tag;
    quint16 perm;
    quint32 id;
};
QByteArray AccessList(std::initializer_list<AclEntry> entries)
{
    const quint32 version = 2;
    QByteArray acl(reinterpret_cast<const char*>(&version), 4);
    for (const AclEntry& e : entries) {
        acl.append(reinterpret_cast<const char*>(&e.tag), 2)
            .append(reinterpret_cast<const char*>(&e.perm), 2);
        acl.append(reinterpret_cast<const char*>(&e.id), 4);
    }
    return acl;
}

// The rows of a test that runs with backups on and with them off.
void BackupRows()
{
    QTest::addColumn<bool>("backup");
    QTest::newRow("backups on") << true;
    QTest::newRow("backups off") << false;
}

// The password that opens the inputs of a change or an unprotect job.
const QString OldOwner = QStringLiteral("old-pw");

// A one-page document with `text`, as the operation takes its inputs: plain to be protected,
// protected with OldOwner to be changed or have its protection taken off.
void WriteInput(const QString& path, const QString& text, Operation operation)
{
    if (operation == Operation::Protect) {
        WriteSamplePdf(path, text);
        return;
    }
    WriteSamplePdf(path + ".plain", text);
    EncryptWithQpdf(path + ".plain", path, "", OldOwner, "256");
    QFile::remove(path + ".plain");
}

// Writes a one-page document with `text` over the file at `path` in place, as long as it was, and
// puts its times back: the same device, inode, size and times, other bytes.
void EditInPlace(const QString& path, const QString& text, Operation operation)
{
    struct stat before
    {
    };
    QVERIFY(::stat(QFile::encodeName(path).constData(), &before) == 0);
    WriteInput(path + ".new", text, operation);
    const QByteArray bytes = ReadAll(path + ".new");
    QFile::remove(path + ".new");
    QCOMPARE(bytes.size(), qsizetype(before.st_size));
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    QVERIFY(fd >= 0);
    QCOMPARE(::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0), ssize_t(bytes.size()));
    ::close(fd);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

// The names in a folder as bytes: Qt leaves out names that are not valid UTF-8.
QList<QByteArray> RawNamesIn(const QByteArray& folder)
{
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(dir);
    }
    return names;
}

// Protected, failed and skipped, as the end message counts them.
using Counts = std::array<int, 3>;
Counts CountsOf(const JobReport& outcome)
{
    return {outcome.protectedFiles(), outcome.failedFiles(), outcome.skippedFiles()};
}

Outcomes OutcomesOf(const JobReport& outcome)
{
    Outcomes list;
    for (const EntryReport& entry : outcome.entries)
        list << entry.outcome;
    return list;
}

// Something another program, or the engine, does to the files while the batch runs.
enum class Fault
{
    ListedFileAtAnotherEntrysOutputName,
    OutputNameLeftByAnEarlierRun,
    OutputNameTakenWhileTheEngineRuns,
    OneFolderByTwoPaths,
    LinkedFolder,
    NameWithoutExtension,
    ReplacedDuringTheRun,
    SavedOverDuringTheRun,
    MovedAwayDuringTheRun,
    ReplacedByAPipeDuringTheRun,
    ListedFileIsAPipe,
    RelativeEntryLikeAHandle,
    AwkwardNames,
    LeftoversOfAKilledRun,
    AnotherJobHoldsTheLock,
    FolderNotWritable,
    FolderOnAReadOnlyDisk,
    DiskFullBeforeTheRun,
    DiskFillsWhileTheEngineWrites,
    EngineCannotStart,
    TruncatedOutput,
    CopyWithoutEncryption,
    CopyUnderAnotherPassword,
    CopyWithAWrongUserPassword,
    CopyGrantingEveryRight,
    CopyWhoseUserPasswordIsTheOwners,
    CopyWithAnUnaskedUserPassword,
    EngineFailsItself,
    EngineWithoutMemory,
    CopyWithAnEmptiedPage,
    GoodCopyButFailureStatus,
    PictureEntryPointsAtTheFont,
    InputTheReaderRepaired,
    NewVersionSavedAsTheOriginalIsMoved,
    NewVersionSavedBeforeTheFailureName,
    MovedAwayBeforeTheFailureName,
    EditedInPlaceBeforeTheOriginalMoves,
    EditedInPlaceBeforeTheOriginalIsRemoved,
    OpenForWritingWhenTheOriginalIsRemoved,
    EditedInPlaceBeforeTheFailureName,
    EngineKilledBySignal,
    LauncherReportsItsEngineKilled,
};
} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Outcomes)
Q_DECLARE_METATYPE(EntryOutcome)

class TestBatchRun : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void backupOn();
    void backupOff();
    void rejectedInputIsMarkedFailed_data();
    void rejectedInputIsMarkedFailed();
    void ownerEqualToUserFailsEveryFile();
    void sameFileListedTwice();
    void backupNameAlreadyTaken();
    void failureNameTooLong();
    void nothingIsLostUnderAnyFault_data();
    void nothingIsLostUnderAnyFault();
    void passwordsReachTheCopyExactly_data();
    void passwordsReachTheCopyExactly();
    void copyIsNeverMoreOpenThanTheOriginal_data();
    void copyIsNeverMoreOpenThanTheOriginal();
    void namesThatAreNotUtf8_data();
    void namesThatAreNotUtf8();
    void copyKeepsTheOriginalsAccessListAndOwner();
    void emptyList();
    void missingEngine();
    void theSystemsReasonIsKept_data();
    void theSystemsReasonIsKept();
    void eachEntryItsOwnPasswords();
    void aCopyThatOpensWithoutItsUserPasswordFails();
    void changeAndUnprotectManyFiles_data();
    void changeAndUnprotectManyFiles();
    void protectedButTheOriginalCannotBeMoved_data();
    void protectedButTheOriginalCannotBeMoved();
    void aFolderTurnedReadOnlyIsNoFaultOfTheFile_data();
    void aFolderTurnedReadOnlyIsNoFaultOfTheFile();
    void aFoldersDefaultListOpensNoCopy_data();
    void aFoldersDefaultListOpensNoCopy();
    void theCopyIsJudgedByWhatReadersSee_data();
    void theCopyIsJudgedByWhatReadersSee();
    void documentsThatMustStayAsTheyAre_data();
    void documentsThatMustStayAsTheyAre();

private:
    // Runs the job and checks what every job owes its caller; use it through RUN_JOB.
    void Run(JobReport& report, const FileList& files,
             const EngineRunner& runner = EngineProcess::RunAndWait);
    QString Path(const QString& name) const { return m_dir->filePath(name); }
    void VerifyProtected(const QString& name) const;
    // Remembers a file whose bytes must still exist after the run; `text` is what its page says.
    void Keep(const QString& name, const QString& text);
    void VerifyNothingLost() const;
    void VerifyNothingHidden() const;

    // A signature made with poppler and a certificate of the test's own; false where neither can be had.
    bool Sign(const QString& input, const QString& output);
    bool SignatureValid(const QString& path) const;

    QTemporaryDir m_signing;
    bool m_canSign = false;
    std::unique_ptr<ScopedDataHome> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    ProtectionSettings m_settings;
    Operation m_operation = Operation::Protect; // what the job does, for the tests run for each
    QList<std::pair<QByteArray, QString>> m_kept;
    QString m_previousFolder;
    std::function<void(const QString&)> m_beforeOriginalMoves;
    std::function<void(const QString&)> m_beforeOriginalRemoved;
    std::function<FileOps::Status(const QString&)> m_syncCopy = FileOps::SyncFile;
    QString m_outputFolder; // empty: copies beside their originals
};

// Runs the job into a new report `name`; when a check of the run fails, the test ends there.
#define RUN_JOB(name, ...)                                                                                   \
    JobReport name;                                                                                          \
    Run(name, __VA_ARGS__);                                                                                  \
    if (QTest::currentTestFailed())                                                                          \
    return

void TestBatchRun::initTestCase()
{
    ::umask(022);
    // A certificate database and a self-signed signing certificate of the test's own.
    const QString db = "sql:" + m_signing.path();
    WriteFile(m_signing.filePath("noise"), QByteArray(64, 'n') + QByteArray::number(::getpid()));
    m_canSign = QProcess::execute("certutil", {"-N", "-d", db, "--empty-password"}) == 0 &&
                QProcess::execute("certutil", {"-S", "-s", "CN=Sealwright Test", "-n", "signer", "-x", "-t",
                                               "CT,C,C", "-k", "rsa", "-g", "2048", "-d", db, "-z",
                                               m_signing.filePath("noise"), "-v", "12"}) == 0;
}

bool TestBatchRun::Sign(const QString& input, const QString& output)
{
    return m_canSign && QProcess::execute("pdfsig", {"-add-signature", "-nssdir", "sql:" + m_signing.path(),
                                                     "-nick", "signer", input, output}) == 0;
}

bool TestBatchRun::SignatureValid(const QString& path) const
{
    QProcess pdfsig;
    pdfsig.start("pdfsig", {"-nssdir", "sql:" + m_signing.path(), path});
    pdfsig.waitForFinished(60000);
    return pdfsig.readAllStandardOutput().contains("Signature is Valid.");
}

void TestBatchRun::init()
{
    m_home = std::make_unique<ScopedDataHome>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = {};
    m_settings.OwnerPassword = Owner;
    m_settings.BackupOriginals = true;
    m_operation = Operation::Protect;
    m_kept.clear();
    m_beforeOriginalMoves = {};
    m_beforeOriginalRemoved = {};
    m_syncCopy = FileOps::SyncFile;
    m_outputFolder.clear();
    m_previousFolder = QDir::currentPath();
}

void TestBatchRun::cleanup()
{
    QDir::setCurrent(m_previousFolder);
    SetFolderWritable(m_dir->path(), true);
    if (!m_outputFolder.isEmpty())
        SetFolderWritable(m_outputFolder, true);
    m_dir.reset();
    m_home.reset();
}

void TestBatchRun::Run(JobReport& report, const FileList& files, const EngineRunner& runner)
{
    int finished = 0;
    QList<EntryReport> handed;
    BatchOptions options;
    options.runEngine = runner;
    options.beforeOriginalMoves = m_beforeOriginalMoves;
    options.beforeOriginalRemoved = m_beforeOriginalRemoved;
    options.syncCopy = m_syncCopy;
    JobRequest request = JobRequest::From(m_settings, files);
    request.operation = m_operation;
    request.currentPasswords = {OldOwner};
    request.outputFolder = m_outputFolder;
    report = Batch::RunBatch(
        request,
        [&](const JobReport& o) {
            ++finished;
            handed = o.entries;
        },
        options);
    QCOMPARE(finished, 1);
    // The window is handed exactly what the job returns.
    QCOMPARE(OutcomesOf(JobReport{handed}), OutcomesOf(report));
    QCOMPARE(report.entries.size(), files.size());
}

void TestBatchRun::VerifyProtected(const QString& name) const
{
    const QpdfReport report = InspectWithQpdf(Path(name), Owner);
    if (m_operation == Operation::Unprotect) {
        QVERIFY2(report.readable && !report.encrypted, qPrintable(name));
        return;
    }
    QVERIFY2(report.encrypted && report.ownerPasswordMatched, qPrintable(name));
    QCOMPARE(report.bits, 128);
}

void TestBatchRun::Keep(const QString& name, const QString& text)
{
    m_kept.append({ReadAll(Path(name)), text});
}

void TestBatchRun::VerifyNothingLost() const
{
    QList<QByteArray> present;
    QStringList copies;
    QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        present << ReadAll(file);
        if (file.endsWith(Operations::CopySuffix(m_operation) + OutputNames::OutputExtension))
            copies << file;
    }
    for (const auto& [bytes, text] : m_kept) {
        if (present.contains(bytes))
            continue;
        // Deleted, as it should be only with backups off and only behind a copy holding its page.
        QVERIFY2(!m_settings.BackupOriginals, qPrintable("lost: " + text));
        const QByteArray shown = "(" + text.toLatin1() + ") Tj";
        const bool held = std::any_of(copies.begin(), copies.end(), [&shown](const QString& copy) {
            return DecryptedWithQpdf(copy, Owner).contains(shown);
        });
        QVERIFY2(held, qPrintable("lost: " + text));
    }
}

void TestBatchRun::VerifyNothingHidden() const
{
    QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        QVERIFY2(!name.startsWith(".sealwright"), qPrintable(name));
    }
}

void TestBatchRun::backupOn()
{
    WriteSamplePdf(Path("a.pdf"), "first");
    WriteSamplePdf(Path("合同 b.pdf"), "second");
    const QByteArray original = ReadAll(Path("a.pdf"));
    RUN_JOB(outcome, {Path("a.pdf"), Path("合同 b.pdf")});
    QCOMPARE(OutcomesOf(outcome), (Outcomes{EntryOutcome::Protected, EntryOutcome::Protected}));
    QCOMPARE(outcome.protectedFiles(), 2);
    QCOMPARE(FilesIn(m_dir->path()), (QStringList{"a.pdf" + Backup, "a（已加密）.pdf", "合同 b.pdf" + Backup,
                                                  "合同 b（已加密）.pdf"}));
    VerifyProtected("a（已加密）.pdf");
    VerifyProtected("合同 b（已加密）.pdf");
    QCOMPARE(ReadAll(Path("a.pdf" + Backup)), original);
    QCOMPARE(QFileInfo(Path("a（已加密）.pdf")).permissions() & 0x0FFF, QFile::Permissions(0x0644));
}

void TestBatchRun::backupOff()
{
    m_settings.BackupOriginals = false;
    WriteSamplePdf(Path("a.pdf"));
    RUN_JOB(outcome, {Path("a.pdf")});
    QCOMPARE(outcome.protectedFiles(), 1);
    QCOMPARE(FilesIn(m_dir->path()), QStringList{"a（已加密）.pdf"});
    VerifyProtected("a（已加密）.pdf");
    // The same list again: its copy says where the document went, as with backups on.
    RUN_JOB(again, {Path("a.pdf")});
    QCOMPARE(OutcomesOf(again), Outcomes{EntryOutcome::ProtectedEarlier});
}

void TestBatchRun::rejectedInputIsMarkedFailed_data()
{
    QTest::addColumn<bool>("backup");
    QTest::addColumn<QString>("userPassword"); // of an encrypted input; null: not a PDF at all
    QTest::addColumn<EntryOutcome>("outcome");
    QTest::newRow("already has a user password") << true << "u" << EntryOutcome::AlreadyEncrypted;
    // Such a file opens without a password, and an engine would replace its restrictions.
    QTest::newRow("already has an owner password only") << false << "" << EntryOutcome::AlreadyEncrypted;
    QTest::newRow("not a PDF") << true << QString() << EntryOutcome::EngineRefused;
    QTest::newRow("not a PDF, backups off") << false << QString() << EntryOutcome::EngineRefused;
}

void TestBatchRun::rejectedInputIsMarkedFailed()
{
    QFETCH(bool, backup);
    QFETCH(QString, userPassword);
    QFETCH(EntryOutcome, outcome);
    m_settings.BackupOriginals = backup;
    if (!userPassword.isNull()) {
        WriteSamplePdf(Path("plain.pdf"));
        EncryptWithQpdf(Path("plain.pdf"), Path("a.pdf"), userPassword, "o");
        QFile::remove(Path("plain.pdf"));
    } else {
        WriteFile(Path("a.pdf"), "no PDF at all");
    }
    const QByteArray original = ReadAll(Path("a.pdf"));
    RUN_JOB(result, {Path("a.pdf")});
    QCOMPARE(OutcomesOf(result), Outcomes{outcome});
    QCOMPARE(FilesIn(m_dir->path()), QStringList{"a.pdf" + Failed});
    QCOMPARE(ReadAll(Path("a.pdf" + Failed)), original);
    QCOMPARE(CountsOf(result), (Counts{0, 1, 0}));
}

void TestBatchRun::ownerEqualToUserFailsEveryFile()
{
    m_settings.UserPassword = Owner;
    WriteSamplePdf(Path("a.pdf"));
    WriteSamplePdf(Path("b.pdf"));
    RUN_JOB(outcome, {Path("a.pdf"), Path("b.pdf")});
    QCOMPARE(OutcomesOf(outcome), (Outcomes{EntryOutcome::EngineRefused, EntryOutcome::EngineRefused}));
    QCOMPARE(FilesIn(m_dir->path()), (QStringList{"a.pdf" + Failed, "b.pdf" + Failed}));
}

void TestBatchRun::sameFileListedTwice()
{
    WriteSamplePdf(Path("a.pdf"));
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    // Listed again by name, by another way to the same name, and by another name of the same file.
    QVERIFY(::link(QFile::encodeName(Path("a.pdf")), QFile::encodeName(Path("linked.pdf"))) == 0);
    const FileList list{Path("a.pdf"), Path("a.pdf"), Path("sub/../a.pdf"), Path("linked.pdf")};
    RUN_JOB(outcome, list);
    using O = EntryOutcome;
    QCOMPARE(OutcomesOf(outcome),
             (Outcomes{O::Protected, O::SameFileDone, O::SameFileDone, O::SameFileDone}));
    QCOMPARE(FilesIn(m_dir->path()), (QStringList{"a.pdf" + Backup, "a（已加密）.pdf", "linked.pdf"}));
    QCOMPARE(CountsOf(outcome), (Counts{1, 0, 3}));
    // The same list again, the next day: its file was protected then, not lost now.
    RUN_JOB(again, {Path("a.pdf"), Path("gone.pdf")});
    QCOMPARE(OutcomesOf(again), (Outcomes{O::ProtectedEarlier, O::Missing}));
}

void TestBatchRun::backupNameAlreadyTaken()
{
    WriteSamplePdf(Path("a.pdf"));
    WriteFile(Path("a.pdf" + Backup), "earlier backup");
    const QByteArray original = ReadAll(Path("a.pdf"));
    RUN_JOB(outcome, {Path("a.pdf")});
    QCOMPARE(outcome.protectedFiles(), 1);
    // Protected, and the user is told the original is still in its place.
    QCOMPARE(outcome.entries.first().notices,
             (QList<EntryNotice>{{EntryNotice::Kind::OriginalLeftInPlace, EEXIST}}));
    QCOMPARE(FilesIn(m_dir->path()), (QStringList{"a.pdf", "a.pdf" + Backup, "a（已加密）.pdf"}));
    QCOMPARE(ReadAll(Path("a.pdf")), original);
    QCOMPARE(ReadAll(Path("a.pdf" + Backup)), QByteArray("earlier backup"));
    VerifyProtected("a（已加密）.pdf");
}

void TestBatchRun::failureNameTooLong()
{
    // 236 + 4 bytes fits a file name, and so does its protected copy (+19), but not the failure name.
    const QString name = QString(236, QChar('n')) + ".pdf";
    WriteFile(Path(name), "rejected by the engine");
    RUN_JOB(outcome, {Path(name)});
    QCOMPARE(OutcomesOf(outcome), Outcomes{EntryOutcome::EngineRefused});
    QCOMPARE(FilesIn(m_dir->path()), QStringList{name});
}

void TestBatchRun::nothingIsLostUnderAnyFault_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("backup");
    QTest::addColumn<bool>("intoFolder");
    QTest::addColumn<Outcomes>("outcomes");
    using O = EntryOutcome;
    // Every row for each operation it can happen to: a damaged input is protected only (a protected
    // one is repaired by the writer that protected it), and a copy's passwords are asked of protect
    // and change only. Change and unprotect are always the own engine's, which refuses a request
    // whose user password is the owner's itself.
    // And for each destination: beside the original, and into an output folder, where no original
    // is ever moved, so that the faults of moving one (and of names beside it) cannot happen there.
    const auto add = [](const char* name, Fault fault, bool backup, Outcomes outcomes, bool alsoIntoFolder) {
        for (const Operation operation : {Operation::Protect, Operation::Change, Operation::Unprotect}) {
            const bool damagedInput = fault == Fault::PictureEntryPointsAtTheFont ||
                                      fault == Fault::InputTheReaderRepaired ||
                                      fault == Fault::CopyWithoutEncryption;
            const bool newPasswords =
                fault == Fault::CopyUnderAnotherPassword || fault == Fault::CopyWithAWrongUserPassword ||
                fault == Fault::CopyGrantingEveryRight || fault == Fault::CopyWhoseUserPasswordIsTheOwners ||
                fault == Fault::CopyWithAnUnaskedUserPassword;
            if ((damagedInput && operation != Operation::Protect) ||
                (newPasswords && operation == Operation::Unprotect))
                continue;
            if (fault == Fault::CopyWhoseUserPasswordIsTheOwners && operation != Operation::Protect)
                outcomes = {O::EngineRefused};
            if (fault == Fault::EngineWithoutMemory && operation != Operation::Protect)
                outcomes = {O::Protected};
            QTest::addRow("%s: %s, backups %s", qPrintable(Operations::Verb(operation)), name,
                          backup ? "on" : "off")
                << operation << fault << backup << false << outcomes;
            const bool besideOnly = fault == Fault::ListedFileAtAnotherEntrysOutputName ||
                                    fault == Fault::OutputNameLeftByAnEarlierRun ||
                                    fault == Fault::NewVersionSavedAsTheOriginalIsMoved ||
                                    fault == Fault::EditedInPlaceBeforeTheOriginalMoves ||
                                    fault == Fault::EditedInPlaceBeforeTheOriginalIsRemoved ||
                                    fault == Fault::OpenForWritingWhenTheOriginalIsRemoved;
            if (!alsoIntoFolder || besideOnly)
                continue;
            Outcomes intoFolder = outcomes;
            // Two names that make one copy name beside them keep their own names in the folder (the
            // second file is a plain one, which change and unprotect leave alone).
            if (fault == Fault::OneFolderByTwoPaths || fault == Fault::LinkedFolder ||
                fault == Fault::NameWithoutExtension)
                intoFolder = {O::Protected, operation == Operation::Protect ? O::Protected : O::NotEncrypted};
            // The repaired original stays in place, as every original does there.
            if (intoFolder == Outcomes{O::ProtectedOriginalKept})
                intoFolder = {O::ProtectedInputRepaired};
            // Nothing is renamed after a refusal, so a change after it is no longer seen.
            if (fault == Fault::NewVersionSavedBeforeTheFailureName ||
                fault == Fault::MovedAwayBeforeTheFailureName ||
                fault == Fault::EditedInPlaceBeforeTheFailureName)
                intoFolder = {O::EngineRefused};
            QTest::addRow("%s: %s, into an output folder", qPrintable(Operations::Verb(operation)), name)
                << operation << fault << backup << true << intoFolder;
        }
    };
    const auto both = [&add](const char* name, Fault fault, const Outcomes& outcomes) {
        add(name, fault, true, outcomes, true);
        add(name, fault, false, outcomes, false);
    };
    const auto once = [&add](const char* name, Fault fault, bool backup, const Outcomes& outcomes) {
        add(name, fault, backup, outcomes, true);
    };
    both("a listed file at another entry's output name", Fault::ListedFileAtAnotherEntrysOutputName,
         {O::OutputTaken, O::Protected});
    both("output name left by an earlier run", Fault::OutputNameLeftByAnEarlierRun, {O::OutputTaken});
    both("output name taken while the engine runs", Fault::OutputNameTakenWhileTheEngineRuns,
         {O::OutputTaken});
    once("one folder by two paths", Fault::OneFolderByTwoPaths, false, Outcomes{O::Protected, O::SameOutput});
    once("a linked folder", Fault::LinkedFolder, false, Outcomes{O::Protected, O::SameOutput});
    once("a name without extension", Fault::NameWithoutExtension, false,
         Outcomes{O::Protected, O::SameOutput});
    both("replaced during the run", Fault::ReplacedDuringTheRun, {O::ChangedDuringRun});
    both("saved over during the run", Fault::SavedOverDuringTheRun, {O::ChangedDuringRun});
    both("moved away during the run", Fault::MovedAwayDuringTheRun, {O::ChangedDuringRun});
    // A pipe where the file was: never opened to wait on, never renamed.
    both("replaced by a named pipe during the run", Fault::ReplacedByAPipeDuringTheRun,
         {O::ChangedDuringRun});
    both("a listed file that is a named pipe", Fault::ListedFileIsAPipe, {O::NotRegularFile});
    once("a relative entry that reads like a handle", Fault::RelativeEntryLikeAHandle, false,
         Outcomes{O::Protected});
    once("names the engine could misread", Fault::AwkwardNames, false, Outcomes(6, O::Protected));
    once("leftovers of a killed run", Fault::LeftoversOfAKilledRun, true, Outcomes{O::Protected});
    both("another job holds the lock", Fault::AnotherJobHoldsTheLock, {O::AnotherJobRunning});
    once("folder takes no new file", Fault::FolderNotWritable, false, Outcomes{O::NoPermission});
    once("folder on a read-only disk", Fault::FolderOnAReadOnlyDisk, false, Outcomes{O::ReadOnlyDisk});
    once("disk full before the run", Fault::DiskFullBeforeTheRun, false, Outcomes{O::NoRoom});
    both("disk fills while the engine writes", Fault::DiskFillsWhileTheEngineWrites, {O::NoRoom});
    once("engine cannot start", Fault::EngineCannotStart, false, Outcomes{O::EngineUnavailable});
    both("output cut short, status 0", Fault::TruncatedOutput, {O::CheckFailed});
    once("copy without encryption, status 0", Fault::CopyWithoutEncryption, false, Outcomes{O::CheckFailed});
    once("copy under another owner password, status 0", Fault::CopyUnderAnotherPassword, false,
         Outcomes{O::CheckFailed});
    both("copy with a page's content emptied, status 0", Fault::CopyWithAnEmptiedPage, {O::CheckFailed});
    // Copies that open, but not as asked: each is refused and its original kept.
    both("copy with a wrong user password", Fault::CopyWithAWrongUserPassword, {O::CheckFailed});
    both("copy granting every right where printing was asked", Fault::CopyGrantingEveryRight,
         {O::CheckFailed});
    // The own engine refuses such a request itself; either way the original is kept.
    both("copy whose user password is the owner's", Fault::CopyWhoseUserPasswordIsTheOwners,
         {BuildSettings::OwnEngineForAes128 ? O::EngineRefused : O::CheckFailed});
    both("copy needing a user password nobody asked for", Fault::CopyWithAnUnaskedUserPassword,
         {O::CheckFailed});
    both("the engine fails itself", Fault::EngineFailsItself, {O::EngineFailed});
    // The Java runtime cannot reserve its memory and says so; the own engine needs less and protects.
    both("the engine has little memory to run in", Fault::EngineWithoutMemory,
         {BuildSettings::OwnEngineForAes128 ? O::Protected : O::EngineFailed});
    once("good copy, failure status", Fault::GoodCopyButFailureStatus, false, Outcomes{O::EngineRefused});
    // The Java engine reads the font as the picture; the own engine repairs the table as qpdf does.
    both("a damaged file whose picture entry points at its font", Fault::PictureEntryPointsAtTheFont,
         {BuildSettings::OwnEngineForAes128 ? O::ProtectedOriginalKept : O::CheckFailed});
    both("an input the reader had to repair", Fault::InputTheReaderRepaired, {O::ProtectedOriginalKept});
    both("a new version saved as the original is moved", Fault::NewVersionSavedAsTheOriginalIsMoved,
         {O::ChangedDuringRun});
    both("a new version saved before a refused file gets the failure name",
         Fault::NewVersionSavedBeforeTheFailureName, {O::ChangedDuringRun});
    both("moved away before a refused file gets the failure name", Fault::MovedAwayBeforeTheFailureName,
         {O::ChangedDuringRun});
    // Written in place at the same size with its times put back, as `rsync --inplace -t` does:
    // nothing but its bytes tells it from the version the engine read.
    both("edited in place before the original is moved", Fault::EditedInPlaceBeforeTheOriginalMoves,
         {O::ChangedDuringRun});
    once("edited in place before the original is removed", Fault::EditedInPlaceBeforeTheOriginalIsRemoved,
         false, Outcomes{O::ChangedDuringRun});
    once("open for writing elsewhere when the original is removed",
         Fault::OpenForWritingWhenTheOriginalIsRemoved, false, Outcomes{O::ChangedDuringRun});
    both("edited in place before a refused file gets the failure name",
         Fault::EditedInPlaceBeforeTheFailureName, {O::ChangedDuringRun});
    once("engine killed by a signal", Fault::EngineKilledBySignal, false, Outcomes{O::EngineKilled});
    once("launcher reports its engine killed", Fault::LauncherReportsItsEngineKilled, false,
         Outcomes{O::EngineKilled});
}

void TestBatchRun::nothingIsLostUnderAnyFault()
{
    QFETCH(Operation, operation);
    QFETCH(Fault, fault);
    QFETCH(bool, backup);
    QFETCH(bool, intoFolder);
    QFETCH(Outcomes, outcomes);
    m_operation = operation;
    m_settings.BackupOriginals = backup;
    const QString a = Path("a.pdf");
    WriteInput(a, "a", operation);
    // Where a listed file's copy goes, relative to the test's folder; the disk rows put the output
    // folder on the small disk instead.
    QString outputName = "out";
    const auto copyOf = [&](const QString& path) {
        return intoFolder ? outputName + "/" + QFileInfo(path).fileName()
                          : QFileInfo(OutputNames::OutputPathFor(path, operation)).fileName();
    };
    if (intoFolder) {
        m_outputFolder = Path(outputName);
        QVERIFY(QDir().mkdir(m_outputFolder));
    }
    // The names the job gives beside a file of the folder, for this operation.
    QString aCopy = copyOf(a);
    const QString Failed = Operations::FailureSuffix(operation);
    const QString Backup = Operations::BackupSuffix(operation);
    FileList list{a};
    bool keepListed = true; // false where the case itself changes or renames a.pdf
    EngineRunner runner = EngineProcess::RunAndWait;
    std::unique_ptr<JobLock> otherJob;
    std::unique_ptr<QFile> writer; // another program's, open on the original
    std::unique_ptr<ScopedSmallDisk> disk;
    // a.pdf on a small disk of its own.
    const auto onSmallDisk = [&](qint64 bytes) {
        disk = std::make_unique<ScopedSmallDisk>(Path("disk"), bytes);
        if (!disk->mounted())
            return false;
        if (intoFolder) {
            // The copies' disk is the small one; the original stays where it is.
            outputName = "disk";
            m_outputFolder = Path(outputName);
            aCopy = copyOf(a);
            return true;
        }
        WriteInput(Path("disk/a.pdf"), "a", operation);
        Keep("disk/a.pdf", "a");
        keepListed = false;
        list = {Path("disk/a.pdf")};
        return true;
    };
    // What another program does to the listed file while the engine runs.
    const auto meanwhile = [&](std::function<void()> change) {
        return [change](const EngineCommand& command, const EngineOptions& options) {
            const auto run = EngineProcess::RunAndWait(command, options);
            change();
            return run;
        };
    };
    // The real engine, with its output tampered with afterwards, or its command changed.
    const auto tampered = [](std::function<void(EngineCommand&)> before,
                             std::function<void(const QString&)> after, int status = 0) {
        return [=](EngineCommand command, const EngineOptions& options) {
            const QString output = command.at(3).text;
            if (before)
                before(command);
            auto run = EngineProcess::RunAndWait(command, options);
            if (after)
                after(output);
            if (run && status)
                run->exitStatus = status;
            return run;
        };
    };

    switch (fault) {
    case Fault::ListedFileAtAnotherEntrysOutputName:
        WriteInput(Path(aCopy), "plain file named like a copy", operation);
        Keep(aCopy, "plain file named like a copy");
        list << Path(aCopy);
        break;
    case Fault::OutputNameLeftByAnEarlierRun:
        WriteSamplePdf(Path(aCopy), "earlier copy");
        Keep(aCopy, "earlier copy");
        QVERIFY(QFile::rename(a, Path("a.PDF")));
        Keep("a.PDF", "a");
        keepListed = false;
        list = {Path("a.PDF")};
        break;
    case Fault::OutputNameTakenWhileTheEngineRuns:
        runner = meanwhile([&] {
            WriteSamplePdf(Path(aCopy), "saved meanwhile by another program");
            Keep(aCopy, "saved meanwhile by another program");
        });
        break;
    case Fault::OneFolderByTwoPaths:
        WriteSamplePdf(Path("a.PDF"), "upper");
        Keep("a.PDF", "upper");
        list << m_dir->path() + "/./a.PDF";
        break;
    case Fault::LinkedFolder:
        WriteSamplePdf(Path("a.PDF"), "upper");
        Keep("a.PDF", "upper");
        QVERIFY(QFile::link(m_dir->path(), Path("linked")));
        list << Path("linked/a.PDF");
        break;
    case Fault::NameWithoutExtension:
        WriteSamplePdf(Path("a"), "bare");
        Keep("a", "bare");
        list << Path("a");
        break;
    case Fault::ReplacedDuringTheRun:
        keepListed = false;
        runner = meanwhile([&] {
            WriteSamplePdf(Path("new.tmp"), "saved by another program");
            QVERIFY(::rename(QFile::encodeName(Path("new.tmp")), QFile::encodeName(a)) == 0);
            Keep("a.pdf", "saved by another program");
        });
        break;
    case Fault::SavedOverDuringTheRun:
        keepListed = false;
        runner = meanwhile([&] {
            QFile file(a);
            QVERIFY(file.open(QIODevice::Append));
            file.write("% appended by another program\n");
            file.close();
            Keep("a.pdf", "a");
        });
        break;
    case Fault::MovedAwayDuringTheRun:
        keepListed = false;
        runner = meanwhile([&] {
            QVERIFY(QFile::rename(a, Path("moved.pdf")));
            Keep("moved.pdf", "a");
        });
        break;
    case Fault::ReplacedByAPipeDuringTheRun:
        keepListed = false;
        runner = meanwhile([&] {
            QVERIFY(QFile::rename(a, Path("moved.pdf")));
            Keep("moved.pdf", "a");
            QVERIFY(::mkfifo(QFile::encodeName(a).constData(), 0644) == 0);
        });
        break;
    case Fault::ListedFileIsAPipe:
        keepListed = false;
        QVERIFY(QFile::remove(a));
        QVERIFY(::mkfifo(QFile::encodeName(a).constData(), 0644) == 0);
        break;
    case Fault::RelativeEntryLikeAHandle:
        WriteInput(Path("A=b.pdf"), "handle-like", operation);
        WriteSamplePdf(Path("b.pdf"), "unlisted b");
        Keep("b.pdf", "unlisted b");
        Keep("A=b.pdf", "handle-like");
        QDir::setCurrent(m_dir->path());
        keepListed = false;
        list = {"A=b.pdf"};
        break;
    case Fault::AwkwardNames:
        keepListed = false;
        list.clear();
        for (const QString name :
             {"-output.pdf", "=x.pdf", " blank .pdf", "q\"u'o te.pdf", "new\nline.pdf", "中文 文档.pdf"}) {
            const QString text = QString("n%1").arg(list.size());
            WriteInput(Path(name), text, operation);
            Keep(name, text);
            list << Path(name);
        }
        break;
    case Fault::LeftoversOfAKilledRun: {
        // In the folder the copy goes to, where a killed job of this kind leaves them.
        const QString at = QFileInfo(Path(aCopy)).path() + "/";
        WriteFile(at + ".sealwright-out-Killed01.pdf", "half-written copy");
        WriteFile(at + ".sealwright-Old123.pdf", "an earlier version's temporary file");
        QVERIFY(::link(QFile::encodeName(a), QFile::encodeName(at + ".sealwright-in-Killed01.pdf")) == 0);
        break;
    }
    case Fault::AnotherJobHoldsTheLock:
        otherJob = std::make_unique<JobLock>();
        QVERIFY(!otherJob->heldElsewhere());
        break;
    case Fault::FolderNotWritable:
        if (!SetFolderWritable(intoFolder ? m_outputFolder : m_dir->path(), false))
            QSKIP("this file system cannot make a folder read-only for this user");
        break;
    case Fault::FolderOnAReadOnlyDisk:
        if (!onSmallDisk(4 << 20) || !disk->makeReadOnly())
            QSKIP("only the superuser can mount a disk here");
        break;
    case Fault::DiskFullBeforeTheRun:
        if (!onSmallDisk(1 << 20))
            QSKIP("only the superuser can mount a disk here");
        disk->fill();
        break;
    case Fault::DiskFillsWhileTheEngineWrites:
        if (!onSmallDisk(4 << 20))
            QSKIP("only the superuser can mount a disk here");
        runner = tampered([&](EngineCommand&) { disk->fill(); }, {});
        break;
    case Fault::EngineCannotStart:
        runner = [](const EngineCommand&, const EngineOptions&) { return std::optional<EngineRun>(); };
        break;
    case Fault::TruncatedOutput:
        runner = tampered({}, [](const QString& out) { QFile::resize(out, QFileInfo(out).size() / 2); });
        break;
    case Fault::CopyWithoutEncryption:
        runner = tampered(
            [](EngineCommand& c) {
                c = c.mid(0, 4) << EngineArgument{EngineArgument::Kind::Word, "dont_ask"};
            },
            {});
        break;
    case Fault::CopyUnderAnotherPassword:
        runner = tampered(
            [](EngineCommand& c) {
                for (EngineArgument& arg : c) {
                    if (arg.kind == EngineArgument::Kind::OwnerPassword)
                        arg.text = "someone-else";
                }
            },
            {});
        break;
    case Fault::CopyWithAWrongUserPassword:
    case Fault::CopyWhoseUserPasswordIsTheOwners:
        m_settings.UserPassword = "reader";
        runner = tampered(
            [fault](EngineCommand& c) {
                for (EngineArgument& arg : c) {
                    if (arg.kind == EngineArgument::Kind::UserPassword)
                        arg.text = fault == Fault::CopyWithAWrongUserPassword ? "someone-else" : Owner;
                }
            },
            {});
        break;
    case Fault::CopyGrantingEveryRight:
        m_settings.Permissions = Permission::Printing;
        runner = tampered(
            [](EngineCommand& c) {
                const qsizetype at = c.indexOf(EngineArgument{EngineArgument::Kind::Word, "printing"});
                for (const char* word : {"modifycontents", "copycontents", "modifyannotations"})
                    c.insert(at + 1, EngineArgument{EngineArgument::Kind::Word, word});
            },
            {});
        break;
    case Fault::CopyWithAnUnaskedUserPassword:
        runner = tampered(
            [](EngineCommand& c) {
                c.insert(c.size() - 1, EngineArgument{EngineArgument::Kind::Word, "user_pw"});
                c.insert(c.size() - 1, EngineArgument{EngineArgument::Kind::UserPassword, "surprise"});
            },
            {});
        break;
    case Fault::EngineWithoutMemory:
        runner = tampered(
            [](EngineCommand& c) {
                c[0].kind = EngineArgument::Kind::Word;
                c = EngineCommand{{EngineArgument::Kind::Program, "/bin/sh"},
                                  {EngineArgument::Kind::Word, "-c"},
                                  {EngineArgument::Kind::Word, R"(ulimit -v 400000; exec "$@")"},
                                  {EngineArgument::Kind::Word, "sh"}} +
                    c;
            },
            {});
        break;
    case Fault::EngineFailsItself:
        // As an engine out of memory, or its own write failing, ends: status 2, nothing written.
        runner = tampered(
            {}, [](const QString& out) { QFile::remove(out); }, 2);
        break;
    case Fault::CopyWithAnEmptiedPage: {
        // Like an engine whose input changed under it: a good copy of a page with nothing on it.
        const QString empty = Path("empty.tmp");
        WriteInput(empty, "", operation);
        runner = tampered([empty](EngineCommand& c) { c[1].text = empty; }, {});
        break;
    }
    case Fault::GoodCopyButFailureStatus:
        runner = tampered({}, {}, 1);
        break;
    case Fault::PictureEntryPointsAtTheFont:
    case Fault::InputTheReaderRepaired:
        WritePicturePdf(a, fault == Fault::InputTheReaderRepaired ? Damage::StartXrefOff
                                                                  : Damage::ImageEntryAtFont);
        Keep("a.pdf", "picture");
        keepListed = false;
        break;
    case Fault::NewVersionSavedAsTheOriginalIsMoved:
        keepListed = false;
        m_beforeOriginalMoves = [&](const QString& input) {
            WriteSamplePdf(Path("new.tmp"), "saved by another program");
            QVERIFY(::rename(QFile::encodeName(Path("new.tmp")), QFile::encodeName(input)) == 0);
            Keep("a.pdf", "saved by another program");
        };
        break;
    case Fault::EditedInPlaceBeforeTheOriginalMoves:
        keepListed = false;
        m_beforeOriginalMoves = [&](const QString& input) {
            EditInPlace(input, "b", operation);
            Keep("a.pdf", "b");
        };
        break;
    case Fault::EditedInPlaceBeforeTheOriginalIsRemoved:
        keepListed = false;
        m_beforeOriginalRemoved = [&](const QString& backup) {
            EditInPlace(backup, "b", operation);
            Keep("a.pdf" + Backup, "b");
        };
        break;
    case Fault::OpenForWritingWhenTheOriginalIsRemoved:
        // Another program holds it open for writing, as a copy in progress does.
        m_beforeOriginalRemoved = [&](const QString& backup) {
            writer = std::make_unique<QFile>(backup);
            QVERIFY(writer->open(QIODevice::ReadWrite));
        };
        break;
    case Fault::EditedInPlaceBeforeTheFailureName:
        keepListed = false;
        runner = tampered(
            {},
            [&](const QString&) {
                EditInPlace(a, "b", operation);
                Keep("a.pdf", "b");
            },
            1);
        break;
    case Fault::NewVersionSavedBeforeTheFailureName:
        keepListed = false;
        runner = tampered(
            {},
            [&](const QString&) {
                WriteSamplePdf(Path("new.tmp"), "saved by another program");
                QVERIFY(::rename(QFile::encodeName(Path("new.tmp")), QFile::encodeName(a)) == 0);
                Keep("a.pdf", "saved by another program");
            },
            1);
        break;
    case Fault::MovedAwayBeforeTheFailureName:
        keepListed = false;
        runner = tampered(
            {},
            // The Java engine's runner tries a failed run once more without its start-up archive.
            [&](const QString&) {
                if (QFile::exists(a)) {
                    QVERIFY(QFile::rename(a, Path("moved.pdf")));
                    Keep("moved.pdf", "a");
                }
            },
            1);
        break;
    case Fault::EngineKilledBySignal:
    case Fault::LauncherReportsItsEngineKilled: {
        // The engine is started and killed at once, as the system does to one that runs out of memory.
        const QString script = fault == Fault::EngineKilledBySignal ? R"("$@" & kill -KILL $$)"
                                                                    : R"("$@" & kill -KILL $!; wait $!)";
        runner = tampered(
            [script](EngineCommand& c) {
                c[0].kind = EngineArgument::Kind::Word;
                c = EngineCommand{{EngineArgument::Kind::Program, "/bin/sh"},
                                  {EngineArgument::Kind::Word, "-c"},
                                  {EngineArgument::Kind::Word, script},
                                  {EngineArgument::Kind::Word, "sh"}} +
                    c;
            },
            {});
        break;
    }
    }
    if (keepListed)
        Keep("a.pdf", "a");

    RUN_JOB(outcome, list, runner);
    SetFolderWritable(m_dir->path(), true);
    if (intoFolder)
        SetFolderWritable(m_outputFolder, true);
    QCOMPARE(OutcomesOf(outcome), outcomes);
    VerifyNothingLost();
    VerifyNothingHidden();
    for (const EntryReport& entry : outcome.entries) {
        const QString path = QFileInfo(entry.path).isAbsolute() ? entry.path : Path(entry.path);
        // Only a file's own failure gets the failure name, and only beside it; every other failure
        // leaves it as it was.
        QCOMPARE(QFileInfo::exists(path + Failed),
                 !intoFolder && JobOutcome::MarksFailureName(entry.outcome));
        if (JobOutcome::IsProtected(entry.outcome))
            VerifyProtected(copyOf(path));
        // A damaged original is kept whatever the backup choice.
        if (entry.outcome == EntryOutcome::ProtectedOriginalKept)
            QCOMPARE(ReadAll(path + Backup), m_kept.first().first);
        if (entry.outcome == EntryOutcome::ProtectedInputRepaired)
            QCOMPARE(ReadAll(path), m_kept.first().first);
    }
    if (intoFolder) {
        // The job gave no name beside any original: nothing was backed up, marked or copied there.
        QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (!file.startsWith(m_outputFolder + "/"))
                QVERIFY2(!OutputNames::IsJobsOwnName(QFileInfo(file).fileName()), qPrintable(file));
        }
    }
    if (fault == Fault::RelativeEntryLikeAHandle)
        QVERIFY(DecryptedWithQpdf(Path(copyOf(Path("A=b.pdf"))), Owner).contains("(handle-like) Tj"));
    if (fault == Fault::AnotherJobHoldsTheLock)
        QCOMPARE(FilesIn(m_dir->path()), QStringList{"a.pdf"});
}

void TestBatchRun::passwordsReachTheCopyExactly_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("user");
    QTest::newRow("Latin-1 letters") << "é ÿ"
                                     << "Ünïcødé";
    QTest::newRow("no-break space and soft hyphen")
        << QString("a%1b").arg(QChar(0xA0)) << QString("c%1d").arg(QChar(0xAD));
    QTest::newRow("blanks at both ends") << "  two  blanks  "
                                         << " u ";
    QTest::newRow("quotes and backslashes") << R"(say "hi" it's)"
                                            << R"(a\"b\\)";
    QTest::newRow("the engine's prompt keyword") << "PROMPT"
                                                 << "";
    QTest::newRow("longer than the engine keeps") << QString(40, 'x') + "end"
                                                  << "";
}

void TestBatchRun::passwordsReachTheCopyExactly()
{
    QFETCH(QString, owner);
    QFETCH(QString, user);
    m_settings = Settings(owner, user);
    WriteSamplePdf(Path("a.pdf"));
    RUN_JOB(outcome, {Path("a.pdf")});
    QCOMPARE(OutcomesOf(outcome), Outcomes{EntryOutcome::Protected});
    const QString copy = Path("a（已加密）.pdf");
    QVERIFY(InspectWithQpdf(copy, owner).ownerPasswordMatched);
    // The engine keeps the first 32 bytes, as readers do, so a near miss differs at the start.
    const auto nearMiss = [](const QString& password) { return "z" + password.mid(1); };
    QVERIFY(!InspectWithQpdf(copy, nearMiss(owner)).ownerPasswordMatched);
    if (!user.isEmpty()) {
        QVERIFY(InspectWithQpdf(copy, user).userPasswordMatched);
        QVERIFY(!InspectWithQpdf(copy, nearMiss(user)).readable);
    }
}

void TestBatchRun::copyIsNeverMoreOpenThanTheOriginal_data()
{
    QTest::addColumn<int>("original");
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("copy");
    QTest::newRow("private original, usual umask") << 0600 << 022 << 0600;
    QTest::newRow("shared original, private umask") << 0644 << 077 << 0600;
}

void TestBatchRun::copyIsNeverMoreOpenThanTheOriginal()
{
    QFETCH(int, original);
    QFETCH(int, umask);
    QFETCH(int, copy);
    WriteSamplePdf(Path("a.pdf"));
    QVERIFY(::chmod(QFile::encodeName(Path("a.pdf")).constData(), mode_t(original)) == 0);
    const mode_t previous = ::umask(mode_t(umask));
    JobReport outcome;
    Run(outcome, {Path("a.pdf")});
    ::umask(previous);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(OutcomesOf(outcome), Outcomes{EntryOutcome::Protected});
    struct stat st
    {
    };
    QVERIFY(::stat(QFile::encodeName(Path("a（已加密）.pdf")).constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 07777), copy);
}

void TestBatchRun::namesThatAreNotUtf8_data()
{
    QTest::addColumn<bool>("lookAlikeToo"); // "caf\xEF\xBF\xBD.pdf", which reads the same, is beside it
    QTest::addColumn<bool>("inAFolder");    // the bad byte is in the folder's name, not the file's
    QTest::addColumn<EntryOutcome>("outcome");
    QTest::newRow("beside its look-alike") << true << false << EntryOutcome::AmbiguousName;
    QTest::newRow("alone") << false << false << EntryOutcome::NameNotUtf8;
    QTest::newRow("in a folder beside its look-alike") << true << true << EntryOutcome::AmbiguousName;
    QTest::newRow("in a folder alone") << false << true << EntryOutcome::NameNotUtf8;
}

void TestBatchRun::namesThatAreNotUtf8()
{
    QFETCH(bool, lookAlikeToo);
    QFETCH(bool, inAFolder);
    QFETCH(EntryOutcome, outcome);
    m_settings.BackupOriginals = false;
    // Made by bytes: Qt cannot name such a file.
    const QByteArray root = QFile::encodeName(m_dir->path()) + '/';
    const QByteArray latin1 = "caf\xE9";
    const QByteArray replacement = "caf\xEF\xBF\xBD";
    QList<QByteArray> files;
    // Qt cannot remove what it cannot name; these go by their bytes.
    const auto removeByBytes = qScopeGuard([&] {
        for (const QByteArray& file : files) {
            ::unlink(file.constData());
            if (inAFolder)
                ::rmdir(file.left(file.lastIndexOf('/')).constData());
        }
    });
    for (const QByteArray& name :
         lookAlikeToo ? QList<QByteArray>{latin1, replacement} : QList<QByteArray>{latin1}) {
        QByteArray file = root + name + ".pdf";
        if (inAFolder) {
            QVERIFY(::mkdir((root + name).constData(), 0755) == 0);
            file = root + name + "/a.pdf";
        }
        WriteSamplePdf(Path("made.tmp"), QString::fromLatin1(name.toHex()));
        QVERIFY(::rename(QFile::encodeName(Path("made.tmp")).constData(), file.constData()) == 0);
        files << file;
    }
    // What a file manager's drop or the folder scan hands over for the first file.
    const QString listed = QFile::decodeName(files.first());
    QVERIFY(listed.contains(QChar::ReplacementCharacter));
    RUN_JOB(report, {listed});
    QCOMPARE(OutcomesOf(report), Outcomes{outcome});
    // Nothing touched: every file as it was, no copy, no backup, no failure name.
    for (const QByteArray& file : files) {
        struct stat st
        {
        };
        QVERIFY2(::stat(file.constData(), &st) == 0, file.constData());
    }
    for (const QByteArray& folder : files) {
        const QByteArray parent = folder.left(folder.lastIndexOf('/'));
        QCOMPARE(RawNamesIn(parent).size(), inAFolder ? 1 : files.size());
    }
}

void TestBatchRun::copyKeepsTheOriginalsAccessListAndOwner()
{
    // user::rw- user:<someone>:--- group::r-- mask::r-- other::r--: readable by all but one user.
    constexpr quint32 Someone = 4242;
    const QByteArray acl = AccessList(
        {{0x01, 6, Nobody}, {0x02, 0, Someone}, {0x04, 4, Nobody}, {0x10, 4, Nobody}, {0x20, 4, Nobody}});
    WriteSamplePdf(Path("a.pdf"));
    const QByteArray original = QFile::encodeName(Path("a.pdf"));
    if (::setxattr(original.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) !=
        0)
        QSKIP("this file system keeps no access lists");
    const bool root = ::geteuid() == 0;
    if (root)
        QVERIFY(::chown(original.constData(), 4243, 4244) == 0);

    RUN_JOB(outcome, {Path("a.pdf")});
    QCOMPARE(OutcomesOf(outcome), Outcomes{EntryOutcome::Protected});
    const QByteArray copy = QFile::encodeName(Path("a（已加密）.pdf"));
    QByteArray carried(256, '\0');
    const ssize_t size = ::getxattr(copy.constData(), "system.posix_acl_access", carried.data(), 256);
    QCOMPARE(carried.left(qMax<ssize_t>(size, 0)), acl);
    struct stat st
    {
    };
    QVERIFY(::stat(copy.constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 0777), 0644);
    if (!root)
        QSKIP("the access list is carried; the owner and group only the superuser can give");
    QCOMPARE(st.st_uid, uid_t(4243));
    QCOMPARE(st.st_gid, gid_t(4244));
}

void TestBatchRun::emptyList()
{
    RUN_JOB(outcome, {});
    QVERIFY(outcome.entries.isEmpty());
    QCOMPARE(CountsOf(outcome), (Counts{0, 0, 0}));
}

void TestBatchRun::missingEngine()
{
    WriteSamplePdf(Path("a.pdf"));
    int finished = 0;
    BatchOptions options;
    options.engine = EngineSource{Path("no-engine"), false};
    options.ownEngine = options.engine;
    const JobReport outcome = Batch::RunBatch(
        m_settings, {Path("a.pdf")}, [&](const JobReport&) { ++finished; }, options);
    QCOMPARE(finished, 1);
    QCOMPARE(OutcomesOf(outcome), Outcomes{EntryOutcome::EngineUnavailable});
    QCOMPARE(FilesIn(m_dir->path()), QStringList{"a.pdf"});
    QCOMPARE(CountsOf(outcome), (Counts{0, 0, 1}));
}

void TestBatchRun::theSystemsReasonIsKept_data()
{
    QTest::addColumn<int>("syncError"); // injected at the copy's sync; 0: none
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<EntryOutcome>("outcome");
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("engineSays");
    QTest::newRow("an I/O error at the copy's sync")
        << int(EIO) << QByteArray() << EntryOutcome::CannotWrite << "sync the copy" << int(EIO) << false;
    QTest::newRow("a full disk at the copy's sync")
        << int(ENOSPC) << QByteArray() << EntryOutcome::NoRoom << "sync the copy" << int(ENOSPC) << false;
    // Whichever engine speaks, it speaks of the user's file, never of the job's private names.
    QTest::newRow("the engine's own words")
        << 0 << QByteArray("no PDF at all") << EntryOutcome::EngineRefused << "run the engine" << 0 << true;
}

void TestBatchRun::theSystemsReasonIsKept()
{
    QFETCH(int, syncError);
    QFETCH(QByteArray, input);
    QFETCH(EntryOutcome, outcome);
    QFETCH(QString, step);
    QFETCH(int, error);
    QFETCH(bool, engineSays);
    m_settings.BackupOriginals = false;
    if (input.isEmpty())
        WriteSamplePdf(Path("a.pdf"));
    else
        WriteFile(Path("a.pdf"), input);
    const QByteArray original = ReadAll(Path("a.pdf"));
    if (syncError)
        m_syncCopy = [syncError](const QString&) { return FileOps::Status{syncError}; };
    RUN_JOB(report, {Path("a.pdf")});
    const EntryReport& entry = report.entries.first();
    QCOMPARE(entry.outcome, outcome);
    QCOMPARE(entry.cause.step, step);
    QCOMPARE(entry.cause.error, error);
    if (!engineSays) {
        QVERIFY(entry.cause.detail.isEmpty());
    } else {
        QVERIFY(!entry.cause.detail.isEmpty());
        QVERIFY2(!entry.cause.detail.contains(".sealwright") && !entry.cause.detail.contains("/proc/self/fd"),
                 qPrintable(entry.cause.detail));
    }
    // Nothing lost: the original as it was, under its own name unless the file itself was at fault.
    const QString kept = JobOutcome::MarksFailureName(outcome) ? "a.pdf" + Failed : "a.pdf";
    QCOMPARE(FilesIn(m_dir->path()), QStringList{kept});
    QCOMPARE(ReadAll(Path(kept)), original);
}

void TestBatchRun::eachEntryItsOwnPasswords()
{
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf", "d.pdf"})
        WriteSamplePdf(Path(name), name);
    JobRequest request;
    request.settings = Settings(Owner, "");
    request.entries = {{Path("a.pdf"), QString("owner-a"), std::nullopt},
                       {Path("b.pdf"), QString("owner-b"), QString("user-b")},
                       {Path("c.pdf"), std::nullopt, std::nullopt},
                       // Its own passwords are refused as the job's would be; the others go on.
                       {Path("d.pdf"), QString("same"), QString("same")}};
    const JobReport report = Batch::RunBatch(request, {}, BatchOptions{});
    QCOMPARE(OutcomesOf(report), (Outcomes{EntryOutcome::Protected, EntryOutcome::Protected,
                                           EntryOutcome::Protected, EntryOutcome::EngineRefused}));
    QVERIFY(InspectWithQpdf(Path("a（已加密）.pdf"), "owner-a").ownerPasswordMatched);
    QVERIFY(!InspectWithQpdf(Path("a（已加密）.pdf"), Owner).ownerPasswordMatched);
    QVERIFY(InspectWithQpdf(Path("b（已加密）.pdf"), "owner-b").ownerPasswordMatched);
    QVERIFY(InspectWithQpdf(Path("b（已加密）.pdf"), "user-b").userPasswordMatched);
    QVERIFY(!InspectWithQpdf(Path("b（已加密）.pdf"), "").readable);
    QVERIFY(InspectWithQpdf(Path("c（已加密）.pdf"), Owner).ownerPasswordMatched);
    QVERIFY(QFileInfo::exists(Path("d.pdf") + Failed));
}

void TestBatchRun::aCopyThatOpensWithoutItsUserPasswordFails()
{
    m_settings.UserPassword = "reader";
    WriteSamplePdf(Path("a.pdf"));
    // An engine that drops the user password: the copy has the right owner password and opens for anyone.
    const EngineRunner dropsUserPassword = [](EngineCommand command, const EngineOptions& options) {
        for (qsizetype i = 0; i + 1 < command.size(); ++i) {
            if (command.at(i).text == "user_pw") {
                command.remove(i, 2);
                break;
            }
        }
        return EngineProcess::RunAndWait(command, options);
    };
    RUN_JOB(report, {Path("a.pdf")}, dropsUserPassword);
    QCOMPARE(OutcomesOf(report), Outcomes{EntryOutcome::CheckFailed});
    QCOMPARE(FilesIn(m_dir->path()), QStringList{"a.pdf" + Failed});
}

void TestBatchRun::changeAndUnprotectManyFiles_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<bool>("backup");
    for (const Operation operation : {Operation::Change, Operation::Unprotect}) {
        QTest::addRow("%s, backups on", qPrintable(Operations::Verb(operation))) << operation << true;
        QTest::addRow("%s, backups off", qPrintable(Operations::Verb(operation))) << operation << false;
    }
}

void TestBatchRun::changeAndUnprotectManyFiles()
{
    QFETCH(Operation, operation);
    QFETCH(bool, backup);
    // name, method, user password, owner password; the candidates are "old-1" then "old-2".
    const QList<QStringList> files{
        {"a256", "256", "", "old-1"},           {"b128", "128", "reader-b", "old-2"},
        {"c-rc4", "rc4", "reader-c", "old-1"},  {"d-unknown", "256", "", "nobody-knows"},
        {"e-reader", "128", "old-2", "secret"}, {"f-plain", "", "", ""}};
    QHash<QString, QByteArray> originals;
    for (const QStringList& f : files) {
        const QString plain = Path(f[0] + ".plain");
        WriteSamplePdf(plain, f[0]);
        if (f[1].isEmpty())
            QVERIFY(QFile::rename(plain, Path(f[0] + ".pdf")));
        else
            EncryptWithQpdf(plain, Path(f[0] + ".pdf"), f[2], f[3], f[1]);
        QFile::remove(plain);
        originals.insert(f[0], ReadAll(Path(f[0] + ".pdf")));
    }
    JobRequest request;
    request.operation = operation;
    request.currentPasswords = {"old-1", "old-2"};
    // Read from lines 2 and 5 of a file, blank lines between.
    request.currentPasswordLines = {2, 5};
    request.settings = Settings("new-owner", "new-user", Permission::Printing);
    request.settings.Encryption = EncryptionMethod::Aes256;
    request.settings.BackupOriginals = backup;
    for (const QStringList& f : files)
        request.entries.append({Path(f[0] + ".pdf")});
    const JobReport report = Batch::RunBatch(request, {}, BatchOptions{});

    using O = EntryOutcome;
    QCOMPARE(OutcomesOf(report), (Outcomes{O::Protected, O::Protected, O::Protected, O::NoPasswordOpens,
                                           O::OpensOnlyAsUser, O::NotEncrypted}));
    // Which password opened each file, and as whom; never the password.
    QCOMPARE(report.entries.at(0).openedWith, (OpenedWith{1, 0, true, 2}));
    QCOMPARE(report.entries.at(1).openedWith, (OpenedWith{2, 0, true, 5}));
    QCOMPARE(report.entries.at(2).openedWith, (OpenedWith{1, 0, true, 2}));
    QCOMPARE(report.entries.at(4).openedWith, (OpenedWith{2, 0, false, 5}));
    // Said by the line an editor shows.
    QVERIFY(JobTexts::ReasonFor(report.entries.at(1)).contains("密码文件第 5 行的密码是它的管理员密码"));
    for (const EntryReport& entry : report.entries)
        QVERIFY(!JobTexts::ReasonFor(entry).contains("old-"));
    for (int i = 0; i < files.size(); ++i) {
        const QString name = files[i][0];
        const QString original = Path(name + ".pdf");
        const QString copy = OutputNames::OutputPathFor(original, operation);
        QVERIFY(!QFileInfo::exists(original + Operations::FailureSuffix(operation)));
        if (i >= 3) {
            // Skipped: untouched, under its own name.
            QCOMPARE(ReadAll(original), originals.value(name));
            QVERIFY(!QFileInfo::exists(copy));
            continue;
        }
        const QString backupName = original + Operations::BackupSuffix(operation);
        QVERIFY(!QFileInfo::exists(original));
        QCOMPARE(QFileInfo::exists(backupName), backup);
        if (backup)
            QCOMPARE(ReadAll(backupName), originals.value(name));
        const QByteArray shown = "(" + name.toLatin1() + ") Tj";
        if (operation == Operation::Unprotect) {
            const QpdfReport plain = InspectWithQpdf(copy, "");
            QVERIFY2(plain.readable && !plain.encrypted, qPrintable(name));
            // Two more readers, with no password at all: poppler and mupdf.
            QProcess pdfinfo;
            pdfinfo.start("pdfinfo", {copy});
            QVERIFY(pdfinfo.waitForFinished(60000) && pdfinfo.exitCode() == 0);
            QVERIFY(pdfinfo.readAllStandardOutput().contains("Encrypted:       no"));
            QProcess mutool;
            mutool.start("mutool", {"draw", "-F", "txt", "-o", "-", copy});
            QVERIFY(mutool.waitForFinished(60000) && mutool.exitCode() == 0);
            QVERIFY(mutool.readAllStandardOutput().contains(name.toLatin1()));
            QVERIFY(DecryptedWithQpdf(copy, "").contains(shown));
            continue;
        }
        const QpdfReport owner = InspectWithQpdfUtf8(copy, "new-owner");
        QVERIFY2(owner.ownerPasswordMatched && owner.bits == 256, qPrintable(name));
        // A reader keeps printing, and screen readers as AES-256 always has it; nothing else.
        QCOMPARE(InspectWithQpdfUtf8(copy, "new-user").capabilities,
                 (QStringList{"accessibility", "printhigh", "printlow"}));
        QVERIFY(PdfinfoOpens(copy, "new-owner", true));
        QVERIFY(PdfinfoOpens(copy, "new-user", false));
        for (const QString old : {"old-1", "old-2", "reader-b", "reader-c", ""})
            QVERIFY2(!InspectWithQpdfUtf8(copy, old).readable, qPrintable(name + " opens with " + old));
        QVERIFY(DecryptedWithQpdf(copy, "new-owner").contains(shown));
    }
}

namespace {
enum class Document
{
    Plain,
    Signed,    // a real signature
    Certified, // a certification signature named in /Perms
    PdfA,      // metadata that declares PDF/A conformance
};

// A one-page PDF whose catalog has `catalog` added, with `extra` as object 5 on.
void WriteDeclaringPdf(const QString& path, const QByteArray& catalog, const QByteArray& extra)
{
    const QByteArray content = "BT /F1 12 Tf 20 100 Td (kept) Tj ET";
    WriteFile(path, AssemblePdf({"<< /Type /Catalog /Pages 2 0 R " + catalog + " >>",
                                 "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
                                 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 6 0 R "
                                 "/Resources << /Font << /F1 3 0 R >> >> >>",
                                 extra,
                                 "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" +
                                     content + "\nendstream"}));
}
} // namespace

Q_DECLARE_METATYPE(Document)

void TestBatchRun::documentsThatMustStayAsTheyAre_data()
{
    QTest::addColumn<Document>("document");
    QTest::addColumn<bool>("alsoSigned");
    QTest::addColumn<bool>("keepDates");
    QTest::addColumn<bool>("backup");
    QTest::addColumn<EntryOutcome>("outcome");
    QTest::addColumn<QList<EntryNotice>>("notices");
    using D = Document;
    using O = EntryOutcome;
    const QList<EntryNotice> none;
    const QList<EntryNotice> signedKept{{EntryNotice::Kind::OriginalKeptSigned, 0}};
    const QList<EntryNotice> archiveKept{{EntryNotice::Kind::OriginalKeptPdfA, 0}};
    for (const bool backup : {true, false}) {
        const char* b = backup ? "backups on" : "backups off";
        QTest::addRow("signed, %s", b) << D::Signed << false << false << backup << O::Signed << none;
        QTest::addRow("signed, protected all the same, %s", b)
            << D::Signed << true << false << backup << O::Protected << signedKept;
        QTest::addRow("certified, %s", b) << D::Certified << false << false << backup << O::Signed << none;
        QTest::addRow("PDF/A, %s", b) << D::PdfA << false << false << backup << O::Protected << archiveKept;
        QTest::addRow("the original's dates, %s", b)
            << D::Plain << false << true << backup << O::Protected << none;
    }
    QTest::newRow("the run's own dates") << D::Plain << false << false << false << O::Protected << none;
}

void TestBatchRun::documentsThatMustStayAsTheyAre()
{
    QFETCH(Document, document);
    QFETCH(bool, alsoSigned);
    QFETCH(bool, keepDates);
    QFETCH(bool, backup);
    QFETCH(EntryOutcome, outcome);
    QFETCH(QList<EntryNotice>, notices);
    m_settings.BackupOriginals = backup;
    m_settings.AlsoSigned = alsoSigned;
    m_settings.KeepDates = keepDates;
    const QString a = Path("a.pdf");
    switch (document) {
    case Document::Plain:
        WriteSamplePdf(a, "a");
        break;
    case Document::Signed:
        WriteSamplePdf(Path("unsigned.tmp"), "a");
        if (!Sign(Path("unsigned.tmp"), a))
            QSKIP("no certutil or pdfsig here to sign a file with");
        QFile::remove(Path("unsigned.tmp"));
        QVERIFY(SignatureValid(a));
        break;
    case Document::Certified:
        WriteDeclaringPdf(
            a, "/Perms << /DocMDP 5 0 R >>",
            "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /Contents <00> "
            "/ByteRange [0 0 0 0] /Reference [<< /TransformMethod /DocMDP "
            "/TransformParams << /P 2 /V /1.2 >> >>] >>");
        break;
    case Document::PdfA: {
        const QByteArray xmp =
            R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF )"
            R"(xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description )"
            R"(xmlns:pdfaid="http://www.aiim.org/pdfa/ns/id/"><pdfaid:part>2</pdfaid:part>)"
            R"(<pdfaid:conformance>B</pdfaid:conformance></rdf:Description></rdf:RDF></x:xmpmeta>)";
        WriteDeclaringPdf(a, "/Metadata 5 0 R",
                          "<< /Type /Metadata /Subtype /XML /Length " + QByteArray::number(xmp.size()) +
                              " >>\nstream\n" + xmp + "\nendstream");
        break;
    }
    }
    const QByteArray original = ReadAll(a);
    // A date long past, to tell the original's from the run's; set last, as reading moves it.
    const timespec past[2] = {{981173106, 0}, {981173106, 500000000}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(a).constData(), past, 0) == 0);

    RUN_JOB(report, {a});
    QCOMPARE(OutcomesOf(report), Outcomes{outcome});
    QCOMPARE(report.entries.first().notices, notices);
    const QString copy = Path("a（已加密）.pdf");
    if (outcome == EntryOutcome::Signed) {
        // Left as it is, under its own name: no copy, no failure name, the signature intact.
        QCOMPARE(FilesIn(m_dir->path()), QStringList{"a.pdf"});
        QCOMPARE(ReadAll(a), original);
        if (document == Document::Signed)
            QVERIFY(SignatureValid(a));
        return;
    }
    // Before anything reads the copy: reading moves its access time.
    struct stat st
    {
    };
    QVERIFY(::stat(QFile::encodeName(copy).constData(), &st) == 0);
    VerifyProtected("a（已加密）.pdf");
    const bool originalKept = backup || !notices.isEmpty();
    const QStringList kept{"a.pdf" + Backup, "a（已加密）.pdf"};
    QCOMPARE(FilesIn(m_dir->path()), originalKept ? kept : QStringList{"a（已加密）.pdf"});
    if (originalKept)
        QCOMPARE(ReadAll(Path("a.pdf" + Backup)), original);
    if (document == Document::Signed)
        QVERIFY(SignatureValid(Path("a.pdf" + Backup)));
    QCOMPARE(st.st_mtim.tv_sec == past[1].tv_sec, keepDates);
    if (keepDates)
        QCOMPARE(st.st_atim.tv_sec, past[0].tv_sec);
}

namespace {

// A two-page document with the parts a reader shows beside its pages: a bookmark to the second page,
// page labels, an open action and its information. `change` alters the text before it is written.
QByteArray BookmarkedPdf(const std::function<void(QList<QByteArray>&)>& change = {})
{
    const auto content = [](const QByteArray& text) {
        const QByteArray c = "BT /F1 12 Tf 20 150 Td (" + text + ") Tj ET";
        return "<< /Length " + QByteArray::number(c.size()) + " >>\nstream\n" + c + "\nendstream";
    };
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R /PageMode /UseOutlines /OpenAction [4 0 R /Fit] "
        "/PageLabels << /Nums [0 << /S /r >>] >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 7 0 R /Resources << /Font << /F1 8 0 "
        "R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 9 0 R /Resources << /Font << /F1 8 0 "
        "R >> >> >>",
        "<< /Type /Outlines /First 6 0 R /Last 6 0 R /Count 1 >>",
        "<< /Title (Chapter two) /Parent 5 0 R /Dest [4 0 R /Fit] >>",
        content("first"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        content("second"),
        "<< /Title (Quarterly report) /Author (Finance) >>"};
    if (change)
        change(objects);
    QByteArray pdf = AssemblePdf(objects);
    pdf.replace("/Root 1 0 R", "/Root 1 0 R /Info 10 0 R");
    return pdf;
}

// BookmarkedPdf with the bookmark's cross-reference entry pointing at the font object.
QByteArray DamagedBookmarkPdf()
{
    QByteArray pdf = BookmarkedPdf();
    const QByteArray bookmarkAt = QByteArray::number(pdf.indexOf("6 0 obj")).rightJustified(10, '0');
    const QByteArray fontAt = QByteArray::number(pdf.indexOf("8 0 obj")).rightJustified(10, '0');
    pdf.replace(bookmarkAt + " 00000 n", fontAt + " 00000 n");
    return pdf;
}

// A one-page form whose field structure is damaged as found in the wild: a field that is no
// dictionary, and a field that is its own kid. Readers skip both; a faithful copy inherits them.
QByteArray DamagedFormPdf(const QByteArray& pageText = "form")
{
    const QByteArray content = "BT /F1 12 Tf 20 150 Td (" + pageText + ") Tj ET";
    return AssemblePdf(
        {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R 7 0 R] >> >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
         "/Resources << /Font << /F1 5 0 R >> >> >>",
         "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", "42",
         "<< /T (name) /FT /Tx /V (Ann) /Kids [7 0 R] >>"});
}

// The sample page's bytes, to damage.
QByteArray SamplePdfBytes()
{
    QTemporaryDir dir;
    WriteSamplePdf(dir.filePath("s.pdf"));
    const QByteArray bytes = ReadAll(dir.filePath("s.pdf"));
    Q_ASSERT(bytes.contains("/Size 6 "));
    return bytes;
}

} // namespace

void TestBatchRun::theCopyIsJudgedByWhatReadersSee_data()
{
    using O = EntryOutcome;
    // The file as listed, and what the engine is given to read instead (empty: the file itself):
    // a faulty engine that loses or changes what a reader sees.
    QTest::addColumn<QByteArray>("listed");
    QTest::addColumn<QByteArray>("engineReads");
    QTest::addColumn<bool>("backup");
    QTest::addColumn<EntryOutcome>("outcome");
    const QByteArray bookmarked = BookmarkedPdf();
    for (const bool backup : {true, false}) {
        const auto row = [backup](const char* name) {
            return &QTest::addRow("%s%s", name, backup ? "" : ", backups off");
        };
        *row("bookmarks, labels, open action and information kept")
            << bookmarked << QByteArray() << backup << O::Protected;
        *row("bookmarks lost") << bookmarked << BookmarkedPdf([](QList<QByteArray>& o) {
            o[0].replace("/Outlines 5 0 R ", "");
        }) << backup << O::CheckFailed;
        *row("a bookmark leads to another page") << bookmarked << BookmarkedPdf([](QList<QByteArray>& o) {
            o[5].replace("/Dest [4 0 R", "/Dest [3 0 R");
        }) << backup << O::CheckFailed;
        *row("a bookmark's title changed") << bookmarked << BookmarkedPdf([](QList<QByteArray>& o) {
            o[5].replace("Chapter two", "Chapter one");
        }) << backup << O::CheckFailed;
        *row("page labels lost") << bookmarked << BookmarkedPdf([](QList<QByteArray>& o) {
            o[0].replace("/PageLabels << /Nums [0 << /S /r >>] >> ", "");
        }) << backup << O::CheckFailed;
        *row("the document's title changed")
            << bookmarked << BookmarkedPdf([](QList<QByteArray>& o) { o[9].replace("Quarterly", "Yearly"); })
            << backup << O::CheckFailed;
        // Damage a faithful copy inherits: judged by what it holds, its original kept.
        // The bookmark's entry in the cross-reference table points at the font: readers repair it.
        // A copy that lost the bookmark's title or destination fails; a faithful one keeps the original.
        *row("a bookmark whose table entry points at the font")
            << DamagedBookmarkPdf() << QByteArray() << backup
            << (BuildSettings::OwnEngineForAes128 ? O::ProtectedOriginalKept : O::CheckFailed);
        *row("a trailer without /Size, which the copy must have")
            << QByteArray(SamplePdfBytes()).replace("/Size 6 ", "") << QByteArray() << backup
            << O::ProtectedOriginalKept;
        *row("a damaged form, copied faithfully")
            << DamagedFormPdf() << QByteArray() << backup << O::ProtectedOriginalKept;
        *row("a damaged form, the page's text changed")
            << DamagedFormPdf() << DamagedFormPdf("another") << backup << O::CheckFailed;
    }
}

void TestBatchRun::theCopyIsJudgedByWhatReadersSee()
{
    QFETCH(QByteArray, listed);
    QFETCH(QByteArray, engineReads);
    QFETCH(bool, backup);
    QFETCH(EntryOutcome, outcome);
    m_settings.BackupOriginals = backup;
    const QString a = Path("a.pdf");
    WriteFile(a, listed);
    if (!engineReads.isEmpty())
        WriteFile(Path("other.bin"), engineReads);
    const EngineRunner runner = [&](EngineCommand command, const EngineOptions& options) {
        if (!engineReads.isEmpty())
            command[1].text = Path("other.bin");
        return EngineProcess::RunAndWait(command, options);
    };
    RUN_JOB(report, {a}, runner);
    QCOMPARE(OutcomesOf(report), Outcomes{outcome});
    const QString copy = Path("a（已加密）.pdf");
    QStringList expected{"a.pdf" + Failed};
    if (outcome == EntryOutcome::Protected)
        expected = backup ? QStringList{"a.pdf" + Backup, "a（已加密）.pdf"} : QStringList{"a（已加密）.pdf"};
    if (outcome == EntryOutcome::ProtectedOriginalKept)
        expected = {"a.pdf" + Backup, "a（已加密）.pdf"}; // kept whatever the choice
    if (!engineReads.isEmpty())
        expected << "other.bin";
    expected.sort();
    QCOMPARE(FilesIn(m_dir->path()), expected);
    // The original itself, under whatever name it now has.
    const QString original = JobOutcome::IsProtected(outcome)
                                 ? (outcome == EntryOutcome::Protected && !backup ? QString() : a + Backup)
                                 : a + Failed;
    if (!original.isEmpty())
        QCOMPARE(ReadAll(original), listed);
    if (JobOutcome::IsProtected(outcome)) {
        VerifyProtected("a（已加密）.pdf");
        QVERIFY(DecryptedWithQpdf(copy, Owner).contains("Tj"));
    }
}

void TestBatchRun::protectedButTheOriginalCannotBeMoved_data()
{
    QTest::addColumn<bool>("tooLong"); // else: the folder turns read-only once the copy is in place
    QTest::addColumn<bool>("backup");
    QTest::addColumn<int>("error");
    for (const bool backup : {true, false}) {
        // 236 + 4 bytes fits a name, and so does its copy's, but not its backup's.
        QTest::addRow("backup name too long%s", backup ? "" : ", backups off")
            << true << backup << ENAMETOOLONG;
        QTest::addRow("folder read-only once the copy is in place%s", backup ? "" : ", backups off")
            << false << backup << EROFS;
    }
}

void TestBatchRun::protectedButTheOriginalCannotBeMoved()
{
    QFETCH(bool, tooLong);
    QFETCH(bool, backup);
    QFETCH(int, error);
    m_settings.BackupOriginals = backup;
    std::unique_ptr<ScopedSmallDisk> disk;
    QString a = Path(QString(236, QChar('n')) + ".pdf");
    if (!tooLong) {
        disk = std::make_unique<ScopedSmallDisk>(Path("disk"), 4 << 20);
        if (!disk->mounted())
            QSKIP("only the superuser can mount a disk here");
        a = Path("disk/a.pdf");
        m_beforeOriginalMoves = [&](const QString&) { QVERIFY(disk->makeReadOnly()); };
    }
    WriteSamplePdf(a, "a");
    const QByteArray original = ReadAll(a);
    RUN_JOB(report, {a});
    QCOMPARE(OutcomesOf(report), Outcomes{EntryOutcome::Protected});
    QCOMPARE(report.entries.first().notices,
             (QList<EntryNotice>{{EntryNotice::Kind::OriginalLeftInPlace, error}}));
    QCOMPARE(ReadAll(a), original);
    VerifyProtected(QFileInfo(OutputNames::OutputPathFor(a)).fileName().prepend(tooLong ? "" : "disk/"));
    // Said in the end message, whatever the backup choice.
    QVERIFY2(JobTexts::CompletionTextFor(report).contains("1 个原文件无法改名为备份"),
             qPrintable(JobTexts::CompletionTextFor(report)));
}

void TestBatchRun::aFolderTurnedReadOnlyIsNoFaultOfTheFile_data()
{
    BackupRows();
}

void TestBatchRun::aFolderTurnedReadOnlyIsNoFaultOfTheFile()
{
    QFETCH(bool, backup);
    m_settings.BackupOriginals = backup;
    ScopedSmallDisk disk(Path("disk"), 4 << 20);
    if (!disk.mounted())
        QSKIP("only the superuser can mount a disk here");
    const QString a = Path("disk/a.pdf");
    WriteSamplePdf(a, "a");
    const QByteArray original = ReadAll(a);
    // Remounted read-only as the engine starts: the engine cannot write its copy.
    const EngineRunner runner = [&](const EngineCommand& command, const EngineOptions& options) {
        if (!disk.makeReadOnly())
            return std::optional<EngineRun>{};
        return EngineProcess::RunAndWait(command, options);
    };
    RUN_JOB(report, {a}, runner);
    QCOMPARE(OutcomesOf(report), Outcomes{EntryOutcome::ReadOnlyDisk});
    QCOMPARE(report.entries.first().cause.error, EROFS);
    QCOMPARE(ReadAll(a), original);
    QVERIFY(!QFileInfo::exists(a + Failed));
}

void TestBatchRun::aFoldersDefaultListOpensNoCopy_data()
{
    BackupRows();
}

void TestBatchRun::aFoldersDefaultListOpensNoCopy()
{
    QFETCH(bool, backup);
    m_settings.BackupOriginals = backup;
    WriteSamplePdf(Path("a.pdf"));
    QVERIFY(QFile::setPermissions(Path("a.pdf"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // What `setfacl -d -m u:nobody:r-x` gives the folder: every new file in it lists nobody.
    const QByteArray acl = AccessList(
        {{0x01, 7, Nobody}, {0x02, 5, 65534}, {0x04, 5, Nobody}, {0x10, 5, Nobody}, {0x20, 0, Nobody}});
    const QByteArray folder = QFile::encodeName(m_dir->path());
    if (::setxattr(folder.constData(), "system.posix_acl_default", acl.constData(), size_t(acl.size()), 0) !=
        0)
        QSKIP("this file system keeps no access lists");
    RUN_JOB(outcome, {Path("a.pdf")});
    QCOMPARE(OutcomesOf(outcome), Outcomes{EntryOutcome::Protected});
    VerifyProtected("a（已加密）.pdf");
    // The original has no list, so neither has its copy; its mode is the original's.
    const QByteArray copy = QFile::encodeName(Path("a（已加密）.pdf"));
    char listed[256];
    QCOMPARE(::getxattr(copy.constData(), "system.posix_acl_access", listed, sizeof listed), ssize_t(-1));
    QCOMPARE(errno, ENODATA);
    struct stat st
    {
    };
    QVERIFY(::stat(copy.constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 0777), 0640);
}

QTEST_GUILESS_MAIN(TestBatchRun)
#include "test_batch_run.moc"
