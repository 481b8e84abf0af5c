// Whole batch runs against the real engine, checked on disk and with qpdf afterwards.
#include "BatchRun.h"
#include "CompletionMessage.h"
#include "OutputNames.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

namespace {
const QString Owner = QStringLiteral("owner-pw");
const QString Failed = FailureSuffix;
const QString Backup = BackupSuffix;
} // namespace

class TestBatchRun : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void backupOn();
    void backupOff();
    void rejectedInputIsMarkedFailed_data();
    void rejectedInputIsMarkedFailed();
    void ownerEqualToUserFailsEveryFile();
    void sameFileListedTwice();
    void backupNameAlreadyTaken();
    void staleOutputIsNotTakenForSuccess();
    void olderProtectedCopyIsReplaced();
    void engineWordIsNotTrusted_data();
    void engineWordIsNotTrusted();
    void failureNameTooLong();
    void inputsSharingAnOutputName();
    void emptyList();
    void missingEngine();
    void completionText_data();
    void completionText();

private:
    BatchOutcome Run(const FileList& files);
    QString Path(const QString& name) const { return m_dir->filePath(name); }
    void VerifyProtected(const QString& name) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    ProtectionSettings m_settings;
};

void TestBatchRun::initTestCase()
{
    ::umask(022);
}

void TestBatchRun::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = {};
    m_settings.OwnerPassword = Owner;
    m_settings.BackupOriginals = true;
    CompletionMessage::Clear();
}

BatchOutcome TestBatchRun::Run(const FileList& files)
{
    int finished = 0;
    const BatchOutcome outcome = RunBatch(m_settings, files, [&] { ++finished; });
    [&] { QCOMPARE(finished, 1); }();
    return outcome;
}

void TestBatchRun::VerifyProtected(const QString& name) const
{
    const QpdfReport report = InspectWithQpdf(Path(name), Owner);
    QVERIFY2(report.encrypted && report.ownerPasswordMatched, qPrintable(name));
    QCOMPARE(report.bits, 128);
}

void TestBatchRun::backupOn()
{
    WriteSamplePdf(Path("a.pdf"), "first");
    WriteSamplePdf(Path("合同 b.pdf"), "second");
    const QByteArray original = ReadAll(Path("a.pdf"));
    const BatchOutcome outcome = Run({Path("a.pdf"), Path("合同 b.pdf")});
    QCOMPARE(outcome.protectedFiles, 2);
    QCOMPARE(FilesIn(m_dir->path()), (QStringList{"a.pdf" + Backup, "a（已加密）.pdf", "合同 b.pdf" + Backup,
                                                  "合同 b（已加密）.pdf"}));
    VerifyProtected("a（已加密）.pdf");
    VerifyProtected("合同 b（已加密）.pdf");
    QCOMPARE(ReadAll(Path("a.pdf" + Backup)), original);
    QCOMPARE(CompletionMessage::Read(), QString("加密保护完成！"));
    // Written through a temporary file, the copy still gets a new file's usual permissions.
    QCOMPARE(QFileInfo(Path("a（已加密）.pdf")).permissions() & 0x0FFF, QFile::Permissions(0x0644));
}

void TestBatchRun::backupOff()
{
    m_settings.BackupOriginals = false;
    WriteSamplePdf(Path("a.pdf"));
    QCOMPARE(Run({Path("a.pdf")}).protectedFiles, 1);
    QCOMPARE(FilesIn(m_dir->path()), QStringList{"a（已加密）.pdf"});
    VerifyProtected("a（已加密）.pdf");
}

void TestBatchRun::rejectedInputIsMarkedFailed_data()
{
    QTest::addColumn<bool>("backup");
    QTest::addColumn<bool>("encryptedInput");
    QTest::newRow("already has a user password") << true << true;
    QTest::newRow("not a PDF") << true << false;
    QTest::newRow("not a PDF, backups off") << false << false;
}

