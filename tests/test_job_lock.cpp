// One job at a time: the run button's look at the lock, and the job's own taking of it.
#include "Engine.h"
#include "JobLock.h"
#include "TestSupport.h"

#include <QAtomicInt>
#include <QProcess>
#include <QSysInfo>
#include <QTest>
#include <QThread>

#include <sys/wait.h>
#include <unistd.h>

namespace {
enum class Holder
{
    Nobody,
    ThisProgram,
    ADeadJob,
    AnotherProgramWithTheDeadJobsNumber,
};

// A lock file as a job of this program leaves it, naming `pid`.
void WriteLockFile(qint64 pid)
{
    Engine::EnsureWorkFolder();
    WriteFile(Engine::WorkFolder() + "/job.lock",
              QByteArray::number(pid) + "\nSealwright\n" + QSysInfo::machineHostName().toUtf8() + "\n");
}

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

private:
    std::unique_ptr<ScopedDataHome> m_home;
};

void TestJobLock::whoHoldsTheLock_data()
{
    QTest::addColumn<Holder>("holder");
    QTest::addColumn<bool>("running"); // the run button refuses
    QTest::newRow("nobody") << Holder::Nobody << false;
    QTest::newRow("a job of this program") << Holder::ThisProgram << true;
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
    if (holder != Holder::ThisProgram) // a lock nobody holds is taken over by the next job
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

QTEST_GUILESS_MAIN(TestJobLock)
#include "test_job_lock.moc"
