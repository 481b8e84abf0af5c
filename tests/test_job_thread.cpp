// The job thread, the completion message and the promise that a job always reports its end.
#include "CompletionMessage.h"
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

class TestJobThread : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_home = std::make_unique<ScopedDataHome>(); }
    void cleanup() { m_home.reset(); }
    void completionMessageBetweenThreads();
    void jobRunsOnItsOwnThreadAndReportsOnce();
    void errorMidwayStillReportsOnce();
    void jobAndItsEnginesGiveWayToTheWindow();

private:
    std::unique_ptr<ScopedDataHome> m_home;
};

void TestJobThread::completionMessageBetweenThreads()
{
    CompletionMessage::Clear();
    QCOMPARE(CompletionMessage::Read(), QString());
    QAtomicInt stop = 0;
    std::unique_ptr<QThread> writer(QThread::create([&] {
        while (!stop.loadRelaxed()) {
            CompletionMessage::Set("加密保护完成！");
            CompletionMessage::Clear();
        }
        CompletionMessage::Set("加密保护完成！");
    }));
    writer->start();
    for (int i = 0; i < 20000; ++i) {
        const QString seen = CompletionMessage::Read();
        QVERIFY(seen.isEmpty() || seen == "加密保护完成！"); // never a torn text
    }
    stop.storeRelaxed(1);
    writer->wait();
    QCOMPARE(CompletionMessage::Read(), QString("加密保护完成！"));
}

void TestJobThread::jobRunsOnItsOwnThreadAndReportsOnce()
{
    QTemporaryDir dir;
    WriteSamplePdf(dir.filePath("a.pdf"));
    ProtectionSettings settings;
    settings.OwnerPassword = "owner";
    FileList files{dir.filePath("a.pdf")};
    CompletionMessage::Clear();

    QAtomicInt calls = 0;
    QString messageWhenFinished;
    QThread* finishedOn = nullptr;
    QSemaphore done;
    {
        JMthread job(settings, files, [&] {
            messageWhenFinished = CompletionMessage::Read();
            finishedOn = QThread::currentThread();
            calls.fetchAndAddRelaxed(1);
            done.release();
        });
        // The job has its own copies: changing ours now changes nothing for it.
        settings.OwnerPassword = "changed";
        files.clear();
        QVERIFY(done.tryAcquire(1, 60000));
        QCOMPARE(finishedOn, &job);
    }
    QCOMPARE(calls.loadRelaxed(), 1);
    QCOMPARE(messageWhenFinished, QString("加密保护完成！"));
    QVERIFY(InspectWithQpdf(dir.filePath("a（已加密）.pdf"), "owner").ownerPasswordMatched);
}

void TestJobThread::errorMidwayStillReportsOnce()
{
    QTemporaryDir dir;
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
        WriteSamplePdf(dir.filePath(name));
    ProtectionSettings settings;
    settings.OwnerPassword = "owner";
    CompletionMessage::Clear();

    int runs = 0;
    // The real engine for the first file; an unexpected error on the second.
    BatchOptions options;
    options.runEngine = [&](const EngineCommand& command, const EngineOptions& engineOptions) {
        if (++runs == 2)
            throw std::runtime_error("unexpected");
        return RunAndWait(command, engineOptions);
    };
    int calls = 0;
    const BatchOutcome outcome = RunBatch(
        settings, {dir.filePath("a.pdf"), dir.filePath("b.pdf"), dir.filePath("c.pdf")}, [&] { ++calls; },
        options);
    QCOMPARE(calls, 1);
    QCOMPARE(outcome.entries.size(), 3);
    QCOMPARE(outcome.entries[0].outcome, EntryOutcome::Protected);
    QCOMPARE(outcome.entries[1].outcome, EntryOutcome::Interrupted);
    QCOMPARE(outcome.entries[2].outcome, EntryOutcome::Interrupted);
    QCOMPARE(CompletionMessage::Read(),
             QString("加密保护完成！\n加密过程意外中断。成功加密 1 个文件，失败 0 个，跳过 2 个。"));
    // The files not reached are untouched; no temporary file is left behind.
    QCOMPARE(FilesIn(dir.path()), (QStringList{"a.pdf" + BackupSuffix, "a（已加密）.pdf", "b.pdf", "c.pdf"}));
}

void TestJobThread::jobAndItsEnginesGiveWayToTheWindow()
{
    QTemporaryDir dir;
    WriteSamplePdf(dir.filePath("a.pdf"));
    errno = 0;
    const int ours = ::getpriority(PRIO_PROCESS, ::gettid());
    QCOMPARE(errno, 0);
    const int expected = std::min(ours + JMthread::PriorityDrop, 19);
    int threadNice = ours;
    int engineNice = ours;
    BatchOptions options;
    options.runEngine = [&](const EngineCommand& command, const EngineOptions& engineOptions) {
        threadNice = ::getpriority(PRIO_PROCESS, ::gettid());
        if (const auto probe = RunAndWait(PlainCommand({"/bin/sh", "-c", "exit $(nice)"})))
            engineNice = probe->exitStatus;
        return RunAndWait(command, engineOptions);
    };
    QSemaphore done;
    {
        JMthread job(
            Settings("owner", ""), {dir.filePath("a.pdf")}, [&] { done.release(); }, options);
        QVERIFY(done.tryAcquire(1, 60000));
    }
    QCOMPARE(threadNice, expected);
    QCOMPARE(engineNice, expected);
    QCOMPARE(::getpriority(PRIO_PROCESS, ::gettid()), ours); // the window's thread keeps its own
    QVERIFY(InspectWithQpdf(dir.filePath("a（已加密）.pdf"), "owner").ownerPasswordMatched);
}

QTEST_GUILESS_MAIN(TestJobThread)
#include "test_job_thread.moc"
