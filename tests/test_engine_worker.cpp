// The own engine serving a whole job from one process: what the job and the engine say to each
// other, and every way that process can fail a job (dying, hanging, ending between entries, the
// program killed under it) with no file lost, no entry blamed on its file and no process left.
#include "BatchRun.h"
#include "BuildSettings.h"
#include "EngineWorker.h"
#include "OutputNames.h"
#include "ProcessGroup.h"
#include "ServeProtocol.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

const QString OwnEngine =
    QString::fromUtf8(BuildSettings::BuildFolder) + QStringLiteral("/sealwright-engine");
const char ChildJobVariable[] = "SEALWRIGHT_TEST_CHILD_WORKER_JOB";
const QString Owner = QStringLiteral("owner");

BatchOptions OwnEngineOptions()
{
    BatchOptions options;
    options.engine = options.ownEngine = {OwnEngine, false};
    return options;
}

ProtectionSettings Aes256(bool backup)
{
    ProtectionSettings settings = Settings(Owner, "reader");
    settings.Encryption = EncryptionMethod::Aes256;
    settings.BackupOriginals = backup;
    return settings;
}

// The program side of the killed-program row: a job whose engine is in hand when the program dies.
int RunChildJob(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString folder = qEnvironmentVariable(ChildJobVariable);
    BatchOptions options = OwnEngineOptions();
    options.runEngine = [&](const EngineCommand& command, const EngineOptions& engineOptions) {
        if (engineOptions.worker && engineOptions.worker->EnsureRunning(engineOptions)) {
            WriteFile(folder + "/worker.pid", QByteArray::number(engineOptions.worker->pid()));
            ::pause(); // killed here, with the engine running
        }
        return EngineProcess::RunAndWait(command, engineOptions);
    };
    (void)Batch::RunBatch(Aes256(false), {folder + "/a.pdf"}, {}, options);
    return 0;
}

} // namespace

class TestEngineWorker : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void requestsAndReplies_data();
    void requestsAndReplies();
    void statusLines_data();
    void statusLines();
    void oneEngineServesTheJob_data();
    void oneEngineServesTheJob();
    void noEngineOutlivesAKilledProgram();
    void nothingTheServedEngineStartsOutlivesTheJob_data();
    void nothingTheServedEngineStartsOutlivesTheJob();

