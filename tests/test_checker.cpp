// The job's own reading of its files, done by the checker in a process of its own: what the job and
// the checker say to each other, and inputs that would stall or swell the reader, which stop at the
// entry's limits with nothing changed while the job goes on to the next file.
#include "BatchRun.h"
#include "BuildSettings.h"
#include "CheckProtocol.h"
#include "JobTexts.h"
#include "OutputNames.h"
#include "ServeProtocol.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

const QString OwnEngine =
    QString::fromUtf8(BuildSettings::BuildFolder) + QStringLiteral("/sealwright-engine");

// The checkers this process has started and that still run.
QList<pid_t> RunningCheckers()
{
    // The process table is read afresh on each call, and just the direct children of this process
    // are kept. Names that are not numbers turn into 0 and are skipped, as is a process that ends
    // before its stat file can be opened.
    QList<pid_t> found;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        if (pid.toInt() <= 0 || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ..."
        const QByteArray line = stat.readAll();
        // A process name may itself hold spaces or brackets, so the split starts behind the last
        // bracket. From "4711 (sealwright-chec) S 4700 ..." it leaves "S" and "4700", the state
        // and the parent's id.
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        // The kernel keeps 15 characters of a process name, hence the cut "sealwright-chec". A
        // process in state Z has ended and merely waits to be collected, so it does not count; a
        // stopped one still does.
        if (line.contains("(sealwright-chec") && rest.size() > 1 && rest.at(0) != "Z" &&
            rest.at(1).toInt() == ::getpid())
            found << pid.toInt();
    }
    return found;
}

// Flattens a request into one string, so that a single comparison covers its fields and a failure
// prints both sides. The separators are not escaped, so test values should hold neither | nor ;.
QString Summary(const CheckProtocol::Request& r)
{
    const OutputCheck::Expectation& e = r.expected;
    return QStringList{QString::number(int(r.task)),
                       r.passwords.join('|'),
                       QString::number(e.encrypted),
                       QString::number(int(e.method)),
                       e.ownerPassword,
                       e.userPassword,
                       QString::number(e.rights.toInt()),
                       QString::number(e.screenReadersAlways),
                       e.formerPasswords.join('|'),
                       e.inputPassword}
        .join(';');
}

} // namespace

// Lets the data tables below carry these types in their columns and hand them back through QFETCH.
// The macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(CheckProtocol::Request)
Q_DECLARE_METATYPE(Operation)

class TestChecker : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init() before each row and cleanup() after it, even when the row fails, so no
    // row sees the files of another.
    void init();
    void cleanup();
    void requests_data();
    void requests();
    void answers_data();
    void answers();
    void readingsStopAtTheirLimits_data();
    void readingsStopAtTheirLimits();

