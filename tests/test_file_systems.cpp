// Every operation on the disks office files live on, each mounted through FUSE as a desktop mounts
// it, with the real engines; each copy read back by qpdf and poppler. A disk this machine cannot
// mount skips its rows with the reason.
#include "BatchRun.h"
#include "FileOps.h"
#include "JobOutcome.h"
#include "Mounts.h"
#include "Operation.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

namespace {

const QString Owner = QStringLiteral("Owner-9x7Q");
const QString User = QStringLiteral("User-4k2P");
const QString OldOwner = QStringLiteral("old-pw");

struct Disk
{
    ScopedMount::Kind kind;
    QStringList faults;
};

enum class Step
{
    ProtectKeepingBackups,
    ProtectRemovingOriginals,
    ProtectByDefaultRoute, // AES-128 by the installed Java engine
    Change,
    Unprotect,
    OutputOntoTheDisk, // originals on this machine's disk, copies onto the mounted one
    OutputFromTheDisk, // originals on the mounted disk, copies onto this machine's
};

// The disks, each as a desktop mounts it or as the project's own file system imitates one.
QList<std::pair<const char*, Disk>> Disks()
{
    using K = ScopedMount::Kind;
    return {
        {"exFAT (exfat-fuse)", {K::ExfatFuse, {}}},
        {"sshfs", {K::Sshfs, {}}},
        {"no links, no rename flags", {K::FaultFs, {"--no-links", "--no-rename-flags"}}},
        {"a link gets a new inode", {K::FaultFs, {"--no-rename-flags"}}},
        {"no size reported", {K::FaultFs, {"--no-size", "--no-links", "--no-rename-flags"}}},
        {"no owners or modes", {K::FaultFs, {"--no-owners", "--no-links", "--no-rename-flags"}}},
    };
}

// What the job's inputs are for `operation`: plain documents, or AES-256 ones opened by OldOwner.
void WriteInput(const QString& path, const QString& text, Operation operation, const QString& scratch)
{
    QDir().mkpath(QFileInfo(path).path());
    if (operation == Operation::Protect) {
        WriteSamplePdf(path, text);
        return;
    }
    const QString plain = scratch + QStringLiteral("/plain.pdf");
    WriteSamplePdf(plain, text);
    EncryptWithQpdf(plain, path, "", OldOwner, "256");
    QFile::remove(plain);
}

// The job's own hidden files, or a FUSE driver's, anywhere below `folder`.
QStringList HiddenFilesIn(const QString& folder)
{
    QStringList hidden;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (name.startsWith(QLatin1String(".sealwright-")) || name.startsWith(QLatin1String(".fuse_hidden")))
            hidden << name;
    }
    return hidden;
}

// The bytes of every file below `folder`.
QList<QByteArray> ContentsOf(const QString& folder)
{
    QList<QByteArray> contents;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        contents << ReadAll(it.next());
    return contents;
}

QString Describe(const EntryReport& entry)
{
    return QStringLiteral("%1: %2 (%3 %4 %5)")
        .arg(entry.path, JobOutcome::ReasonText(entry.outcome), entry.cause.step,
             QString::fromLocal8Bit(std::strerror(entry.cause.error)), entry.cause.detail);
}

JobReport RunJob(const JobRequest& request)
{
    return Batch::RunBatch(request, {}, BatchOptions{});
}

} // namespace

Q_DECLARE_METATYPE(Disk)
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(ScopedMount::Kind)
Q_DECLARE_METATYPE(FileOps::RenameWay)

class TestFileSystems : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_home = std::make_unique<ScopedDataHome>(); }
    void cleanup() { m_home.reset(); }
    void renamesNeverReplaceOnEveryDisk_data();
    void renamesNeverReplaceOnEveryDisk();
    void everyOperationOnEveryDisk_data();
    void everyOperationOnEveryDisk();
    void disksThatRefuseSayWhy_data();
    void disksThatRefuseSayWhy();

private:
    std::unique_ptr<ScopedDataHome> m_home;
};

void TestFileSystems::renamesNeverReplaceOnEveryDisk_data()
{
    QTest::addColumn<Disk>("disk");
    QTest::addColumn<FileOps::RenameWay>("way");
    QTest::addColumn<bool>("newInode");
    using W = FileOps::RenameWay;
    const QList<std::pair<W, bool>> expected{{W::Placeholder, false}, {W::Link, true},
                                             {W::Placeholder, false}, {W::Link, true},
                                             {W::Placeholder, false}, {W::Placeholder, false}};
    const auto disks = Disks();
    for (int i = 0; i < disks.size(); ++i)
        QTest::newRow(disks[i].first) << disks[i].second << expected[i].first << expected[i].second;
    QTest::newRow("FAT (fusefat)") << Disk{ScopedMount::Kind::FuseFat, {}} << W::Placeholder << false;
}

