// A watched folder: when a file counts as whole, what the ledger keeps across a restart, and the
// CLI's watch over files copied in slowly, files that are no PDFs, a damaged one and a restart.
#include "BuildSettings.h"
#include "Ledger.h"
#include "Mounts.h"
#include "Settling.h"
#include "TestSupport.h"
#include "Watch.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Watching;
using namespace std::chrono_literals;

namespace {

const QString Cli = QString::fromUtf8(BuildSettings::BuildFolder) + QStringLiteral("/sealwright-cli");

} // namespace

class TestWatch : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ledgerLines_data();
    void ledgerLines();
    void aLedgerAcrossARestart();
    void whenAFileIsWhole_data();
    void whenAFileIsWhole();
    void settleWhereWritersGoUnseen_data();
    void settleWhereWritersGoUnseen();
    void watchingAFolder();
    void aNameNotUtf8GetsItsLine();
    void aShareHidesItsWriter_data();
    void aShareHidesItsWriter();

private:
    QString Path(const QString& name) const { return m_dir->filePath(name); }
    // Starts the CLI's watch of in/ into out/, one second to settle.
    void StartWatch(QProcess& watch, const QStringList& more = {});
    // The same of `in` into `out` with the settle time as `settle` says (none: the default).
    void StartWatchOf(QProcess& watch, const QString& in, const QString& out, const QStringList& settle,
                      const QStringList& more);
    // Ends it as a service manager does, and returns what it printed.
    QString StopWatch(QProcess& watch);
    std::unique_ptr<ScopedDataHome> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWatch::init()
{
    m_home = std::make_unique<ScopedDataHome>();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestWatch::cleanup()
{
    m_dir.reset();
    m_home.reset();
}

void TestWatch::ledgerLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("isRecord");
    const LedgerRecord awkward{"子目录/a\tb\n\"c\".pdf", 123,         1797552720078578569,
                               QByteArray(64, 'a'),      "protected", "子目录/a\tb\n\"c\" (2).pdf"};
    QTest::newRow("a name with a tab, a line break and quotes") << LineOf(awkward) << true;
    QTest::newRow("cut short by a killed program") << LineOf(awkward).chopped(5) << false;
    QTest::newRow("a digest of another length")
        << QByteArray(
               R"({"copy":"","modified":"1","outcome":"failed","path":"a.pdf","sha256":"abc","size":"1"})")
        << false;
    QTest::newRow("a field missing")
        << QByteArray(R"({"copy":"","modified":"1","outcome":"failed","path":"a.pdf","size":"1"})") << false;
    QTest::newRow("an empty line") << QByteArray() << false;
}

void TestWatch::ledgerLines()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, isRecord);
    const std::optional<LedgerRecord> record = RecordOf(line);
    QCOMPARE(record.has_value(), isRecord);
    if (record) {
        QVERIFY(!line.contains('\n')); // one record, one line
        QCOMPARE(LineOf(*record), line);
    }
}

void TestWatch::aLedgerAcrossARestart()
{
    const QString file = Path("watch.ledger");
    const LedgerRecord first{"a.pdf", 10, 1, QByteArray(64, '1'), "protected", "a.pdf"};
    const LedgerRecord changed{"a.pdf", 11, 2, QByteArray(64, '2'), "protected", "a (2).pdf"};
    {
        Ledger ledger(file);
        QString error;
        QVERIFY(ledger.Load(error));
        QVERIFY(ledger.Append(first, error));
    }
    // A run killed halfway through its next line.
    {
        QFile torn(file);
        QVERIFY(torn.open(QIODevice::Append));
        torn.write(LineOf(changed).left(20));
    }
    Ledger ledger(file);
    QString error;
    QVERIFY(ledger.Load(error));
    QCOMPARE(*ledger.Latest("a.pdf"), first);
    QVERIFY(ledger.Done("a.pdf", first.digest) && !ledger.Done("a.pdf", changed.digest));
    // The next record starts a line of its own, and is read back after the torn one.
    QVERIFY(ledger.Append(changed, error));
    Ledger again(file);
    QVERIFY(again.Load(error));
    QCOMPARE(*again.Latest("a.pdf"), changed);
    QVERIFY(again.CopyRecorded("a.pdf") && again.CopyRecorded("a (2).pdf"));
    QVERIFY(!again.Latest("b.pdf"));
}

