// A damaged file on which the engine never ends, and a program killed while its engine runs: no
// engine is left behind, and no file is lost or marked as failed for it.
#include "BatchRun.h"
#include "OutputNames.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QUuid>

#include <unistd.h>

namespace {
const char ChildJobVariable[] = "SEALWRIGHT_TEST_CHILD_JOB";
const char MarkVariable[] = "SEALWRIGHT_TEST_ENGINE_MARK";

// Processes other than this one whose environment carries `mark`: the engines this test started
// (the environment of a finished process that is not yet reaped reads empty).
QList<int> ProcessesMarked(const QByteArray& mark, QByteArray* commandLines = nullptr)
{
    QList<int> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number || pid == int(::getpid()))
            continue;
        QFile environ("/proc/" + entry + "/environ");
        if (!environ.open(QIODevice::ReadOnly) || !environ.readAll().split('\0').contains(mark))
            continue;
        found << pid;
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (commandLines && cmdline.open(QIODevice::ReadOnly))
            *commandLines += cmdline.readAll().replace('\0', ' ') + '\n';
    }
    return found;
}

// The program side of the killed-program row: one job on the file named in the environment.
int RunChildJob(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    (void)Batch::RunBatch(Settings("owner", ""), {qEnvironmentVariable(ChildJobVariable)}, {});
    return 0;
}
} // namespace

class TestEngineWatchdog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void noEngineOutlivesItsTime_data();
    void noEngineOutlivesItsTime();

private:
    std::unique_ptr<ScopedDataHome> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_mark;
};

void TestEngineWatchdog::init()
{
    m_home = std::make_unique<ScopedDataHome>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_mark = QByteArray(MarkVariable) + '=' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    qputenv(MarkVariable, m_mark.mid(m_mark.indexOf('=') + 1));
}

void TestEngineWatchdog::cleanup()
{
    m_dir.reset();
    m_home.reset(); // before the next row's, so that each puts back what it found
}

void TestEngineWatchdog::noEngineOutlivesItsTime_data()
{
    QTest::addColumn<bool>("killProgram");
    QTest::addColumn<bool>("backup");
    QTest::newRow("engine never ends, backups on") << false << true;
    QTest::newRow("engine never ends, backups off") << false << false;
    QTest::newRow("program killed while its engine runs") << true << false;
}

void TestEngineWatchdog::noEngineOutlivesItsTime()
{
    QFETCH(bool, killProgram);
    QFETCH(bool, backup);
    const QString damaged = m_dir->filePath("damaged.pdf");
    WriteLoopingPdf(damaged);
    const QByteArray damagedBytes = ReadAll(damaged);

    if (killProgram) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(ChildJobVariable, damaged);
        program.setProcessEnvironment(env);
        program.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(program.waitForStarted());
        // Killed only once the engine's own Java process runs.
        QByteArray running;
        QTRY_VERIFY_WITH_TIMEOUT(
            (running.clear(), ProcessesMarked(m_mark, &running), running.contains("pdftk_java")), 30000);
        program.kill();
        QVERIFY(program.waitForFinished());
    } else {
        const QString good = m_dir->filePath("good.pdf");
        WriteSamplePdf(good);
        ProtectionSettings settings = Settings("owner", "");
        settings.BackupOriginals = backup;
        BatchOptions options;
        options.timeLimit = std::chrono::seconds(4);
        options.timeLimitPerMiB = {};
        QList<qint64> runMs;
        options.runEngine = [&](const EngineCommand& command, const EngineOptions& engineOptions) {
            QElapsedTimer timer;
            timer.start();
            const auto run = EngineProcess::RunAndWait(command, engineOptions);
            if (command.at(1).text.startsWith(m_dir->path())) // not the start-up archive's own run
                runMs << timer.elapsed();
            return run;
        };
        const JobReport outcome = Batch::RunBatch(settings, {damaged, good}, {}, options);
        QCOMPARE(outcome.entries.size(), 2);
        QCOMPARE(outcome.entries[0].outcome, EntryOutcome::EngineTimedOut);
        QCOMPARE(outcome.entries[1].outcome, EntryOutcome::Protected);
        QVERIFY2(runMs[0] >= 4000 && runMs[0] < 6000, qPrintable(QString::number(runMs[0])));
        QVERIFY(InspectWithQpdf(m_dir->filePath("good（已加密）.pdf"), "owner").ownerPasswordMatched);
    }

    // Not a single process of the engine's group is left, and the damaged file is untouched under
    // its own name: the machine may only have been slow.
    QTRY_VERIFY_WITH_TIMEOUT(ProcessesMarked(m_mark).isEmpty(), 10000);
    QCOMPARE(ReadAll(damaged), damagedBytes);
    QVERIFY(!QFileInfo::exists(damaged + OutputNames::FailureSuffix));
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(ChildJobVariable))
        return RunChildJob(argc, argv);
    QCoreApplication app(argc, argv);
    TestEngineWatchdog test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_engine_watchdog.moc"
