// One job at a time: the run button's look at the lock, the job's own taking of it, and the
// leftovers of jobs that were killed.
#include "BatchRun.h"
#include "BuildSettings.h"
#include "Engine.h"
#include "FileOps.h"
#include "Folders.h"
#include "JobLock.h"
#include "Journal.h"
#include "Leftovers.h"
#include "TestSupport.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTest>
#include <QThread>
#include <array>
#include <latch>
#include <thread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
enum class Holder
{
    Nobody,
    ThisProgram,
    TheOtherFrontEnd,
    ADeadJob,
    AnotherProgramWithTheDeadJobsNumber,
};

// A lock file as a job of this program leaves it, naming `pid`.
void WriteLockFile(qint64 pid)
{
    Engine::EnsureWorkFolder();
    WriteFile(Folders::WorkFolder() + "/job.lock",
              QByteArray::number(pid) + "\nSealwright\n" + QSysInfo::machineHostName().toUtf8() + "\n");
}

// A process of this same program that lives until killed, as a job of another window would.
class LiveInstance
{
public:
    LiveInstance() : m_pid(::fork())
    {
        if (m_pid == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~LiveInstance()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    Q_DISABLE_COPY_MOVE(LiveInstance)
    qint64 pid() const { return m_pid; }

private:
    pid_t m_pid;
};

qint64 DeadProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}
} // namespace

Q_DECLARE_METATYPE(Holder)

class TestJobLock : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_home = std::make_unique<ScopedDataHome>(); }
    void cleanup() { m_home.reset(); }
    void whoHoldsTheLock_data();
    void whoHoldsTheLock();
    void lookingDoesNotTakeTheLock();
    void ofTwoJobsStartedTogetherOneRuns();
    void aWorkFolderThatCannotBeWrittenIsNoFreePass_data();
    void aWorkFolderThatCannotBeWrittenIsNoFreePass();
    void onlyLeftoversOfDeadJobsGo_data();
    void onlyLeftoversOfDeadJobsGo();
    void theFormerWorkFolderGoesWhenNoJobUsesIt_data();
    void theFormerWorkFolderGoesWhenNoJobUsesIt();

private:
    std::unique_ptr<ScopedDataHome> m_home;
};

void TestJobLock::whoHoldsTheLock_data()
{
    QTest::addColumn<Holder>("holder");
    QTest::addColumn<bool>("running"); // the run button refuses
    QTest::newRow("nobody") << Holder::Nobody << false;
    QTest::newRow("a job of this program") << Holder::ThisProgram << true;
    QTest::newRow("a job of the command line") << Holder::TheOtherFrontEnd << true;
    QTest::newRow("a job that was killed") << Holder::ADeadJob << false;
    QTest::newRow("a killed job whose number went to another program")
        << Holder::AnotherProgramWithTheDeadJobsNumber << false;
}

void TestJobLock::whoHoldsTheLock()
{
    QFETCH(Holder, holder);
    QFETCH(bool, running);
    std::unique_ptr<JobLock> job;
    QProcess other;
    switch (holder) {
    case Holder::Nobody:
        break;
    case Holder::ThisProgram:
        job = std::make_unique<JobLock>();
        QVERIFY(!job->heldElsewhere());
        break;
    case Holder::TheOtherFrontEnd: {
        // A program of the command line's name, as the window sees a job it runs.
        const QString program = m_home->path() + "/" + BuildSettings::CommandLineProgramName;
        QVERIFY(QFile::copy("/bin/sleep", program));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        other.start(program, {"30"});
        QVERIFY(other.waitForStarted());
        WriteLockFile(other.processId());
        break;
    }
    case Holder::ADeadJob:
        WriteLockFile(DeadProcess());
        break;
    case Holder::AnotherProgramWithTheDeadJobsNumber:
        other.start("sleep", {"30"});
        QVERIFY(other.waitForStarted());
        WriteLockFile(other.processId());
        break;
    }
    QCOMPARE(JobLock::AnotherJobIsRunning(), running);
    if (!running) // a lock nobody holds is taken over by the next job
        QVERIFY(!JobLock().heldElsewhere());
    other.kill();
    other.waitForFinished();
}

