// The job thread, the outcome it hands over, and the promise that a job always reports its end.
#include "BatchRun.h"
#include "MyJMthread.h"
#include "OutputNames.h"
#include "TestSupport.h"

#include <QAtomicInt>
#include <QSemaphore>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

// Runs protection jobs from start to end, on a thread of their own or called directly, and checks
// the report that comes back and the files left on disk. The callbacks write into locals of the
// test. Where a thread is used, a semaphore tells the test that the job has reported, and the job
// object is gone before most of those locals are read. Replacing the engine call through
// BatchOptions lets a test throw midway or measure priority from inside the job.
class TestJobThread : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_home = std::make_unique<ScopedDataHome>(); }
    void cleanup() { m_home.reset(); }
    void jobRunsOnItsOwnThreadAndReportsOnce();
    void errorMidwayStillReportsOnce();
    void jobAndItsEnginesGiveWayToTheWindow();

private:
    std::unique_ptr<ScopedDataHome> m_home;
};

void TestJobThread::jobRunsOnItsOwnThreadAndReportsOnce()
{
    QTemporaryDir dir;
    WriteSamplePdf(dir.filePath("a.pdf"));
    ProtectionSettings settings;
    settings.OwnerPassword = "owner";
    FileList files{dir.filePath("a.pdf"), dir.filePath("missing.pdf")};

    QAtomicInt calls = 0;
    JobReport handed;
    QThread* finishedOn = nullptr;
    QSemaphore done;
    {
        // handed and finishedOn are plain variables written on the job's thread. release() comes
        // last, so once tryAcquire succeeds both are complete and may be read here.
        JMthread job(settings, files, [&](const JobReport& outcome) {
            handed = outcome;
            finishedOn = QThread::currentThread();
            calls.fetchAndAddRelaxed(1);
            done.release();
        });
        // The job has its own copies: changing ours now changes nothing for it.
        settings.OwnerPassword = "changed";
        files.clear();
        // The limit is in milliseconds: a job that stays silent fails the test after a minute
        // instead of hanging it.
        QVERIFY(done.tryAcquire(1, 60000));
        QCOMPARE(finishedOn, &job);
    }
    // Counted after the job object is gone, so that a second report made before its end would show
    // up as 2.
    QCOMPARE(calls.loadRelaxed(), 1);
    // Every entry of the list as it was when the job started, in order, with what became of it.
    QCOMPARE(handed.entries.size(), 2);
    QCOMPARE(handed.entries[0].path, dir.filePath("a.pdf"));
    QCOMPARE(handed.entries[0].outcome, EntryOutcome::Protected);
    QCOMPARE(handed.entries[1].path, dir.filePath("missing.pdf"));
    QCOMPARE(handed.entries[1].outcome, EntryOutcome::Missing);
    QVERIFY(InspectWithQpdf(dir.filePath("a（已加密）.pdf"), "owner").ownerPasswordMatched);
}

void TestJobThread::errorMidwayStillReportsOnce()
{
    QTemporaryDir dir;
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
        WriteSamplePdf(dir.filePath(name));
    ProtectionSettings settings;
    settings.OwnerPassword = "owner";

    int runs = 0;
    // The real engine for the first file; an unexpected error on the second.
    BatchOptions options;
    options.runEngine = [&](const EngineCommand& command, const EngineOptions& engineOptions) {
        if (++runs == 2)
            throw std::runtime_error("unexpected");
        return EngineProcess::RunAndWait(command, engineOptions);
    };
    int calls = 0;
    JobReport handed;
    const JobReport outcome = Batch::RunBatch(
        settings, {dir.filePath("a.pdf"), dir.filePath("b.pdf"), dir.filePath("c.pdf")},
        [&](const JobReport& o) {
            ++calls;
            handed = o;
        },
        options);
    // The exception does not leave RunBatch. It ends the run, and the callback and the return
    // value both still carry an entry for c.pdf, which was not reached.
    QCOMPARE(calls, 1);
    QCOMPARE(handed.entries.size(), 3);
    QCOMPARE(handed.entries[2].outcome, EntryOutcome::Interrupted);
    QCOMPARE(outcome.entries.size(), 3);
    QCOMPARE(outcome.entries[0].outcome, EntryOutcome::Protected);
    QCOMPARE(outcome.entries[1].outcome, EntryOutcome::Interrupted);
    QCOMPARE(outcome.entries[2].outcome, EntryOutcome::Interrupted);
    // The files not reached are untouched; no temporary file is left behind.
    QCOMPARE(FilesIn(dir.path()),
             (QStringList{"a.pdf" + OutputNames::BackupSuffix, "a（已加密）.pdf", "b.pdf", "c.pdf"}));
}

void TestJobThread::jobAndItsEnginesGiveWayToTheWindow()
{
    QTemporaryDir dir;
    WriteSamplePdf(dir.filePath("a.pdf"));
    // -1 is a valid priority as well as getpriority's error value, so errno is cleared first and
    // tells the two apart.
    errno = 0;
    const int ours = ::getpriority(PRIO_PROCESS, ::gettid());
    QCOMPARE(errno, 0);
    // 19 is the weakest priority Linux has: a test already running at 19 expects 19, not a sum
    // beyond it.
    const int expected = std::min(ours + JMthread::PriorityDrop, 19);
    int threadNice = ours;
    int engineNice = ours;
    BatchOptions options;
    // Called on the job's thread, so gettid() names that thread; on Linux each thread has its own
    // nice value.
    options.runEngine = [&](const EngineCommand& command, const EngineOptions& engineOptions) {
        threadNice = ::getpriority(PRIO_PROCESS, ::gettid());
        // The shell hands back its nice value as its exit status, which shows what a process
        // started by the job inherits.
        if (const auto probe = EngineProcess::RunAndWait(PlainCommand({"/bin/sh", "-c", "exit $(nice)"})))
            engineNice = probe->exitStatus;
        return EngineProcess::RunAndWait(command, engineOptions);
    };
    QSemaphore done;
    {
        // The constructor of JMthread takes no options, so they must be set before the job is
        // made.
        Batch::SetNextOptions(options);
        JMthread job(Settings("owner", ""), {dir.filePath("a.pdf")},
                     [&](const JobReport&) { done.release(); });
        QVERIFY(done.tryAcquire(1, 60000));
    }
    QCOMPARE(threadNice, expected);
    QCOMPARE(engineNice, expected);
    QCOMPARE(::getpriority(PRIO_PROCESS, ::gettid()), ours); // the window's thread keeps its own
    QVERIFY(InspectWithQpdf(dir.filePath("a（已加密）.pdf"), "owner").ownerPasswordMatched);
}

QTEST_GUILESS_MAIN(TestJobThread)
#include "test_job_thread.moc"