void TestWatch::whenAFileIsWhole_data()
{
    // Two sightings a given time apart; whole only after the second, if ever.
    QTest::addColumn<qint64>("secondSize");
    QTest::addColumn<quint64>("secondInode");
    QTest::addColumn<bool>("writerOpen");
    QTest::addColumn<int>("apartMs");
    QTest::addColumn<bool>("whole");
    QTest::newRow("unchanged past the settle time") << qint64(100) << quint64(7) << false << 1000 << true;
    QTest::newRow("unchanged, not yet for long enough") << qint64(100) << quint64(7) << false << 999 << false;
    QTest::newRow("still growing") << qint64(200) << quint64(7) << false << 5000 << false;
    QTest::newRow("replaced by another file of its size")
        << qint64(100) << quint64(8) << false << 5000 << false;
    QTest::newRow("unchanged, but a program holds it open for writing")
        << qint64(100) << quint64(7) << true << 5000 << false;
}

void TestWatch::whenAFileIsWhole()
{
    QFETCH(qint64, secondSize);
    QFETCH(quint64, secondInode);
    QFETCH(bool, writerOpen);
    QFETCH(int, apartMs);
    QFETCH(bool, whole);
    Settling settling(1000ms);
    const Clock::time_point start = Clock::now();
    QVERIFY(!settling.Settled("a.pdf", {100, 5, 7, false}, start)); // never at first sight
    const Sighting second{secondSize, 5, secondInode, writerOpen};
    QCOMPARE(settling.Settled("a.pdf", second, start + std::chrono::milliseconds(apartMs)), whole);
    // A file that went away and came back starts again.
    settling.KeepOnly({});
    QVERIFY(!settling.AnySettling());
    QVERIFY(!settling.Settled("a.pdf", second, start + 10s));
}

void TestWatch::StartWatch(QProcess& watch, const QStringList& more)
{
    StartWatchOf(watch, Path("in"), Path("out"), {"--settle", "1"}, more);
}

void TestWatch::StartWatchOf(QProcess& watch, const QString& in, const QString& out,
                             const QStringList& settle, const QStringList& more)
{
    WriteFile(Path("owner.txt"), "owner-pw\n");
    WriteFile(Path("user.txt"), "reader\n");
    watch.start(Cli, QStringList{"watch", "--output-folder", out, "--rescan", "1", "--owner-password-file",
                                 Path("owner.txt"), "--user-password-file", Path("user.txt"), "--report",
                                 Path("report.csv")} +
                         settle + more + QStringList{in});
    QVERIFY(watch.waitForStarted());
}

void TestWatch::settleWhereWritersGoUnseen_data()
{
    QTest::addColumn<int>("settleS");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("unseen");
    QTest::addColumn<int>("expectedS");
    QTest::newRow("local disk") << 3 << false << false << 3;
    QTest::newRow("share, default settle") << 3 << false << true << 30;
    QTest::newRow("share, settle chosen") << 3 << true << true << 3;
    QTest::newRow("share, longer settle chosen") << 60 << true << true << 60;
    QTest::newRow("share, longer default") << 60 << false << true << 60;
}

void TestWatch::settleWhereWritersGoUnseen()
{
    QFETCH(int, settleS);
    QFETCH(bool, chosen);
    QFETCH(bool, unseen);
    QFETCH(int, expectedS);
    QCOMPARE(SettleFor(std::chrono::seconds(settleS), chosen, unseen, 30s),
             std::chrono::milliseconds(expectedS * 1000));
}

QString TestWatch::StopWatch(QProcess& watch)
{
    ::kill(pid_t(watch.processId()), SIGTERM);
    if (!watch.waitForFinished(60000))
        return "did not end";
    return QString::fromUtf8(watch.readAllStandardOutput());
}