private:
    QString Path(const QString& name) const { return m_dir->filePath(name); }
    std::unique_ptr<ScopedDataHome> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestEngineWorker::init()
{
    m_home = std::make_unique<ScopedDataHome>();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestEngineWorker::cleanup()
{
    m_dir.reset();
    m_home.reset();
}

namespace {
// A request with every field set, and the same with a change made to it.
EngineRequest::Request SampleRequest(const std::function<void(EngineRequest::Request&)>& change = {})
{
    EngineRequest::Request r;
    r.operation = EngineRequest::Operation::Change;
    r.input = "/proc/self/fd/3/a\nb c.pdf";
    r.output = "/proc/self/fd/4/合同\r.pdf";
    r.permissions = 0x904;
    r.owner = {true, false, "new owner"};
    r.user = {true, false, ""};
    r.current = {true, false, "旧密码"};
    r.strength = EngineRequest::Strength::Aes256;
    if (change)
        change(r);
    return r;
}

QString Summary(const EngineRequest::Request& r)
{
    const auto pw = [](const EngineRequest::Password& p) {
        return p.given ? "[" + QString::fromStdString(p.text) + "]" : QString("-");
    };
    return QStringList{QString::number(int(r.operation)),
                       QString::fromStdString(r.input),
                       QString::fromStdString(r.output),
                       QString::number(r.permissions),
                       pw(r.owner),
                       pw(r.user),
                       pw(r.current),
                       QString::number(int(r.strength))}
        .join('|');
}
} // namespace
Q_DECLARE_METATYPE(EngineRequest::Request)

void TestEngineWorker::requestsAndReplies_data()
{
    QTest::addColumn<EngineRequest::Request>("request");
    QTest::addColumn<int>("folders");
    QTest::addColumn<bool>("sent");
    QTest::newRow("a change, every field set") << SampleRequest() << 2 << true;
    QTest::newRow("protect, no user password") << SampleRequest([](auto& r) {
        r.operation = EngineRequest::Operation::Protect;
        r.user = {};
        r.current = {};
    }) << 1 << true;
    QTest::newRow("unprotect, only the current password") << SampleRequest([](auto& r) {
        r.operation = EngineRequest::Operation::Unprotect;
        r.owner = r.user = {};
        r.permissions = 0;
    }) << 1 << true;
    QTest::newRow("a zero byte in a password")
        << SampleRequest([](auto& r) { r.owner.text = std::string("a\0b", 3); }) << 1 << false;
    QTest::newRow("more folders than an engine takes")
        << SampleRequest() << int(ServeProtocol::MaxFolders + 1) << false;
    QTest::newRow("longer than a request may be")
        << SampleRequest([](auto& r) { r.input = std::string(ServeProtocol::MaxPayload, 'x'); }) << 0
        << false;
}

void TestEngineWorker::requestsAndReplies()
{
    QFETCH(EngineRequest::Request, request);
    QFETCH(int, folders);
    QFETCH(bool, sent);
    const auto message = ServeProtocol::EncodeRequest(request, uint32_t(folders));
    QCOMPARE(message.has_value(), sent);
    if (!sent)
        return;
    const auto header =
        ServeProtocol::DecodeHeader(std::string_view(*message).substr(0, ServeProtocol::HeaderBytes));
    QVERIFY(header);
    QCOMPARE(int(header->folders), folders);
    QCOMPARE(size_t(header->payloadBytes), message->size() - ServeProtocol::HeaderBytes);
    const std::string_view payload = std::string_view(*message).substr(ServeProtocol::HeaderBytes);
    const auto decoded = ServeProtocol::DecodeRequest(payload);
    QVERIFY(decoded);
    QCOMPARE(Summary(*decoded), Summary(request));
    // A payload cut short, a field twice or one the engine does not know is no request.
    QVERIFY(!ServeProtocol::DecodeRequest(payload.substr(0, payload.size() - 1)));
    QVERIFY(!ServeProtocol::DecodeRequest(std::string(payload) + std::string("input\0x\0", 8)));
    QVERIFY(!ServeProtocol::DecodeRequest(std::string(payload) + std::string("shell\0x\0", 8)));
    QVERIFY(!ServeProtocol::DecodeRequest(std::string("input\0a\0output\0b\0", 18)));
}

void TestEngineWorker::statusLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("result"); // -1: not an end of a request
    using R = ServeProtocol::Result;
    QTest::newRow("written") << QByteArray(ServeProtocol::DoneLine(R::Written).c_str()).trimmed()
                             << int(R::Written);
    QTest::newRow("refused") << QByteArray("Done: refused") << int(R::Refused);
    QTest::newRow("failed") << QByteArray("Done: failed") << int(R::Failed);
    QTest::newRow("a prompt") << QByteArray("Please enter the owner password to use on the output PDF.")
                              << -1;
    QTest::newRow("nothing after it") << QByteArray("Done: ") << -1;
    QTest::newRow("more after it") << QByteArray("Done: written and more") << -1;
    QTest::newRow("an exit status") << QByteArray("Done: 0") << -1;
}

void TestEngineWorker::statusLines()
{
    QFETCH(QByteArray, line);
    QFETCH(int, result);
    const auto parsed = ServeProtocol::ResultOf(std::string_view(line.constData(), size_t(line.size())));
    QCOMPARE(parsed ? int(*parsed) : -1, result);
}

enum class Strike
{
    None,
    EndsBetweenEntries, // killed after the first entry, before the second is sent
    KilledMidEntry,     // dies while the second entry is in hand
    Hangs,              // stops answering during the second entry
};