private:
    // Valid only between init() and cleanup(), since it goes through the row's own folder.
    QString Path(const QString& name) const { return m_dir->filePath(name); }
    std::unique_ptr<ScopedDataHome> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestChecker::init()
{
    m_home = std::make_unique<ScopedDataHome>();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestChecker::cleanup()
{
    // Released in the reverse order of init(); the folder's files are deleted with it.
    m_dir.reset();
    m_home.reset();
}

void TestChecker::requests_data()
{
    QTest::addColumn<CheckProtocol::Request>("request");
    // Whether Encode is expected to produce a message at all; a row with false ends after that
    // check.
    QTest::addColumn<bool>("sent");
    using CheckProtocol::Task;
    QTest::newRow("look, passwords in order, an empty one and one with a line end")
        << CheckProtocol::Request{Task::Look, {"旧密码", "", "a\nb"}, {}} << true;
    QTest::newRow("look, no password") << CheckProtocol::Request{Task::Look, {}, {}} << true;
    // Each field set here also appears in Summary, so one lost or swapped on the way shows up in
    // the comparison. A new field belongs in both places.
    OutputCheck::Expectation every;
    every.encrypted = true;
    every.method = EncryptionMethod::Aes256;
    every.ownerPassword = "所有者";
    every.userPassword = "reader";
    every.rights = Permission::Printing | Permission::CopyContents;
    every.screenReadersAlways = true;
    every.formerPasswords = {"old one", "old two"};
    every.inputPassword = "old one";
    QTest::newRow("check, every field") << CheckProtocol::Request{Task::Check, {}, every} << true;
    OutputCheck::Expectation none;
    none.encrypted = false;
    QTest::newRow("check, no encryption left") << CheckProtocol::Request{Task::Check, {}, none} << true;
    // Zero bytes end the names and values in a payload, so a password holding one could not be
    // told from two fields. The string is joined through QChar because a plain literal would end
    // at the zero.
    QTest::newRow("a zero character in a password")
        << CheckProtocol::Request{Task::Look, {QString("a") + QChar(0) + "b"}, {}} << false;
}

void TestChecker::requests()
{
    QFETCH(CheckProtocol::Request, request);
    QFETCH(bool, sent);
    const std::optional<std::string> message = CheckProtocol::Encode(request);
    QCOMPARE(message.has_value(), sent);
    if (!sent)
        return;
    // A message is a header of fixed size followed by the payload; the two are taken apart here
    // and decoded separately.
    const auto header =
        ServeProtocol::DecodeHeader(std::string_view(*message).substr(0, ServeProtocol::HeaderBytes));
    QVERIFY(header);
    // The header is shared with ServeProtocol, and its folders count here carries the number of
    // descriptors that go with the task.
    QCOMPARE(int(header->folders), CheckProtocol::DescriptorsFor(request.task));
    const std::string payload = message->substr(ServeProtocol::HeaderBytes);
    const auto decoded = CheckProtocol::Decode(payload);
    QVERIFY(decoded);
    QCOMPARE(Summary(*decoded), Summary(request));
    // Cut short, a field the checker does not know, or one that only a check has, is no request.
    QVERIFY(!CheckProtocol::Decode(payload.substr(0, payload.size() - 1)));
    // The length is given because a string built from the bare literal would stop at its first
    // zero: "shell", zero, "x", zero makes 8 bytes.
    QVERIFY(!CheckProtocol::Decode(payload + std::string("shell\0x\0", 8)));
    if (request.task == CheckProtocol::Task::Check) {
        // The payload already holds an owner field from Encode, so the added one is well formed
        // and is refused only for being the second.
        QVERIFY(!CheckProtocol::Decode(payload + std::string("owner\0x\0", 8))); // twice
        QVERIFY(!CheckProtocol::Decode(std::string("task\0check\0", 11)));       // fields missing
    }
}

void TestChecker::answers_data()
{
    QTest::addColumn<QByteArray>("line");
    // The text answers() rebuilds from the decoded values, with flags as 0 or 1, so the first
    // row's true, false, true, false, 2, true reads "1 0 1 0 2 1".
    QTest::addColumn<QString>("read"); // what the line says, or empty when it is no answer
    QTest::newRow("findings")
        << QByteArray(
               CheckProtocol::AnswerLine(InputCheck::Findings{true, false, true, false, 2, true}).c_str())
        << "findings 1 0 1 0 2 1";
    QTest::newRow("a sound verdict")
        << QByteArray(CheckProtocol::AnswerLine(OutputCheck::Verdict{true, true}).c_str())
        << "verdict 1 1 0 0";
    QTest::newRow("a page differs")
        << QByteArray(
               CheckProtocol::AnswerLine(OutputCheck::Verdict{false, false, OutputCheck::Finding::Page, 3})
                   .c_str())
        << "verdict 0 0 " + QString::number(int(OutputCheck::Finding::Page)) + " 3";
    // Each value in this line and the next is acceptable alone; they are refused because the sound
    // flag and the finding contradict each other.
    QTest::newRow("sound, yet naming a finding")
        << QByteArray("verdict sound=1 repaired=0 finding=5 page=0") << "";
    QTest::newRow("unsound without a finding")
        << QByteArray("verdict sound=0 repaired=0 finding=0 page=0") << "";
    QTest::newRow("a finding no checker knows")
        << QByteArray("verdict sound=0 repaired=0 finding=999 page=0") << "";
    QTest::newRow("a flag that is no flag")
        << QByteArray("findings encrypted=2 unsupported=0 signed=0 pdfa=0 opened-by=-1 as-owner=0") << "";
    QTest::newRow("a value missing") << QByteArray(
                                            "findings encrypted=0 unsupported=0 signed=0 pdfa=0 as-owner=0")
                                     << "";
    // The second encrypted takes the place of unsupported, so the line still has six values and
    // counting them would not expose it.
    QTest::newRow("a value twice")
        << QByteArray("findings encrypted=0 encrypted=0 signed=0 pdfa=0 opened-by=-1 as-owner=0") << "";
    QTest::newRow("an error line") << QByteArray("Error: the check ran out of memory") << "";
}

void TestChecker::answers()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, read);
    const std::string_view text(line.constData(), size_t(line.size()));
    // Stays empty when neither reader accepts the line, which matches the empty expectation of the
    // refused rows. Both readers see each line, so a findings line also taken for a verdict would
    // overwrite the text and fail.
    QString got;
    if (const auto f = CheckProtocol::FindingsOf(text))
        got = QString("findings %1 %2 %3 %4 %5 %6")
                  .arg(f->encrypted)
                  .arg(f->unsupportedSecurity)
                  .arg(f->signedDocument)
                  .arg(f->pdfA)
                  .arg(f->openedBy)
                  .arg(f->openedAsOwner);
    if (const auto v = CheckProtocol::VerdictOf(text))
        got = QString("verdict %1 %2 %3 %4")
                  .arg(v->sound)
                  .arg(v->inputRepaired)
                  .arg(int(v->finding))
                  .arg(v->page);
    QCOMPARE(got, read);
}