void TestJobLock::lookingDoesNotTakeTheLock()
{
    // A window looks at the lock again and again while jobs start and end: no job is ever turned
    // away because the look happened at the moment it took the lock.
    QAtomicInt stop = 0;
    std::unique_ptr<QThread> looker(QThread::create([&] {
        while (!stop.loadRelaxed())
            (void)JobLock::AnotherJobIsRunning();
    }));
    looker->start();
    int refused = 0;
    for (int i = 0; i < 300; ++i)
        refused += JobLock().heldElsewhere();
    stop.storeRelaxed(1);
    looker->wait();
    QCOMPARE(refused, 0);
}

void TestJobLock::ofTwoJobsStartedTogetherOneRuns()
{
    for (int attempt = 0; attempt < 30; ++attempt) {
        std::latch start(2);
        std::array<bool, 2> held{};
        std::array<bool, 2> elsewhere{};
        const auto job = [&](int i) {
            start.arrive_and_wait();
            const JobLock lock;
            held[size_t(i)] = lock.held();
            elsewhere[size_t(i)] = lock.heldElsewhere();
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // both tried before either lets go
        };
        std::thread first(job, 0);
        std::thread second(job, 1);
        first.join();
        second.join();
        // Never both, and never neither: one runs and the other is told another job runs.
        QVERIFY2(held[0] != held[1],
                 qPrintable(QString("attempt %1: %2 %3").arg(attempt).arg(held[0]).arg(held[1])));
        QVERIFY(elsewhere[0] == !held[0] && elsewhere[1] == !held[1]);
    }
}

void TestJobLock::aWorkFolderThatCannotBeWrittenIsNoFreePass_data()
{
    QTest::addColumn<bool>("runtimeFolderToo"); // the runtime folder cannot be written either
    QTest::newRow("work folder only: the runtime folder's lock keeps a second job out") << false;
    QTest::newRow("no lock anywhere: no job runs") << true;
}

void TestJobLock::aWorkFolderThatCannotBeWrittenIsNoFreePass()
{
    QFETCH(bool, runtimeFolderToo);
    WriteFile(m_home->path() + "/sealwright", "a file where the work folder's parent should be");
    if (runtimeFolderToo && !SetFolderWritable(m_home->runtimePath(), false))
        QSKIP("this file system cannot make a folder read-only for this user");
    {
        const JobLock first;
        const JobLock second;
        QCOMPARE(first.held(), !runtimeFolderToo);
        QVERIFY(!second.held());
        QCOMPARE(second.heldElsewhere(), !runtimeFolderToo);
    }
    QTemporaryDir dir;
    WriteSamplePdf(dir.filePath("a.pdf"));
    const JobLock other;
    const JobReport outcome = Batch::RunBatch(Settings("owner", ""), {dir.filePath("a.pdf")}, {});
    SetFolderWritable(m_home->runtimePath(), true);
    QCOMPARE(outcome.entries.size(), 1);
    QCOMPARE(outcome.entries[0].outcome,
             runtimeFolderToo ? EntryOutcome::NoJobLock : EntryOutcome::AnotherJobRunning);
    QCOMPARE(FilesIn(dir.path()), QStringList{"a.pdf"});
}

void TestJobLock::onlyLeftoversOfDeadJobsGo_data()
{
    QTest::addColumn<QString>("maker"); // whose private file it is
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("workFolderWritable"); // else the journal is kept in the runtime folder
    QTest::newRow("a job that was killed") << "dead" << true << true;
    QTest::newRow("a job of another window, still running") << "live" << false << true;
    QTest::newRow("an earlier job of this process") << "self" << true << true;
    QTest::newRow("an earlier version, which named no process") << "none" << true << true;
    QTest::newRow("a job that was killed, its work folder not writable") << "dead" << true << false;
    QTest::newRow("a job of another window, its work folder not writable") << "live" << false << false;
}