void TestWatch::watchingAFolder()
{
    QVERIFY(QDir(m_dir->path()).mkpath("in/sub") && QDir(m_dir->path()).mkpath("out") &&
            QDir(m_dir->path()).mkpath("failed"));
    QProcess watch;
    StartWatch(watch, {"--failed-folder", Path("failed")});
    // Copied in whole, by name; a file that is no PDF; a file by a PDF's name that is none.
    WriteSamplePdf(Path("in/a.pdf"), "a");
    WriteSamplePdf(Path("in/sub/b.pdf"), "b");
    WriteFile(Path("in/notes.txt"), "not a PDF, never touched");
    WriteFile(Path("in/damaged.pdf"), "%PDF-1.4\nnothing more");
    // Written in small blocks by a program that keeps it open and pauses longer than the settle time.
    WriteSamplePdf(Path("whole.pdf"), "written slowly", 40);
    const QByteArray slowBytes = ReadAll(Path("whole.pdf"));
    {
        QFile slow(Path("in/slow.pdf"));
        QVERIFY(slow.open(QIODevice::WriteOnly));
        for (qsizetype at = 0; at < slowBytes.size(); at += 4096) {
            slow.write(slowBytes.mid(at, 4096));
            slow.flush();
            if (at == 4096)
                std::this_thread::sleep_for(2500ms);
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo::exists(Path("out/slow.pdf")) && QFileInfo::exists(Path("failed/damaged.pdf")) &&
            QFileInfo::exists(Path("out/a.pdf")) && QFileInfo::exists(Path("out/sub/b.pdf")),
        60000);
    const QString firstRun = StopWatch(watch);
    QVERIFY2(firstRun.contains("failed\t" + Path("in/damaged.pdf")), qPrintable(firstRun));

    // Restarted: nothing done twice; a touched file is not done again, a changed one is, under a
    // new name; a file that arrived while no watch ran is done.
    (void)::utimensat(AT_FDCWD, QFile::encodeName(Path("in/a.pdf")).constData(), nullptr, 0);
    WriteSamplePdf(Path("in/sub/b.pdf.part"), "b, second version");
    QCOMPARE(::rename(QFile::encodeName(Path("in/sub/b.pdf.part")).constData(),
                      QFile::encodeName(Path("in/sub/b.pdf")).constData()),
             0);
    WriteSamplePdf(Path("in/c.pdf"), "c");
    StartWatch(watch);
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo::exists(Path("out/sub/b (2).pdf")) && QFileInfo::exists(Path("out/c.pdf")), 60000);
    std::this_thread::sleep_for(2500ms); // more scans, which must find nothing more to do
    const QString secondRun = StopWatch(watch);
    QCOMPARE(secondRun.count('\n'), 2);

    QCOMPARE(TreeOf(Path("out")), (QStringList{"a.pdf", "c.pdf", "slow.pdf", "sub/b (2).pdf", "sub/b.pdf"}));
    QCOMPARE(TreeOf(Path("in")), (QStringList{"a.pdf", "c.pdf", "notes.txt", "slow.pdf", "sub/b.pdf"}));
    QCOMPARE(TreeOf(Path("failed")), QStringList{"damaged.pdf"});
    QCOMPARE(ReadAll(Path("in/notes.txt")), QByteArray("not a PDF, never touched"));
    // Read whole, never half-written; each copy opens as asked and holds its own version.
    QCOMPARE(ReadAll(Path("in/slow.pdf")), slowBytes);
    QVERIFY(DecryptedWithQpdf(Path("out/slow.pdf"), "reader").contains("(written slowly 40) Tj"));
    QVERIFY(InspectWithQpdf(Path("out/a.pdf"), "owner-pw").ownerPasswordMatched);
    QVERIFY(PdfinfoOpens(Path("out/sub/b.pdf"), "reader", false));
    QVERIFY(DecryptedWithQpdf(Path("out/sub/b.pdf"), "reader").contains("(b) Tj"));
    QVERIFY(DecryptedWithQpdf(Path("out/sub/b (2).pdf"), "reader").contains("(b, second version) Tj"));
    // The report grew by a line a file over both runs.
    QCOMPARE(ReadAll(Path("report.csv")).count("\r\n"), 1 + 4 + 2);

    // Originals go only when asked, and only behind a copy that passed every check.
    WriteSamplePdf(Path("in/d.pdf"), "d");
    StartWatch(watch, {"--remove-originals"});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Path("out/d.pdf")) && !QFileInfo::exists(Path("in/d.pdf")),
                             60000);
    (void)StopWatch(watch);
    QVERIFY(DecryptedWithQpdf(Path("out/d.pdf"), "reader").contains("(d) Tj"));
    QCOMPARE(TreeOf(Path("in")), (QStringList{"a.pdf", "c.pdf", "notes.txt", "slow.pdf", "sub/b.pdf"}));
}