void TestEngineWorker::oneEngineServesTheJob_data()
{
    using O = EntryOutcome;
    QTest::addColumn<Strike>("strike");
    QTest::addColumn<bool>("backup");
    QTest::addColumn<QList<EntryOutcome>>("outcomes");
    QTest::addColumn<int>("engines"); // how many engine processes served the job
    for (const bool backup : {true, false}) {
        const char* b = backup ? ", backups on" : ", backups off";
        QTest::addRow("every entry, one engine%s", b)
            << Strike::None << backup << QList<O>{O::Protected, O::Protected, O::Protected} << 1;
        QTest::addRow("engine ends between entries%s", b)
            << Strike::EndsBetweenEntries << backup << QList<O>{O::Protected, O::Protected, O::Protected}
            << 2;
        QTest::addRow("engine killed mid-entry%s", b)
            << Strike::KilledMidEntry << backup << QList<O>{O::Protected, O::EngineKilled, O::Protected} << 2;
        QTest::addRow("engine hangs on an entry%s", b)
            << Strike::Hangs << backup << QList<O>{O::Protected, O::EngineTimedOut, O::Protected} << 2;
    }
}

void TestEngineWorker::oneEngineServesTheJob()
{
    QFETCH(Strike, strike);
    QFETCH(bool, backup);
    QFETCH(QList<EntryOutcome>, outcomes);
    QFETCH(int, engines);
    const QStringList names{"a.pdf", "b.pdf", "c.pdf"};
    QList<QByteArray> originals;
    for (const QString& name : names) {
        WriteSamplePdf(Path(name), name);
        originals << ReadAll(Path(name));
    }
    BatchOptions options = OwnEngineOptions();
    options.timeLimit = std::chrono::seconds(3);
    options.timeLimitPerMiB = {};
    QList<pid_t> served;
    int entry = 0;
    std::thread killer;
    options.runEngine = [&](const EngineCommand& command,
                            const EngineOptions& engineOptions) -> std::optional<EngineRun> {
        EngineWorker* worker = engineOptions.worker;
        if (worker == nullptr || !worker->EnsureRunning(engineOptions))
            return std::nullopt;
        const pid_t pid = worker->pid();
        if (entry++ == 1) {
            switch (strike) {
            case Strike::None:
                break;
            case Strike::EndsBetweenEntries:
                // The whole engine, its guard and its server, as the system kills one.
                ::kill(-pid, SIGKILL);
                // Ended, not yet reaped: the job finds out by itself.
                for (int i = 0; i < 1000 && ProcessRuns(pid); ++i)
                    ::usleep(5000);
                break;
            case Strike::KilledMidEntry:
                // Held still so that it is surely mid-entry when it dies.
                ::kill(-pid, SIGSTOP);
                killer = std::thread([pid] {
                    ::usleep(300 * 1000);
                    ::kill(-pid, SIGKILL);
                });
                break;
            case Strike::Hangs:
                ::kill(-pid, SIGSTOP);
                break;
            }
        }
        const auto run = EngineProcess::RunAndWait(command, engineOptions);
        served << worker->pid();
        return run;
    };
    const JobReport report =
        Batch::RunBatch(Aes256(backup), {Path("a.pdf"), Path("b.pdf"), Path("c.pdf")}, {}, options);
    if (killer.joinable())
        killer.join();
    QList<EntryOutcome> got;
    for (const EntryReport& e : report.entries)
        got << e.outcome;
    QCOMPARE(got, outcomes);
    // A new engine takes the entry after a failed one; otherwise the one engine serves them all.
    QList<pid_t> distinct;
    for (const pid_t pid : served) {
        if (pid != 0 && !distinct.contains(pid))
            distinct << pid;
    }
    QCOMPARE(distinct.size(), engines);
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names[i];
        const QString copy = Path(QFileInfo(name).completeBaseName() + "（已加密）.pdf");
        if (JobOutcome::IsProtected(outcomes[i])) {
            // Read by real readers: the owner password opens it, nothing opens it without the user's.
            QVERIFY(InspectWithQpdf(copy, Owner).ownerPasswordMatched);
            QVERIFY(PdfinfoOpens(copy, "reader", false));
            QVERIFY(DecryptedWithQpdf(copy, "").isEmpty());
            QCOMPARE(QFileInfo::exists(Path(name + OutputNames::BackupSuffix)), backup);
            if (backup)
                QCOMPARE(ReadAll(Path(name + OutputNames::BackupSuffix)), originals[i]);
        } else {
            // No fault of the file's: untouched under its own name, no failure name, no copy.
            QCOMPARE(ReadAll(Path(name)), originals[i]);
            QVERIFY(!QFileInfo::exists(Path(name + OutputNames::FailureSuffix)));
            QVERIFY(!QFileInfo::exists(copy));
        }
    }
    // Once the job is over, no engine it started runs.
    for (const pid_t pid : distinct)
        QVERIFY2(!ProcessRuns(pid) && !ProcessGroup::Runs(pid), qPrintable(QString::number(pid)));
}