void TestBatchRun::rejectedInputIsMarkedFailed()
{
    QFETCH(bool, backup);
    QFETCH(bool, encryptedInput);
    m_settings.BackupOriginals = backup;
    if (encryptedInput) {
        WriteSamplePdf(Path("plain.pdf"));
        EncryptWithQpdf(Path("plain.pdf"), Path("a.pdf"), "u", "o");
        QFile::remove(Path("plain.pdf"));
    } else {
        WriteFile(Path("a.pdf"), "no PDF at all");
    }
    const QByteArray original = ReadAll(Path("a.pdf"));
    const BatchOutcome outcome = Run({Path("a.pdf")});
    QCOMPARE(outcome.failedFiles, 1);
    QCOMPARE(FilesIn(m_dir->path()), QStringList{"a.pdf" + Failed});
    QCOMPARE(ReadAll(Path("a.pdf" + Failed)), original);
    QCOMPARE(CompletionMessage::Read(), QString("加密保护完成！\n成功加密 0 个文件，失败 1 个，跳过 0 个。"));
}

void TestBatchRun::ownerEqualToUserFailsEveryFile()
{
    m_settings.UserPassword = Owner;
    WriteSamplePdf(Path("a.pdf"));
    WriteSamplePdf(Path("b.pdf"));
    QCOMPARE(Run({Path("a.pdf"), Path("b.pdf")}).failedFiles, 2);
    QCOMPARE(FilesIn(m_dir->path()), (QStringList{"a.pdf" + Failed, "b.pdf" + Failed}));
}

void TestBatchRun::sameFileListedTwice()
{
    WriteSamplePdf(Path("a.pdf"));
    const BatchOutcome outcome = Run({Path("a.pdf"), Path("a.pdf")});
    QCOMPARE(outcome.protectedFiles, 1);
    QCOMPARE(outcome.skippedFiles, 1);
    QCOMPARE(FilesIn(m_dir->path()), (QStringList{"a.pdf" + Backup, "a（已加密）.pdf"}));
    QCOMPARE(CompletionMessage::Read(), QString("加密保护完成！\n成功加密 1 个文件，失败 0 个，跳过 1 个。"));
}

void TestBatchRun::backupNameAlreadyTaken()
{
    WriteSamplePdf(Path("a.pdf"));
    WriteFile(Path("a.pdf" + Backup), "earlier backup");
    const QByteArray original = ReadAll(Path("a.pdf"));
    QCOMPARE(Run({Path("a.pdf")}).protectedFiles, 1);
    QCOMPARE(FilesIn(m_dir->path()), (QStringList{"a.pdf", "a.pdf" + Backup, "a（已加密）.pdf"}));
    QCOMPARE(ReadAll(Path("a.pdf")), original);
    QCOMPARE(ReadAll(Path("a.pdf" + Backup)), QByteArray("earlier backup"));
    VerifyProtected("a（已加密）.pdf");
}

void TestBatchRun::staleOutputIsNotTakenForSuccess()
{
    m_settings.BackupOriginals = false;
    WriteFile(Path("b.pdf"), "rejected by the engine");
    WriteFile(Path("b（已加密）.pdf"), "left from before");
    QCOMPARE(Run({Path("b.pdf")}).failedFiles, 1);
    QCOMPARE(FilesIn(m_dir->path()), (QStringList{"b.pdf" + Failed, "b（已加密）.pdf"}));
    QCOMPARE(ReadAll(Path("b.pdf" + Failed)), QByteArray("rejected by the engine"));
    QCOMPARE(ReadAll(Path("b（已加密）.pdf")), QByteArray("left from before"));
}

void TestBatchRun::olderProtectedCopyIsReplaced()
{
    WriteSamplePdf(Path("a.pdf"));
    WriteFile(Path("a（已加密）.pdf"), "older copy");
    QCOMPARE(Run({Path("a.pdf")}).protectedFiles, 1);
    VerifyProtected("a（已加密）.pdf");
}

// The real engine, with a fault put between it and the batch run.
enum class EngineFault
{
    TruncatedOutput,
    NoEncryption,
    WrongPassword,
    FailureStatus
};
Q_DECLARE_METATYPE(EngineFault)

void TestBatchRun::engineWordIsNotTrusted_data()
{
    QTest::addColumn<EngineFault>("fault");
    QTest::newRow("output cut short, status 0") << EngineFault::TruncatedOutput;
    QTest::newRow("copy without encryption, status 0") << EngineFault::NoEncryption;
    QTest::newRow("copy under another owner password, status 0") << EngineFault::WrongPassword;
    QTest::newRow("good copy, failure status") << EngineFault::FailureStatus;
}