enum class Fault
{
    MemoryRunsOut, // the input's metadata unpacks to more than the checker may hold
    TimeRunsOut,   // the checker stops answering while it reads the copy
    CheckerDies,   // the checker is killed while it reads the copy
    NoChecker,     // the checker is not where the job looks
};

void TestChecker::readingsStopAtTheirLimits_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<EntryOutcome>("outcome");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("why");
    // Three operations times four faults give twelve rows, each named after the operation's verb
    // and the fault.
    for (const Operation operation : {Operation::Protect, Operation::Change, Operation::Unprotect}) {
        const auto row = [operation](const char* name, Fault fault, EntryOutcome outcome, const char* step,
                                     const char* why) {
            QTest::addRow("%s: %s", qPrintable(Operations::Verb(operation)), name)
                << operation << fault << outcome << QString(step) << QString(why);
        };
        // The texts are compared exactly, so the 64 MiB here and the 2 seconds below must agree
        // with the limits set in readingsStopAtTheirLimits().
        row("memory runs out reading the original", Fault::MemoryRunsOut, EntryOutcome::CheckStopped,
            "read the original", "读取所需内存超过 64 MiB");
        row("time runs out checking the copy", Fault::TimeRunsOut, EntryOutcome::CheckStopped,
            "check the copy", "读取超过 2 秒");
        row("the checker dies checking the copy", Fault::CheckerDies, EntryOutcome::CheckStopped,
            "check the copy", "检查程序读取时意外终止");
        // Without a checker no reading can start, so the outcome is a missing program and not a
        // stopped check, and it shows at the first step.
        row("no checker", Fault::NoChecker, EntryOutcome::EngineUnavailable, "read the original",
            "检查程序无法运行");
    }
}

