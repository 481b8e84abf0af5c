// The route where the program carries its engine and writes it out for each job.
#include "BatchRun.h"
#include "Engine.h"
#include "Folders.h"
#include "OutputNames.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

// Covers ExtractEngine alone first, then whole jobs that write the engine out, run it and remove
// it. The job tests use a ScopedDataHome, so the engine's path lies in a temporary folder.
class TestEngineEmbedded : public QObject
{
    Q_OBJECT
private slots:
    void writesTheEngineByteForByte();
    void replacesAnOlderEngine();
    void failsQuietly_data();
    void failsQuietly();
    void jobDeploysAndRemovesTheEngine();
    void jobWhoseEngineFolderCannotBeMadeTouchesNothing();
    void overlappingJobsLeaveEachOthersEngineAlone();
};

namespace {
// The bytes that an extracted engine must match, read from the file whose path the build supplies
// as a macro.
QByteArray Launcher()
{
    return ReadAll(QStringLiteral(SEALWRIGHT_TEST_LAUNCHER));
}
} // namespace

void TestEngineEmbedded::writesTheEngineByteForByte()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pdfcn.exe");
    QVERIFY(Engine::ExtractEngine(path));
    QCOMPARE(ReadAll(path), Launcher());
    QVERIFY(QFileInfo(path).isExecutable());
    // Also catches a temporary file that extraction might leave behind.
    QCOMPARE(FilesIn(dir.path()), QStringList{"pdfcn.exe"}); // nothing else left beside it
}

void TestEngineEmbedded::replacesAnOlderEngine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pdfcn.exe");
    // If a shorter engine were written over this file without truncating it, some of the 10000 old
    // bytes would remain at the end and the comparison below would fail.
    WriteFile(path, QByteArray(10000, 'o'));
    QVERIFY(Engine::ExtractEngine(path));
    QCOMPARE(ReadAll(path), Launcher());
}

void TestEngineEmbedded::failsQuietly_data()
{
    // Paths are relative to the temporary folder; the first part names the obstacle.
    QTest::addColumn<QString>("place");
    QTest::newRow("missing folder") << "missing/pdfcn.exe";
    QTest::newRow("folder is a file") << "file/pdfcn.exe";
    QTest::newRow("read-only folder") << "readonly/pdfcn.exe";
}

void TestEngineEmbedded::failsQuietly()
{
    QFETCH(QString, place);
    QTemporaryDir dir;
    WriteFile(dir.filePath("file"), "x");
    QString path = dir.filePath(place);
    if (place.startsWith("readonly")) {
        // Permission bits do not stop the superuser; a read-only file system does.
        if (geteuid() == 0) {
            // Not even root can create a file here, so extraction still has to fail.
            path = "/proc/pdfcn.exe";
        } else {
            QVERIFY(QDir(dir.path()).mkdir("readonly"));
            // The owner may list and enter the folder but not create files in it. Being empty, it
            // can still be deleted with the temporary folder.
            QVERIFY(QFile::setPermissions(dir.filePath("readonly"), QFile::ReadOwner | QFile::ExeOwner));
        }
    }
    QVERIFY(!Engine::ExtractEngine(path));
    // A failed extraction must not leave a partial engine either.
    QVERIFY(!QFileInfo::exists(path));
}

void TestEngineEmbedded::jobDeploysAndRemovesTheEngine()
{
    ScopedDataHome home;
    // Made before the job so that the last check can show that removing the engine leaves the work
    // folder standing.
    Engine::EnsureWorkFolder();
    QTemporaryDir dir;
    WriteSamplePdf(dir.filePath("a.pdf"));
    ProtectionSettings settings;
    settings.OwnerPassword = "owner";
    settings.BackupOriginals = false;
    bool engineWasThere = false;
    // The true marks an engine that the job itself writes to this path and removes afterwards.
    const EngineSource engine{Engine::EmbeddedPath(), true};
    QCOMPARE(engine.path, home.path() + "/sealwright/pdfcn.exe");
    BatchOptions options;
    options.engine = engine;
    // The engine exists only during the job, so its presence is noted from inside the run. The
    // real runner is then called, so the output checked below is genuine.
    options.runEngine = [&](const EngineCommand& command, const EngineOptions& engineOptions) {
        engineWasThere = QFileInfo(command.first().text).isExecutable();
        return EngineProcess::RunAndWait(command, engineOptions);
    };
    const JobReport outcome = Batch::RunBatch(settings, {dir.filePath("a.pdf")}, {}, options);
    QVERIFY(engineWasThere);
    QCOMPARE(outcome.protectedFiles(), 1);
    // The result is read back with qpdf, independently of the engine that wrote it.
    QVERIFY(InspectWithQpdf(dir.filePath("a（已加密）.pdf"), "owner").ownerPasswordMatched);
    QVERIFY(!QFileInfo::exists(engine.path));
    QVERIFY(QFileInfo(Folders::WorkFolder()).isDir());
}