void TestBatchRun::engineWordIsNotTrusted()
{
    QFETCH(EngineFault, fault);
    m_settings.BackupOriginals = false;
    WriteSamplePdf(Path("a.pdf"));
    const QByteArray original = ReadAll(Path("a.pdf"));
    const EngineRunner faulty = [&](QStringList args) {
        const QString output = args.at(3);
        if (fault == EngineFault::NoEncryption)
            args = args.mid(0, 4) << "dont_ask";
        if (fault == EngineFault::WrongPassword)
            args[args.indexOf(Owner)] = "someone-else";
        auto run = RunAndWait(args);
        if (fault == EngineFault::TruncatedOutput)
            QFile::resize(output, QFileInfo(output).size() / 2);
        if (fault == EngineFault::FailureStatus)
            run->exitStatus = 1;
        return run;
    };
    const BatchOutcome outcome = RunBatch(m_settings, {Path("a.pdf")}, {}, DefaultEngineSource(), faulty);
    QCOMPARE(outcome.failedFiles, 1);
    QCOMPARE(FilesIn(m_dir->path()), QStringList{"a.pdf" + Failed});
    QCOMPARE(ReadAll(Path("a.pdf" + Failed)), original);
}

void TestBatchRun::failureNameTooLong()
{
    // 236 + 4 bytes fits a file name, and so does its protected copy (+19), but not the failure name.
    const QString name = QString(236, QChar('n')) + ".pdf";
    WriteFile(Path(name), "rejected by the engine");
    QCOMPARE(Run({Path(name)}).failedFiles, 1);
    QCOMPARE(FilesIn(m_dir->path()), QStringList{name});
}

void TestBatchRun::inputsSharingAnOutputName()
{
    m_settings.BackupOriginals = false;
    WriteSamplePdf(Path("a.pdf"), "lower");
    WriteSamplePdf(Path("a.PDF"), "upper");
    const QByteArray upper = ReadAll(Path("a.PDF"));
    const BatchOutcome outcome = Run({Path("a.pdf"), Path("a.PDF")});
    QCOMPARE(outcome.protectedFiles, 1);
    QCOMPARE(outcome.skippedFiles, 1);
    // The copy of a.pdf, whose original is gone, is not overwritten by the copy of a.PDF.
    QCOMPARE(FilesIn(m_dir->path()), (QStringList{"a.PDF", "a（已加密）.pdf"}));
    QCOMPARE(ReadAll(Path("a.PDF")), upper);
}

void TestBatchRun::emptyList()
{
    const BatchOutcome outcome = Run({});
    QCOMPARE(outcome.protectedFiles + outcome.failedFiles + outcome.skippedFiles, 0);
    QCOMPARE(CompletionMessage::Read(), QString("加密保护完成！"));
}

void TestBatchRun::missingEngine()
{
    WriteSamplePdf(Path("a.pdf"));
    int finished = 0;
    const BatchOutcome outcome = RunBatch(
        m_settings, {Path("a.pdf")}, [&] { ++finished; }, EngineSource{Path("no-engine"), false});
    QCOMPARE(finished, 1);
    QVERIFY(outcome.engineUnavailable);
    QCOMPARE(FilesIn(m_dir->path()), QStringList{"a.pdf"});
    QCOMPARE(CompletionMessage::Read(),
             QString("加密保护完成！\n加密程序无法运行。成功加密 0 个文件，失败 0 个，跳过 1 个。"));
}

void TestBatchRun::completionText_data()
{
    QTest::addColumn<int>("ok");
    QTest::addColumn<int>("failed");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<bool>("interrupted");
    QTest::addColumn<QString>("text");

    QTest::newRow("all protected") << 3 << 0 << 0 << false << "加密保护完成！";
    QTest::newRow("one failed") << 2 << 1 << 0 << false
                                << "加密保护完成！\n成功加密 2 个文件，失败 1 个，跳过 0 个。";
    QTest::newRow("interrupted")
        << 1 << 0 << 2 << true
        << "加密保护完成！\n加密过程意外中断。成功加密 1 个文件，失败 0 个，跳过 2 个。";
}

void TestBatchRun::completionText()
{
    QFETCH(int, ok);
    QFETCH(int, failed);
    QFETCH(int, skipped);
    QFETCH(bool, interrupted);
    QFETCH(QString, text);
    BatchOutcome o;
    o.protectedFiles = ok;
    o.failedFiles = failed;
    o.skippedFiles = skipped;
    o.interrupted = interrupted;
    QCOMPARE(CompletionTextFor(o), text);
}

QTEST_GUILESS_MAIN(TestBatchRun)
#include "test_batch_run.moc"