void TestEngineWorker::noEngineOutlivesAKilledProgram()
{
    WriteSamplePdf(Path("a.pdf"), "a");
    const QByteArray original = ReadAll(Path("a.pdf"));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(ChildJobVariable, m_dir->path());
    program.setProcessEnvironment(env);
    program.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Path("worker.pid")), 30000);
    QTRY_VERIFY(!ReadAll(Path("worker.pid")).isEmpty());
    const pid_t engine = pid_t(ReadAll(Path("worker.pid")).toLong());
    QVERIFY(engine > 0);
    QVERIFY(ProcessRuns(engine));
    program.kill();
    QVERIFY(program.waitForFinished());
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessRuns(engine), 10000);
    QCOMPARE(ReadAll(Path("a.pdf")), original);
}

void TestEngineWorker::nothingTheServedEngineStartsOutlivesTheJob_data()
{
    QTest::addColumn<bool>("overruns");
    QTest::newRow("the job ends") << false;
    QTest::newRow("the entry overruns its time limit") << true;
}

void TestEngineWorker::nothingTheServedEngineStartsOutlivesTheJob()
{
    QFETCH(bool, overruns);
    // An engine that leaves a process of its own behind, in a session of its own.
    const QByteArray marker = QByteArray::number(1000 + ::getpid() % 1000) + ".25";
    const QString engine = Path("engine.sh");
    WriteFile(engine, "#!/bin/sh\nsetsid sleep " + marker + " </dev/null >/dev/null 2>&1 &\nexec " +
                          QFile::encodeName(OwnEngine) + " \"$@\"\n");
    QVERIFY(QFile::setPermissions(engine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    WriteSamplePdf(Path("a.pdf"));
    BatchOptions options;
    options.engine = options.ownEngine = {engine, false};
    options.timeLimit = std::chrono::seconds(2);
    options.timeLimitPerMiB = {};
    if (overruns) {
        options.runEngine = [](const EngineCommand& command, const EngineOptions& engineOptions) {
            EngineWorker* worker = engineOptions.worker;
            if (worker == nullptr || !worker->EnsureRunning(engineOptions))
                return std::optional<EngineRun>();
            ::kill(-worker->pid(), SIGSTOP);
            return EngineProcess::RunAndWait(command, engineOptions);
        };
    }
    const JobReport report = Batch::RunBatch(Aes256(true), {Path("a.pdf")}, {}, options);
    QCOMPARE(report.entries.first().outcome,
             overruns ? EntryOutcome::EngineTimedOut : EntryOutcome::Protected);
    const auto leftBehind = [&marker] {
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
            QFile cmdline("/proc/" + pid + "/cmdline");
            if (pid.toInt() > 0 && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(marker))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!leftBehind(), 5000);
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(ChildJobVariable))
        return RunChildJob(argc, argv);
    QCoreApplication app(argc, argv);
    TestEngineWorker test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_engine_worker.moc"