void TestEngineEmbedded::jobWhoseEngineFolderCannotBeMadeTouchesNothing()
{
    ScopedDataHome home;
    // A plain file holding the folder's name makes it impossible to create the folder.
    WriteFile(home.path() + "/sealwright", "a file where the engine folder should be");
    QTemporaryDir dir;
    WriteSamplePdf(dir.filePath("a.pdf"));
    ProtectionSettings settings;
    settings.OwnerPassword = "owner";
    BatchOptions options;
    options.engine = {Engine::EmbeddedPath(), true};
    const JobReport outcome = Batch::RunBatch(settings, {dir.filePath("a.pdf")}, {}, options);
    // The file still gets an entry in the report, with the reason it was not protected.
    QCOMPARE(outcome.entries.size(), 1);
    QCOMPARE(outcome.entries[0].outcome, EntryOutcome::EngineUnavailable);
    // Neither an output nor a backup may appear when the engine is unavailable.
    QCOMPARE(FilesIn(dir.path()), QStringList{"a.pdf"});
    QVERIFY(!QFileInfo::exists(Engine::EmbeddedPath()));
}

void TestEngineEmbedded::overlappingJobsLeaveEachOthersEngineAlone()
{
    ScopedDataHome home;
    QTemporaryDir dir;
    WriteSamplePdf(dir.filePath("a.pdf"));
    WriteSamplePdf(dir.filePath("b.pdf"));
    ProtectionSettings settings;
    settings.OwnerPassword = "owner";
    BatchOptions options;
    options.engine = {Engine::EmbeddedPath(), true};
    // A second job starts while the first one's engine runs.
    JobReport second;
    bool engineStayedForTheFirst = false;
    // Running the second job inside the first one's engine call makes the overlap certain, with no
    // threads or timing involved. Both jobs use the same engine path, so a second job that cleaned
    // up after itself would delete the first one's engine.
    options.runEngine = [&](const EngineCommand& command, const EngineOptions& engineOptions) {
        BatchOptions secondOptions;
        secondOptions.engine = {Engine::EmbeddedPath(), true};
        second = Batch::RunBatch(settings, {dir.filePath("b.pdf")}, {}, secondOptions);
        // Looked at after the second job has returned, when any removal by it would already have
        // happened.
        engineStayedForTheFirst = QFileInfo(command.first().text).isExecutable();
        return EngineProcess::RunAndWait(command, engineOptions);
    };
    const JobReport first = Batch::RunBatch(settings, {dir.filePath("a.pdf")}, {}, options);
    QVERIFY(engineStayedForTheFirst);
    QCOMPARE(first.protectedFiles(), 1);
    QCOMPARE(second.entries.size(), 1);
    QCOMPARE(second.entries[0].outcome, EntryOutcome::AnotherJobRunning);
    // Backups are left at their default here, so a.pdf gains its suffix beside the protected copy,
    // while b.pdf is untouched.
    QCOMPARE(FilesIn(dir.path()),
             (QStringList{"a.pdf" + OutputNames::BackupSuffix, "a（已加密）.pdf", "b.pdf"}));
    // The first job, which wrote the engine, still removes it at its end.
    QVERIFY(!QFileInfo::exists(Engine::EmbeddedPath()));
}

QTEST_GUILESS_MAIN(TestEngineEmbedded)
#include "test_engine_embedded.moc"