void TestJobLock::onlyLeftoversOfDeadJobsGo()
{
    QFETCH(QString, maker);
    QFETCH(bool, removed);
    QFETCH(bool, workFolderWritable);
    if (!workFolderWritable)
        WriteFile(m_home->path() + "/sealwright", "a file where the work folder's parent should be");
    QTemporaryDir dir;
    WriteSamplePdf(dir.filePath("a.pdf"));
    const LiveInstance live;
    const qint64 pid = maker == "dead" ? DeadProcess() : maker == "live" ? live.pid() : ::getpid();
    // A hidden link of the original and the journal that names its folder, as a killed job leaves them.
    const QString leftover =
        dir.filePath(maker == "none" ? QString(".sealwright-in-Killed01.pdf")
                                     : QString(".sealwright-in-%1-Killed01.pdf").arg(pid));
    QVERIFY(::link(QFile::encodeName(dir.filePath("a.pdf")), QFile::encodeName(leftover)) == 0);
    QVERIFY(FileOps::IsPrivateName(QFileInfo(leftover).fileName()));
    Engine::EnsureWorkFolder();
    const QString journal = workFolderWritable
                                ? Folders::WorkFolder() + QString("/job-%1.folders").arg(pid)
                                : m_home->runtimePath() + QString("/sealwright-job-%1.folders").arg(pid);
    WriteFile(journal, QFile::encodeName(dir.path()).toPercentEncoding() + "\n");
    if (!workFolderWritable) {
        // A job of today notes its folders there too, where the next start finds them.
        Leftovers::Journal noted;
        noted.Add(dir.path());
        QVERIFY(
            QFileInfo::exists(m_home->runtimePath() + QString("/sealwright-job-%1.folders").arg(::getpid())));
    }

    Leftovers::RemoveThoseOfKilledJobs(); // as the program does when it starts

    QCOMPARE(QFileInfo::exists(leftover), !removed);
    QCOMPARE(QFileInfo::exists(journal), maker == "live");
    QVERIFY(QFileInfo(dir.filePath("a.pdf")).isFile()); // the original stays

    // A job in that folder leaves a live job's files alone too.
    const JobReport outcome = Batch::RunBatch(Settings("owner", ""), {dir.filePath("a.pdf")}, {});
    QCOMPARE(outcome.entries[0].outcome, EntryOutcome::Protected);
    QCOMPARE(QFileInfo::exists(leftover), !removed);
}

void TestJobLock::theFormerWorkFolderGoesWhenNoJobUsesIt_data()
{
    QTest::addColumn<bool>("jobRuns"); // a job of an earlier version holds the former lock
    QTest::newRow("its jobs are gone") << false;
    QTest::newRow("one of its jobs still runs") << true;
}

void TestJobLock::theFormerWorkFolderGoesWhenNoJobUsesIt()
{
    QFETCH(bool, jobRuns);
    const QString former = Folders::FormerWorkFolder();
    QCOMPARE(former, m_home->path() + "/vornelith/kj");
    QVERIFY(former != Folders::WorkFolder());
    // What an earlier version leaves: its lock, a killed job's journal and engine folder, its engine,
    // and beside a user's file the killed job's hidden link.
    QTemporaryDir dir;
    WriteSamplePdf(dir.filePath("a.pdf"));
    const LiveInstance live;
    const qint64 killed = DeadProcess();
    const QString leftover = dir.filePath(QString(".sealwright-in-%1-Killed01.pdf").arg(killed));
    QVERIFY(::link(QFile::encodeName(dir.filePath("a.pdf")), QFile::encodeName(leftover)) == 0);
    QVERIFY(QDir().mkpath(former + "/engine-Ab12Cd"));
    WriteFile(former + QString("/job-%1.folders").arg(killed),
              QFile::encodeName(dir.path()).toPercentEncoding() + "\n");
    WriteFile(former + "/job.lock", QByteArray::number(jobRuns ? live.pid() : DeadProcess()) +
                                        "\nSealwright\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    WriteFile(Folders::FormerEngineFolder() + "/pdfcn.exe", "an engine of an earlier version");

    Leftovers::RemoveThoseOfKilledJobs(); // as the program does when it starts

    QCOMPARE(QFileInfo::exists(Folders::FormerEngineFolder()), jobRuns);
    QCOMPARE(QFileInfo::exists(leftover), jobRuns);
    QVERIFY(QFileInfo(dir.filePath("a.pdf")).isFile()); // the original stays
    QVERIFY(QFileInfo(Folders::WorkFolder()).isDir());
}

QTEST_GUILESS_MAIN(TestJobLock)
#include "test_job_lock.moc"