// A rename onto a taken name leaves both files as they were, whichever way the disk allows; the
// folder's trial finds that way before any engine runs, and leaves nothing behind.
void TestFileSystems::renamesNeverReplaceOnEveryDisk()
{
    QFETCH(Disk, disk);
    QFETCH(FileOps::RenameWay, way);
    QFETCH(bool, newInode);
    ScopedMount mount(disk.kind, disk.faults);
    if (!mount.mounted())
        QSKIP(qPrintable(mount.whyNot()));
    const QString a = mount.path() + "/a.pdf";
    const QString b = mount.path() + "/b.pdf";
    WriteFile(a, "first");
    WriteFile(b, "second");

    const FileOps::Renamed taken = FileOps::RenameNoReplace(a, b);
    QCOMPARE(taken.result, FileOps::RenameResult::TargetTaken);
    QCOMPARE(ReadAll(a), QByteArray("first"));
    QCOMPARE(ReadAll(b), QByteArray("second"));

    const FileOps::Renamed moved = FileOps::RenameNoReplace(a, mount.path() + "/c.pdf");
    QCOMPARE(moved.result, FileOps::RenameResult::Done);
    QCOMPARE(moved.way, way);
    QCOMPARE(moved.newInode, newInode);
    QCOMPARE(FilesIn(mount.path()), (QStringList{"b.pdf", "c.pdf"}));
    QCOMPARE(ReadAll(mount.path() + "/c.pdf"), QByteArray("first"));

    const FileOps::FolderProbe probe = FileOps::ProbeFolder(mount.path());
    QVERIFY(probe.ok());
    QCOMPARE(probe.way, way);
    QCOMPARE(probe.newInodes, newInode);
    QCOMPARE(FilesIn(mount.path()), (QStringList{"b.pdf", "c.pdf"}));
    QVERIFY(HiddenFilesIn(mount.path()).isEmpty());
}

void TestFileSystems::everyOperationOnEveryDisk_data()
{
    QTest::addColumn<Disk>("disk");
    QTest::addColumn<Step>("step");
    const QList<std::pair<const char*, Step>> steps{
        {"protect, backups kept", Step::ProtectKeepingBackups},
        {"protect, originals removed", Step::ProtectRemovingOriginals},
        {"protect by the default route", Step::ProtectByDefaultRoute},
        {"change", Step::Change},
        {"unprotect", Step::Unprotect},
        {"output folder on the disk", Step::OutputOntoTheDisk},
        {"output folder from the disk", Step::OutputFromTheDisk},
    };
    for (const auto& [diskName, disk] : Disks()) {
        for (const auto& [stepName, step] : steps)
            QTest::addRow("%s: %s", diskName, stepName) << disk << step;
    }
}

void TestFileSystems::everyOperationOnEveryDisk()
{
    QFETCH(Disk, disk);
    QFETCH(Step, step);
    ScopedMount mount(disk.kind, disk.faults);
    if (!mount.mounted())
        QSKIP(qPrintable(mount.whyNot()));
    QTemporaryDir local;
    QVERIFY(local.isValid());
    const QString scratch = local.filePath("scratch");
    QDir().mkpath(scratch);

    JobRequest request;
    request.operation = step == Step::Change      ? Operation::Change
                        : step == Step::Unprotect ? Operation::Unprotect
                                                  : Operation::Protect;
    request.settings = Settings(Owner, User);
    request.settings.Encryption =
        step == Step::ProtectByDefaultRoute ? EncryptionMethod::Aes128 : EncryptionMethod::Aes256;
    request.settings.BackupOriginals = step != Step::ProtectRemovingOriginals;
    request.currentPasswords = {OldOwner};
    QString inputs = mount.path() + "/文件";
    if (step == Step::OutputOntoTheDisk) {
        inputs = local.filePath("inputs");
        request.outputFolder = mount.path() + "/副本";
    } else if (step == Step::OutputFromTheDisk) {
        request.outputFolder = local.filePath("copies");
    }
    if (!request.outputFolder.isEmpty())
        QVERIFY(QDir().mkpath(request.outputFolder));
    const QStringList names{"a.pdf", "合同 甲.pdf", "b.PDF"};
    QList<QByteArray> originals;
    for (const QString& name : names) {
        WriteInput(inputs + '/' + name, name, request.operation, scratch);
        originals << ReadAll(inputs + '/' + name);
        request.entries << JobEntry{inputs + '/' + name};
    }

    const JobReport report = RunJob(request);
    QCOMPARE(report.entries.size(), names.size());
    for (const EntryReport& entry : report.entries)
        QVERIFY2(JobOutcome::IsProtected(entry.outcome), qPrintable(Describe(entry)));

    // Each copy opens with its passwords in two independent readers.
    for (const JobEntry& entry : request.entries) {
        const QString copy = request.CopyPathFor(entry);
        if (request.operation == Operation::Unprotect) {
            const QpdfReport read = InspectWithQpdf(copy, QString());
            QVERIFY2(read.readable && !read.encrypted, qPrintable(copy));
            continue;
        }
        const bool aes256 = request.settings.Encryption == EncryptionMethod::Aes256;
        const QpdfReport asOwner = aes256 ? InspectWithQpdfUtf8(copy, Owner) : InspectWithQpdf(copy, Owner);
        QVERIFY2(asOwner.encrypted && asOwner.ownerPasswordMatched, qPrintable(copy));
        QCOMPARE(asOwner.bits, aes256 ? 256 : 128);
        const QpdfReport asUser = aes256 ? InspectWithQpdfUtf8(copy, User) : InspectWithQpdf(copy, User);
        QVERIFY2(asUser.userPasswordMatched && !asUser.ownerPasswordMatched, qPrintable(copy));
        QVERIFY2(PdfinfoOpens(copy, Owner, true), qPrintable(copy));
        QVERIFY2(PdfinfoOpens(copy, User, false), qPrintable(copy));
    }

    // Every original's bytes are still there, unless it was asked to go behind its proved copy.
    const QList<QByteArray> now = ContentsOf(inputs);
    for (int i = 0; i < names.size(); ++i) {
        if (step == Step::ProtectRemovingOriginals)
            QVERIFY2(!QFileInfo::exists(inputs + '/' + names[i]), qPrintable(names[i]));
        else
            QVERIFY2(now.contains(originals[i]), qPrintable(names[i]));
    }
    QCOMPARE(HiddenFilesIn(mount.path()), QStringList());
    QCOMPARE(HiddenFilesIn(local.path()), QStringList());

    // A second run over the same files is not stuck on what the first one left: nothing is done
    // twice, nothing is failed.
    if (request.outputFolder.isEmpty()) {
        const QList<QByteArray> before = ContentsOf(inputs);
        for (const EntryReport& entry : RunJob(request).entries)
            QVERIFY2(entry.outcome == EntryOutcome::ProtectedEarlier, qPrintable(Describe(entry)));
        QCOMPARE(ContentsOf(inputs), before);
    }
}

