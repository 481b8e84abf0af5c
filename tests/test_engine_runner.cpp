#include "Engine.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

class TestEngineRunner : public QObject
{
    Q_OBJECT
private slots:
    void emptyArgumentListStartsNothing();
    void missingEngineGivesNoRun();
    void runReportsHowTheEngineEnded_data();
    void runReportsHowTheEngineEnded();
    void failingEngineRunReportsItsStatus();
    void noDescriptorIsInherited();
    void workFolderIsCreatedWithItsParent();
    void workFolderFailureIsSwallowed();
};

void TestEngineRunner::emptyArgumentListStartsNothing()
{
    QVERIFY(!RunAndWait({}).has_value());
}

void TestEngineRunner::missingEngineGivesNoRun()
{
    QTemporaryDir dir;
    QVERIFY(!RunAndWait({dir.filePath("no-such-engine"), "in.pdf"}).has_value());
    QVERIFY(!RunAndWait({dir.path(), "in.pdf"}).has_value()); // a folder is not an engine
}

void TestEngineRunner::runReportsHowTheEngineEnded_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("normalExit");
    QTest::addColumn<int>("status");

    QTest::newRow("success") << "exit 0" << true << 0;
    QTest::newRow("exit status") << "exit 7" << true << 7;
    QTest::newRow("killed") << "kill -9 $$" << false << -1;
    // A program that reads its console gets end-of-file at once instead of waiting for ever.
    QTest::newRow("console input is empty") << "read line && exit 1; exit 0" << true << 0;
    QTest::newRow("UTF-8 character locale") << R"(test "$LC_ALL" = C.UTF-8)" << true << 0;
    QTest::newRow("caller's environment kept") << R"(test "$SEALWRIGHT_TEST_MARK" = kept)" << true << 0;
    QTest::newRow("arguments reach the engine unchanged")
        << R"(test "$0" = 'a "b" c\' && test "$1" = 中文)" << true << 0;
}

void TestEngineRunner::runReportsHowTheEngineEnded()
{
    QFETCH(QString, script);
    QFETCH(bool, normalExit);
    QFETCH(int, status);
    qputenv("SEALWRIGHT_TEST_MARK", "kept");
    const auto run = RunAndWait({"/bin/sh", "-c", script, R"(a "b" c\)", "中文"});
    QVERIFY(run.has_value());
    QCOMPARE(run->normalExit, normalExit);
    QCOMPARE(run->exitStatus, status);
    QCOMPARE(run->succeeded(), normalExit && status == 0);
}

void TestEngineRunner::failingEngineRunReportsItsStatus()
{
    QTemporaryDir dir;
    const QString notPdf = dir.filePath("not.pdf");
    WriteFile(notPdf, "this is no PDF");
    const auto run = RunAndWait(
        {InstalledEngine(), notPdf, "output", dir.filePath("out.pdf"), "owner_pw", "o", "dont_ask"});
    QVERIFY(run.has_value());
    QVERIFY(run->normalExit);
    QVERIFY(run->exitStatus != 0);
    QVERIFY(!run->succeeded());
    QVERIFY(!QFileInfo::exists(dir.filePath("out.pdf")));
}

void TestEngineRunner::noDescriptorIsInherited()
{
    QTemporaryDir dir;
    const int fd = ::open(QFile::encodeName(dir.filePath("open")).constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(fd > 2);
    const auto run = RunAndWait({"/bin/sh", "-c", QString("test ! -e /proc/self/fd/%1").arg(fd)});
    ::close(fd);
    QVERIFY(run.has_value());
    QVERIFY(run->succeeded());
}

void TestEngineRunner::workFolderIsCreatedWithItsParent()
{
    ScopedDataHome home;
    QVERIFY(!QFileInfo::exists(EngineFolder()));
    EnsureWorkFolder();
    QVERIFY(QFileInfo(WorkFolder()).isDir());
    QCOMPARE(WorkFolder(), home.path() + "/vornelith/kj");
    QCOMPARE(EngineFolder(), home.path() + "/vornelith");
    EnsureWorkFolder(); // again: nothing to do, nothing goes wrong
    QVERIFY(QFileInfo(WorkFolder()).isDir());
}

void TestEngineRunner::workFolderFailureIsSwallowed()
{
    ScopedDataHome home;
    WriteFile(home.path() + "/vornelith", "a file where the folder should be");
    EnsureWorkFolder();
    QVERIFY(!QFileInfo(WorkFolder()).isDir());
}

QTEST_GUILESS_MAIN(TestEngineRunner)
#include "test_engine_runner.moc"