// Qt's listing leaves such a name out; the watch still says, once, that it cannot take it.
void TestWatch::aNameNotUtf8GetsItsLine()
{
    QVERIFY(QDir(m_dir->path()).mkpath("in") && QDir(m_dir->path()).mkpath("out"));
    WriteSamplePdf(Path("in/a.pdf"), "a");
    WriteSamplePdf(Path("gbk.tmp"));
    const QByteArray gbk = QFile::encodeName(Path("in")) + "/\xb9\xa4\xd7\xca.pdf";
    QCOMPARE(::rename(QFile::encodeName(Path("gbk.tmp")).constData(), gbk.constData()), 0);
    QProcess watch;
    StartWatch(watch);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Path("out/a.pdf")), 60000);
    std::this_thread::sleep_for(2500ms); // more scans: the line is said once
    const QString said = StopWatch(watch);
    QCOMPARE(said.count("failed\t" + Path("in/" + QString(4, QChar::ReplacementCharacter) + ".pdf")), 1);
    QVERIFY2(said.contains("(read as GB18030: 工资.pdf)"), qPrintable(said));
    QCOMPARE(::unlink(gbk.constData()), 0);
}

void TestWatch::aShareHidesItsWriter_data()
{
    QTest::addColumn<QStringList>("settle");
    QTest::addColumn<int>("pauseMs");
    // The default settle there outlasts a writer that pauses 25 s; a chosen one that it does not
    // outlast still never sends the half-written file to the failed folder: read as damaged, it is
    // tried again once it settles again.
    QTest::newRow("default settle, 25 s pause") << QStringList{} << 25000;
    QTest::newRow("settle chosen shorter than the pause") << QStringList{"--settle", "4"} << 6000;
}

// A program on another machine writes into a watched share: nothing here sees it writing.
void TestWatch::aShareHidesItsWriter()
{
    QFETCH(QStringList, settle);
    QFETCH(int, pauseMs);
    ScopedMount share(ScopedMount::Kind::FaultFs);
    if (!share.mounted())
        QSKIP(qPrintable(share.whyNot()));
    QVERIFY(QDir(share.backing()).mkpath("in") && QDir(share.backing()).mkpath("failed"));
    WriteFile(share.backing() + "/in/damaged.pdf", "%PDF-1.4\nnothing more");
    WriteSamplePdf(Path("whole.pdf"), "written from afar", 40);
    const QByteArray bytes = ReadAll(Path("whole.pdf"));
    QProcess watch;
    StartWatchOf(watch, share.path() + "/in", Path("out"), settle,
                 {"--failed-folder", share.path() + "/failed"});
    {
        QFile remote(share.backing() + "/in/slow.pdf");
        QVERIFY(remote.open(QIODevice::WriteOnly));
        remote.write(bytes.left(bytes.size() / 2));
        remote.flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        QVERIFY2(!QFileInfo::exists(Path("out/slow.pdf")), "a half-written file was taken");
        remote.write(bytes.mid(bytes.size() / 2));
    }
    // Until both are settled one way or the other; the watch is stopped whatever happened.
    const auto settled = [&](const QString& copy, const QString& failed) {
        return QFileInfo::exists(copy) || QFileInfo::exists(share.backing() + "/failed/" + failed);
    };
    for (QDeadlineTimer deadline(120000); !deadline.hasExpired();) {
        if (settled(Path("out/slow.pdf"), "slow.pdf") && settled(Path("out/damaged.pdf"), "damaged.pdf"))
            break;
        QTest::qWait(200);
    }
    const QString said = StopWatch(watch);
    QVERIFY2(!said.contains("failed\t" + share.path() + "/in/slow.pdf"), qPrintable(said));
    QCOMPARE(TreeOf(share.backing() + "/failed"), QStringList{"damaged.pdf"});
    QCOMPARE(ReadAll(share.backing() + "/in/slow.pdf"), bytes);
    QVERIFY(DecryptedWithQpdf(Path("out/slow.pdf"), "reader").contains("(written from afar 40) Tj"));
}

QTEST_GUILESS_MAIN(TestWatch)
#include "test_watch.moc"