void TestFileSystems::disksThatRefuseSayWhy_data()
{
    QTest::addColumn<ScopedMount::Kind>("kind");
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<EntryOutcome>("outcome");
    using K = ScopedMount::Kind;
    QTest::newRow("read-only disc (squashfuse)")
        << K::SquashFuse << QStringList{} << "a.pdf" << EntryOutcome::ReadOnlyDisk;
    QTest::newRow("read-only disc that says read-write")
        << K::FaultFs << QStringList{"--read-only"} << "a.pdf" << EntryOutcome::ReadOnlyDisk;
    // fusefat keeps no long names beyond ASCII: no copy's name, with its full-width brackets, fits.
    QTest::newRow("names without Chinese (fusefat)")
        << K::FuseFat << QStringList{} << "a.pdf" << EntryOutcome::NameNotAllowed;
    // 82 Chinese characters: 250 bytes, and 265 with the copy's suffix, past the disk's 255.
    QTest::newRow("a copy's name too long for the disk")
        << K::FaultFs << QStringList{} << QString(82, QChar(0x5408)) + ".pdf" << EntryOutcome::NameTooLong;
    QTest::newRow("a share that stopped answering")
        << K::FaultFs << QStringList{"--eio", "gone"} << "gone.pdf" << EntryOutcome::DiskUnreadable;
}

// A disk that cannot take the copy says so truly, at once, and leaves the original as it was; a
// disk that cannot be read is never taken for a missing file.
void TestFileSystems::disksThatRefuseSayWhy()
{
    QFETCH(ScopedMount::Kind, kind);
    QFETCH(QStringList, faults);
    QFETCH(QString, listed);
    QFETCH(EntryOutcome, outcome);
    QTemporaryDir seed;
    WriteSamplePdf(seed.filePath(listed), "seed");
    const QByteArray original = ReadAll(seed.filePath(listed));
    ScopedMount mount(kind, faults, seed.path());
    if (!mount.mounted())
        QSKIP(qPrintable(mount.whyNot()));
    JobRequest request;
    request.settings = Settings(Owner, User);
    request.settings.Encryption = EncryptionMethod::Aes256;
    request.settings.BackupOriginals = true;
    request.entries << JobEntry{mount.path() + '/' + listed};
    const JobReport report = RunJob(request);
    QCOMPARE(report.entries.size(), 1);
    QVERIFY2(report.entries[0].outcome == outcome, qPrintable(Describe(report.entries[0])));
    QVERIFY(JobOutcome::CountsAsFailed(outcome));
    const QString behind = kind == ScopedMount::Kind::FaultFs ? mount.backing() : mount.path();
    QCOMPARE(ReadAll(behind + '/' + listed), original);
    QCOMPARE(HiddenFilesIn(mount.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestFileSystems)
#include "test_file_systems.moc"