void TestChecker::readingsStopAtTheirLimits()
{
    QFETCH(Operation, operation);
    QFETCH(Fault, fault);
    QFETCH(EntryOutcome, outcome);
    QFETCH(QString, step);
    QFETCH(QString, why);
    // Far more than the memory allowed.
    if (fault == Fault::MemoryRunsOut)
        WriteSwellingPdf(Path("a.pdf"), Swelling::Metadata, 512);
    else
        WriteSamplePdf(Path("a.pdf"), "the first file");
    WriteSamplePdf(Path("b.pdf"), "the next file");
    if (operation != Operation::Protect) {
        // Protected beforehand by qpdf, its streams encrypted as they are, not unpacked.
        for (const QString name : {"a.pdf", "b.pdf"}) {
            // The plain file steps aside so that qpdf can write the protected one under the name
            // the job is given. It is removed afterwards, because the folder's contents are
            // compared at the end.
            QVERIFY(QFile::rename(Path(name), Path("plain.pdf")));
            // qpdf takes the user password first and the owner password second: these files open
            // without a password, and "old" is the owner's.
            QCOMPARE(QProcess::execute("qpdf", {"--stream-data=preserve", "--encrypt", "", "old", "256", "--",
                                                Path("plain.pdf"), Path(name)}),
                     0);
            QVERIFY(QFile::remove(Path("plain.pdf")));
        }
    }
    // Taken after any encryption by qpdf, so the later comparison is with the bytes the job was
    // given.
    const QByteArray original = ReadAll(Path("a.pdf"));

    BatchOptions options;
    options.engine = options.ownEngine = {OwnEngine, false};
    options.checkMemoryLimitMiB = 64;
    // Only the time-out row gets a short limit. The others have 60 seconds, so that the memory
    // limit or the kill ends the reading first.
    options.timeLimit = std::chrono::seconds(fault == Fault::TimeRunsOut ? 2 : 60);
    // No extra time for the file's size, which keeps the limit at the 2 seconds named in the
    // expected text.
    options.timeLimitPerMiB = {};
    if (fault == Fault::NoChecker)
        options.checker = Path("nowhere/sealwright-check");
    std::atomic<bool> checking = false;
    std::thread striker;
    if (fault == Fault::CheckerDies || fault == Fault::TimeRunsOut) {
        // Once the engine has written the first copy, the checker stops, as one lost in a reading
        // does, and is killed while it holds the copy's reading, or left to the time limit.
        options.runEngine = [&](const EngineCommand& command, const EngineOptions& engineOptions) {
            const auto run = EngineProcess::RunAndWait(command, engineOptions);
            // Only the first engine run, the one for a.pdf, finds the flag unset. Later runs pass
            // through untouched, so b.pdf can succeed.
            if (!checking.exchange(true)) {
                const QList<pid_t> checkers = RunningCheckers();
                // The checkers are stopped before the engine's result goes back to the job, so the
                // check of the copy is sure to meet a halted process.
                for (const pid_t pid : checkers)
                    ::kill(pid, SIGSTOP);
                if (fault == Fault::CheckerDies) {
                    // The kill needs a thread of its own, because this one returns to the job,
                    // which then waits for the checker. The list is captured by value since it
                    // goes out of scope before the 300 ms are over.
                    striker = std::thread([checkers] {
                        std::this_thread::sleep_for(std::chrono::milliseconds(300));
                        for (const pid_t pid : checkers)
                            ::kill(pid, SIGKILL);
                    });
                }
            }
            return run;
        };
    }
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    ProtectionSettings settings = Settings("owner", "reader");
    settings.Encryption = EncryptionMethod::Aes256;
    JobRequest request = JobRequest::From(settings, {Path("a.pdf"), Path("b.pdf")});
    request.operation = operation;
    request.currentPasswords = {"old"};
    const JobReport report = Batch::RunBatch(request, {}, options);
    // Joined before the first comparison: a failing QCOMPARE leaves the function, and destroying a
    // thread not yet joined would end the whole test program.
    if (striker.joinable())
        striker.join();
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);

    QCOMPARE(report.entries.size(), 2);
    const EntryReport& stopped = report.entries.first();
    QCOMPARE(stopped.outcome, outcome);
    QCOMPARE(stopped.cause.step, step);
    QCOMPARE(stopped.cause.detail, why);
    // Nothing of the stopped entry changed or left behind, and the job went on without it.
    QCOMPARE(ReadAll(Path("a.pdf")), original);
    if (fault == Fault::NoChecker) {
        // The missing checker affects each file alike, so here the second one fails too and
        // neither a copy nor a backup appears.
        QCOMPARE(report.entries.last().outcome, EntryOutcome::EngineUnavailable);
        QCOMPARE(FilesIn(m_dir->path()), (QStringList{"a.pdf", "b.pdf"}));
    } else {
        // The same outcome stands for success in all three operations, removal of protection
        // included.
        QCOMPARE(report.entries.last().outcome, EntryOutcome::Protected);
        const QString copy = OutputNames::OutputPathFor(Path("b.pdf"), operation);
        // After removal the copy must open with an empty password and be unencrypted. Otherwise
        // the new password must open it and the former one must not.
        if (operation == Operation::Unprotect)
            QVERIFY(InspectWithQpdf(copy, "").readable && !InspectWithQpdf(copy, "").encrypted);
        else
            QVERIFY(PdfinfoOpens(copy, "reader", false) && !PdfinfoOpens(copy, "old", false));
        // The finished entry leaves its original under the backup name beside the new copy, while
        // a.pdf stands alone without either.
        QCOMPARE(FilesIn(m_dir->path()), (QStringList{"a.pdf", "b.pdf" + Operations::BackupSuffix(operation),
                                                      QFileInfo(copy).fileName()}));
    }
    // The job's own process never held what the reader was asked to unpack; no checker outlives it.
    QVERIFY2(after.ru_maxrss - before.ru_maxrss < 64 * 1024,
             qPrintable(QString("grew by %1 KiB").arg(after.ru_maxrss - before.ru_maxrss)));
    // A checker left in the stopped state would still be listed, so the time-out row passes only
    // if the job has ended it.
    QVERIFY(RunningCheckers().isEmpty());
}

QTEST_GUILESS_MAIN(TestChecker)
#include "test_checker.moc"
