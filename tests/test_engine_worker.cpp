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
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>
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

void TestEngineWorker::requestsAndReplies_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("folders");
    QTest::addColumn<bool>("sent");
    QTest::newRow("a job's request")
        << QStringList{"/proc/self/fd/3/.in", "output", "/proc/self/fd/3/.out", "owner_pw", "PROMPT",
                       "encrypt_aes256"}
        << 1 << true;
    QTest::newRow("names with line ends and blanks")
        << QStringList{"/proc/self/fd/3/a\nb c.pdf", "output", "/proc/self/fd/4/合同\r.pdf"} << 2 << true;
    QTest::newRow("no words") << QStringList{} << 0 << true;
    QTest::newRow("a zero byte in a word") << QStringList{QString("a") + QChar(0) + "b"} << 1 << false;
    QTest::newRow("more folders than an engine takes")
        << QStringList{"x"} << int(ServeProtocol::MaxFolders + 1) << false;
    QTest::newRow("longer than a request may be")
        << QStringList{QString(ServeProtocol::MaxPayload, 'x')} << 0 << false;
}

void TestEngineWorker::requestsAndReplies()
{
    QFETCH(QStringList, words);
    QFETCH(int, folders);
    QFETCH(bool, sent);
    std::vector<std::string> bytes;
    for (const QString& word : words)
        bytes.push_back(word.toStdString());
    const auto message = ServeProtocol::EncodeRequest(bytes, uint32_t(folders));
    QCOMPARE(message.has_value(), sent);
    if (!sent)
        return;
    const auto header =
        ServeProtocol::DecodeHeader(std::string_view(*message).substr(0, ServeProtocol::HeaderBytes));
    QVERIFY(header);
    QCOMPARE(int(header->folders), folders);
    QCOMPARE(size_t(header->payloadBytes), message->size() - ServeProtocol::HeaderBytes);
    const auto decoded =
        ServeProtocol::DecodeWords(std::string_view(*message).substr(ServeProtocol::HeaderBytes));
    QVERIFY(decoded);
    QCOMPARE(*decoded, bytes);
    // A payload cut short is no request.
    if (header->payloadBytes > 0)
        QVERIFY(!ServeProtocol::DecodeWords(std::string_view(*message).substr(0, message->size() - 1)));
}

void TestEngineWorker::statusLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("status"); // -1: not an end of a request
    QTest::newRow("done") << QByteArray(ServeProtocol::DoneLine(0).c_str()).trimmed() << 0;
    QTest::newRow("refused") << QByteArray("Done: 1") << 1;
    QTest::newRow("failed") << QByteArray("Done: 2") << 2;
    QTest::newRow("a prompt") << QByteArray("Please enter the owner password to use on the output PDF.")
                              << -1;
    QTest::newRow("no number") << QByteArray("Done: ") << -1;
    QTest::newRow("more after it") << QByteArray("Done: 0 and more") << -1;
    QTest::newRow("no exit status") << QByteArray("Done: 300") << -1;
    QTest::newRow("negative") << QByteArray("Done: -1") << -1;
}

void TestEngineWorker::statusLines()
{
    QFETCH(QByteArray, line);
    QFETCH(int, status);
    const auto parsed = ServeProtocol::StatusOf(std::string_view(line.constData(), size_t(line.size())));
    QCOMPARE(parsed.value_or(-1), status);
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
                ::kill(pid, SIGKILL);
                // Ended, not yet reaped: the job finds out by itself.
                for (int i = 0; i < 1000 && ProcessRuns(pid); ++i)
                    ::usleep(5000);
                break;
            case Strike::KilledMidEntry:
                // Held still so that it is surely mid-entry when it dies.
                ::kill(pid, SIGSTOP);
                killer = std::thread([pid] {
                    ::usleep(300 * 1000);
                    ::kill(pid, SIGKILL);
                });
                break;
            case Strike::Hangs:
                ::kill(pid, SIGSTOP);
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

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(ChildJobVariable))
        return RunChildJob(argc, argv);
    QCoreApplication app(argc, argv);
    TestEngineWorker test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_engine_worker.moc"
