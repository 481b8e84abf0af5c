// The own engine, and the Java engine, each serving a whole job from one process: what the job and
// the engine say to each other, and every way that process can fail a job (dying, hanging, ending
// between entries, the program killed under it) with no file lost, no entry blamed on its file and
// no process left.
#include "BatchRun.h"
#include "BuildSettings.h"
#include "EngineWorker.h"
#include "JavaWorker.h"
#include "OutputNames.h"
#include "ProcessGroup.h"
#include "ServeProtocol.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <csignal>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

const QString OwnEngine =
    QString::fromUtf8(BuildSettings::BuildFolder) + QStringLiteral("/sealwright-engine");
// Set only by noEngineOutlivesAKilledProgram, for the copy of this executable it starts. Its value
// is the folder of that row, and its mere presence makes main() run the child job instead of the
// tests.
const char ChildJobVariable[] = "SEALWRIGHT_TEST_CHILD_WORKER_JOB";
// Only whether it is set counts; the value is never read.
const char ChildJavaVariable[] = "SEALWRIGHT_TEST_CHILD_WORKER_JAVA";
const QString Owner = QStringLiteral("owner");

// Both engine fields name the same binary, so whichever of them the job turns to, it runs the
// engine from the build folder.
BatchOptions OwnEngineOptions()
{
    BatchOptions options;
    options.engine = options.ownEngine = {OwnEngine, false};
    return options;
}

// The rows for the own engine use this as it is; those for the Java engine replace the encryption
// method afterwards, so both share the passwords. "reader" is the user password that PdfinfoOpens
// is later given.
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
    const bool java = qEnvironmentVariableIsSet(ChildJavaVariable);
    BatchOptions options = java ? BatchOptions{} : OwnEngineOptions();
    options.quickStart = false;
    // The hook starts the kept engine itself, ahead of RunAndWait, because it needs a process id
    // to hand to the test before any entry is served. Only the worker that the job has provided is
    // asked.
    options.runEngine = [&](const EngineCommand& command, const EngineOptions& engineOptions) {
        pid_t pid = 0;
        if (engineOptions.worker && engineOptions.worker->EnsureRunning(engineOptions))
            pid = engineOptions.worker->pid();
        if (engineOptions.javaWorker && engineOptions.javaWorker->EnsureRunning(engineOptions))
            pid = engineOptions.javaWorker->pid();
        // A pid still at 0 means that no kept engine came up. No worker.pid is then written, the
        // entry runs to its end, and the waiting test fails when its 30 seconds are over instead
        // of taking such a run for a pass.
        if (pid != 0) {
            WriteFile(folder + "/worker.pid", QByteArray::number(pid));
            ::pause(); // killed here, with the engine running
        }
        return EngineProcess::RunAndWait(command, engineOptions);
    };
    ProtectionSettings settings = Aes256(false);
    if (java)
        settings.Encryption = EncryptionMethod::Aes128;
    (void)Batch::RunBatch(settings, {folder + "/a.pdf"}, {}, options);
    return 0;
}

} // namespace

// Qt Test calls init() and cleanup() around every row, so each starts with an empty folder and a
// data home of its own. A slot whose name ends in _data supplies the rows of the slot named
// without it, and the column names there must match the QFETCH names exactly.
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
    void javaLaunchers_data();
    void javaLaunchers();
    void theKeptJavaEngineWritesWhatOneOfItsOwnWrites();
    void noEngineOutlivesAKilledProgram_data();
    void noEngineOutlivesAKilledProgram();
    void nothingTheServedEngineStartsOutlivesTheJob_data();
    void nothingTheServedEngineStartsOutlivesTheJob();

private:
    // A name inside the folder of the current row; valid only between init() and cleanup(), as
    // m_dir is null outside them.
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
    // Reset here and not left to the assignment in init(): make_unique would build the next home
    // before the old one is destroyed, and the two would overlap.
    m_home.reset();
}

namespace {
// A request with every field set, and the same with a change made to it.
EngineRequest::Request SampleRequest(const std::function<void(EngineRequest::Request&)>& change = {})
{
    // The values are picked to break a careless encoding: a line feed and a carriage return inside
    // paths, text outside ASCII, and a user password that is given but empty, which must not come
    // back as one that was not given.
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

// Flattens a request to one string so that QCOMPARE can show both sides when they differ. Brackets
// keep an empty password apart from none: the sample's user password reads "[]", while one not
// given reads "-".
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
// Lets a test column hold a request. The macro specialises a Qt template, so it has to stand at
// global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(EngineRequest::Request)

void TestEngineWorker::requestsAndReplies_data()
{
    QTest::addColumn<EngineRequest::Request>("request");
    QTest::addColumn<int>("folders");
    // False where EncodeRequest must return nothing, so that the request never gets as far as an
    // engine.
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
    // A zero byte ends each name and each value in a payload, so a password containing one could
    // not be told from two fields. The length 3 is passed because a plain literal would stop at
    // the zero and leave just "a".
    QTest::newRow("a zero byte in a password")
        << SampleRequest([](auto& r) { r.owner.text = std::string("a\0b", 3); }) << 1 << false;
    QTest::newRow("more folders than an engine takes")
        << SampleRequest() << int(ServeProtocol::MaxFolders + 1) << false;
    // The input alone fills the whole allowance of MaxPayload bytes, so the field names and the
    // other values must push the request over it.
    QTest::newRow("longer than a request may be")
        << SampleRequest([](auto& r) { r.input = std::string(ServeProtocol::MaxPayload, 'x'); }) << 0
        << false;
}

// Sends each request through encoding and back. A message is a header of HeaderBytes followed by
// the payload, and the two are decoded separately, the header giving the payload's length without
// its own bytes.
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
    // A view into `message`, not a copy, so the message has to outlive every use of it below.
    const std::string_view payload = std::string_view(*message).substr(ServeProtocol::HeaderBytes);
    const auto decoded = ServeProtocol::DecodeRequest(payload);
    QVERIFY(decoded);
    QCOMPARE(Summary(*decoded), Summary(request));
    // A payload cut short, a field twice or one the engine does not know is no request.
    QVERIFY(!ServeProtocol::DecodeRequest(payload.substr(0, payload.size() - 1)));
    // The payload already has an "input" field, so this adds a second. The length counts the
    // zeros: 5 letters, a zero, "x" and a zero make 8; without it the string would end after
    // "input".
    QVERIFY(!ServeProtocol::DecodeRequest(std::string(payload) + std::string("input\0x\0", 8)));
    QVERIFY(!ServeProtocol::DecodeRequest(std::string(payload) + std::string("shell\0x\0", 8)));
    QVERIFY(!ServeProtocol::DecodeRequest(std::string("input\0a\0output\0b\0", 18)));
}

void TestEngineWorker::statusLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("result"); // -1: not an end of a request
    using R = ServeProtocol::Result;
    // Built with DoneLine, so that what the engine side writes and what ResultOf reads are held to
    // each other; the other rows spell their lines out. The line end is trimmed because ResultOf
    // is given the bare line.
    QTest::newRow("written") << QByteArray(ServeProtocol::DoneLine(R::Written).c_str()).trimmed()
                             << int(R::Written);
    QTest::newRow("refused") << QByteArray("Done: refused") << int(R::Refused);
    QTest::newRow("failed") << QByteArray("Done: failed") << int(R::Failed);
    QTest::newRow("a prompt") << QByteArray("Please enter the owner password to use on the output PDF.")
                              << -1;
    // The remaining rows begin like a result but are none: the word after the prefix must be
    // there, be a known one, and be the whole rest of the line.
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

// What the runEngine hook of oneEngineServesTheJob does to the engine when it is called for the
// second time. The first entry has by then shown that the engine works, and the third shows that
// the job recovers.
enum class Strike
{
    None,
    EndsBetweenEntries, // killed after the first entry, before the second is sent
    KilledMidEntry,     // dies while the second entry is in hand
    Hangs,              // stops answering during the second entry
};

// Four strikes, each with backups on and off and with either engine, make 16 rows.
void TestEngineWorker::oneEngineServesTheJob_data()
{
    using O = EntryOutcome;
    QTest::addColumn<Strike>("strike");
    QTest::addColumn<bool>("backup");
    QTest::addColumn<QList<EntryOutcome>>("outcomes");
    QTest::addColumn<int>("engines"); // how many engine processes served the job
    QTest::addColumn<bool>("java");   // the Java engine kept for the job, else the own engine
    for (const bool java : {false, true})
        for (const bool backup : {true, false}) {
            const QString b =
                QString(backup ? ", backups on" : ", backups off") + (java ? ", Java engine" : "");
            QTest::addRow("every entry, one engine%s", qPrintable(b))
                << Strike::None << backup << QList<O>{O::Protected, O::Protected, O::Protected} << 1 << java;
            // The second entry is still protected here: the engine died before that entry was in
            // hand, so a new engine can take it. This differs from the next two cases, where the
            // entry itself is lost with its engine.
            QTest::addRow("engine ends between entries%s", qPrintable(b))
                << Strike::EndsBetweenEntries << backup << QList<O>{O::Protected, O::Protected, O::Protected}
                << 2 << java;
            QTest::addRow("engine killed mid-entry%s", qPrintable(b))
                << Strike::KilledMidEntry << backup << QList<O>{O::Protected, O::EngineKilled, O::Protected}
                << 2 << java;
            QTest::addRow("engine hangs on an entry%s", qPrintable(b))
                << Strike::Hangs << backup << QList<O>{O::Protected, O::EngineTimedOut, O::Protected} << 2
                << java;
        }
}

// Runs one job of three files and strikes its engine at the second. It checks the outcomes, the
// number of engines used, the files on disk, and finally that none of those engines still runs.
void TestEngineWorker::oneEngineServesTheJob()
{
    QFETCH(Strike, strike);
    QFETCH(bool, backup);
    QFETCH(QList<EntryOutcome>, outcomes);
    QFETCH(int, engines);
    QFETCH(bool, java);
    const QStringList names{"a.pdf", "b.pdf", "c.pdf"};
    QList<QByteArray> originals;
    for (const QString& name : names) {
        WriteSamplePdf(Path(name), name);
        originals << ReadAll(Path(name));
    }
    BatchOptions options = java ? BatchOptions{} : OwnEngineOptions();
    options.timeLimit = std::chrono::seconds(java ? 6 : 3);
    // With no allowance for size, the limit is the same for every file, and the rows in which the
    // engine hangs wait no longer than the 3 or 6 seconds set above.
    options.timeLimitPerMiB = {};
    // No start-up archive: a Java run that fails with one is tried again without it.
    options.quickStart = false;
    QList<pid_t> served;
    int entry = 0;
    std::thread killer;
    options.runEngine = [&](const EngineCommand& command,
                            const EngineOptions& engineOptions) -> std::optional<EngineRun> {
        // The job supplies the worker for the engine it uses. Starting it here, before RunAndWait
        // does, gives the strike a process to aim at while the entry has not yet been sent.
        EngineWorker* worker = engineOptions.worker;
        JavaWorker* javaWorker = engineOptions.javaWorker;
        if (java ? !javaWorker->EnsureRunning(engineOptions)
                 : (worker == nullptr || !worker->EnsureRunning(engineOptions)))
            return std::nullopt;
        const auto pidNow = [&] { return java ? javaWorker->pid() : worker->pid(); };
        // Also the number of the engine's process group: kill() with -pid reaches every process in
        // the group, not just its leader.
        const pid_t pid = pidNow();
        // The count is raised on every call but compared before that, so calls 0, 1 and 2 strike
        // only at call 1, which is b.pdf.
        if (entry++ == 1) {
            switch (strike) {
            case Strike::None:
                break;
            // SIGKILL takes effect a little after kill() returns, so the loop waits for the end,
            // for at most 1000 times 5 ms, or 5 seconds. Going on at once could send the entry to
            // an engine that is still dying, which is the case of KilledMidEntry.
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
                // A thread is needed because RunAndWait below blocks this one until the entry is
                // over. The 300 ms let the entry get under way and stay far below the time limit
                // of 3 or 6 seconds, so the entry ends as EngineKilled and not as EngineTimedOut.
                // SIGKILL also ends a stopped process.
                killer = std::thread([pid] {
                    ::usleep(300 * 1000);
                    ::kill(-pid, SIGKILL);
                });
                break;
            // Nothing ever continues the stopped group. It stays alive but silent, so only the
            // time limit can end the entry.
            case Strike::Hangs:
                ::kill(-pid, SIGSTOP);
                break;
            }
        }
        const auto run = EngineProcess::RunAndWait(command, engineOptions);
        // Asked again after the run, since the engine struck above may have been replaced during
        // it; `pid` would still name the old one.
        served << pidNow();
        return run;
    };
    ProtectionSettings settings = Aes256(backup);
    if (java)
        settings.Encryption = EncryptionMethod::Aes128;
    const JobReport report =
        Batch::RunBatch(settings, {Path("a.pdf"), Path("b.pdf"), Path("c.pdf")}, {}, options);
    // Must come before the first QCOMPARE: a failed check returns from the function, and
    // destroying a thread that is still joinable ends the whole program.
    if (killer.joinable())
        killer.join();
    QList<EntryOutcome> got;
    for (const EntryReport& e : report.entries)
        got << e.outcome;
    QCOMPARE(got, outcomes);
    // A new engine takes the entry after a failed one; otherwise the one engine serves them all.
    QList<pid_t> distinct;
    // A pid of 0 stands for no engine and is not counted. With no strike, the three entries share
    // one pid; with any strike, the first engine and its replacement make two.
    for (const pid_t pid : served) {
        if (pid != 0 && !distinct.contains(pid))
            distinct << pid;
    }
    QCOMPARE(distinct.size(), engines);
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names[i];
        // For a.pdf this is "a（已加密）.pdf", next to the source.
        const QString copy = Path(QFileInfo(name).completeBaseName() + "（已加密）.pdf");
        if (JobOutcome::IsProtected(outcomes[i])) {
            // Read by real readers: the owner password opens it, nothing opens it without the user's.
            QVERIFY(InspectWithQpdf(copy, Owner).ownerPasswordMatched);
            QVERIFY(PdfinfoOpens(copy, "reader", false));
            QVERIFY(DecryptedWithQpdf(copy, "").isEmpty());
            // Checked both ways: with backups off, a backup that appears all the same fails the
            // row.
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

// Each row pairs the text of a launcher script with what FromLauncher should read from it: the
// runtime library, the class path and the main class, joined by bars.
void TestEngineWorker::javaLaunchers_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("setup"); // libjvm|class path|main class, or empty: run as it is
    // The script calls plain "java", so the runtime comes from the path javaLaunchers() passes:
    // /opt/jdk/bin/java gives /opt/jdk/lib/server/libjvm.so. The shell variable is expanded in
    // place, so its two jars and pdftk.jar become three entries in that order.
    QTest::newRow("Debian's launcher, the runtime on the search path")
        << "#!/usr/bin/env sh\n\nUBUNTUCP=/usr/share/java/bcprov.jar:/usr/share/java/commons-lang3.jar\n\n"
           "java -cp $UBUNTUCP:/usr/share/pdftk/pdftk.jar com.gitlab.pdftk_java.pdftk \"$@\"\n"
        << "/opt/jdk/lib/server/libjvm.so|/usr/share/java/bcprov.jar:/usr/share/java/commons-lang3.jar:"
           "/usr/share/pdftk/pdftk.jar|com.gitlab.pdftk_java.pdftk";
    // A full path to java in the script wins over the one passed in. The -Xmx1g option must be
    // stepped over and not be taken for the class path or the main class.
    QTest::newRow("a runtime of its own")
        << "#!/bin/sh\nexec /usr/lib/jvm/java-17/bin/java -Xmx1g -cp /srv/e.jar org.example.Main \"$@\"\n"
        << "/usr/lib/jvm/java-17/lib/server/libjvm.so|/srv/e.jar|org.example.Main";
    QTest::newRow("a jar run as a program") << "#!/bin/sh\njava -jar /srv/engine.jar \"$@\"\n"
                                            << "";
    QTest::newRow("no class path") << "#!/bin/sh\njava org.example.Main \"$@\"\n"
                                   << "";
}

void TestEngineWorker::javaLaunchers()
{
    QFETCH(QString, script);
    QFETCH(QString, setup);
    // The second argument plays the java found on the search path, which counts only when the
    // script names none of its own.
    const std::optional<JavaMachine::Setup> read = JavaMachine::FromLauncher(script, "/opt/jdk/bin/java");
    // No setup becomes an empty string, the same as the empty column of the rows whose launcher
    // has to be run as it is.
    const QString got =
        read ? QStringList{read->libjvm, read->classPath.join(':'), read->mainClass}.join('|') : QString();
    QCOMPARE(got, setup);
}

// Nothing of one entry reaches the next: each copy a kept engine writes, with each file its own
// passwords, is what a run of the engine's own writes for the same file, its identifier apart; and
// each opens with its own password, not the one before.
void TestEngineWorker::theKeptJavaEngineWritesWhatOneOfItsOwnWrites()
{
    if (!QFileInfo(Engine::KeptJavaEnginePath()).isExecutable())
        QSKIP("this build has no kept Java engine (no JDK headers)");
    QStringList files;
    for (int i = 0; i < 8; ++i) {
        const QString name = Path(QString("in/f%1.pdf").arg(i));
        QVERIFY(QDir().mkpath(Path("in")));
        // Files 3 and 7 hold a picture, and the others get a different text and last argument each
        // (1, 8, 15, 29, 36, 43), so anything carried over from one file to the next would show up
        // in the comparison.
        if (i % 4 == 3)
            WritePicturePdf(name);
        else
            WriteSamplePdf(name, QString("file %1").arg(i), 1 + i * 7);
        files << name;
    }
    // Protects the same eight files into a folder of its own, with the kept Java engine or without
    // it. The copies have equal names in both folders, so that they can be compared in pairs.
    const auto protect = [&](const QString& folder, bool kept) {
        JobRequest request;
        request.settings = Settings(Owner, "");
        request.settings.Permissions = Permission::Printing;
        request.outputFolder = Path(folder);
        QVERIFY(QDir().mkpath(request.outputFolder));
        // Each entry brings its own user password, reader-0 to reader-7, in place of the empty one
        // in the settings.
        for (int i = 0; i < files.size(); ++i)
            request.entries << JobEntry{files[i], std::nullopt, QString("reader-%1").arg(i)};
        BatchOptions options;
        if (!kept)
            options.keptJavaEngine.clear();
        int javaRuns = 0;
        options.runEngine = [&](const EngineCommand& command, const EngineOptions& engineOptions) {
            const auto run = EngineProcess::RunAndWait(command, engineOptions);
            // Run in the kept machine: it is there, and still can be had, after the run.
            javaRuns += engineOptions.javaWorker != nullptr && engineOptions.javaWorker->available() &&
                        engineOptions.javaWorker->pid() != 0;
            return run;
        };
        const JobReport report = Batch::RunBatch(request, {}, options);
        for (const EntryReport& entry : report.entries)
            QCOMPARE(entry.outcome, EntryOutcome::Protected);
        // Shows that the runs went where they were meant to: 8 in the kept machine, or none.
        // Without it, a kept job that quietly fell back to separate runs would be compared with
        // its own like and pass.
        QCOMPARE(javaRuns, kept ? files.size() : 0);
    };
    protect("kept", true);
    protect("alone", false);
    for (int i = 0; i < files.size(); ++i) {
        const QString name = QFileInfo(files[i]).fileName();
        const QString password = QString("reader-%1").arg(i);
        // Index 0 is the kept engine's copy, index 1 the one from a run of its own.
        QByteArray copies[2];
        for (int k = 0; k < 2; ++k) {
            const QString copy = Path(QString(k ? "alone/" : "kept/") + name);
            QVERIFY(InspectWithQpdf(copy, password).userPasswordMatched);
            // Tries the password of the following file, wrapping round at the end: f7.pdf is tried
            // with reader-0.
            QVERIFY(!InspectWithQpdf(copy, QString("reader-%1").arg((i + 1) % files.size())).readable);
            QProcess qpdf;
            // Encrypted copies cannot be compared byte by byte, so qpdf writes each one decrypted
            // and in a plain, uniform layout. The static identifier keeps qpdf from adding a
            // difference of its own.
            qpdf.start("qpdf", {"--password=" + password, "--decrypt", "--qdf", "--static-id",
                                "--object-streams=disable", copy, "-"});
            QVERIFY(qpdf.waitForFinished());
            copies[k] = qpdf.readAllStandardOutput();
            // The file identifier is made new for every copy.
            const qsizetype id = copies[k].indexOf("/ID [<");
            // Catches a failed qpdf as well: its empty output gives -1 here, where two empty
            // results would otherwise compare as equal.
            QVERIFY(id > 0);
            // Cuts from "/ID [<" up to the first ">", so only the first of the two identifier
            // strings goes.
            copies[k].remove(id, copies[k].indexOf('>', id) - id);
        }
        QVERIFY(!copies[0].isEmpty());
        QCOMPARE(copies[0], copies[1]);
    }
}

void TestEngineWorker::noEngineOutlivesAKilledProgram_data()
{
    QTest::addColumn<bool>("java");
    QTest::newRow("the own engine") << false;
    QTest::newRow("the Java engine kept for the job") << true;
}

// Starts this same executable as the program, waits until its engine runs, kills the program alone
// and watches the engine go.
void TestEngineWorker::noEngineOutlivesAKilledProgram()
{
    QFETCH(bool, java);
    WriteSamplePdf(Path("a.pdf"), "a");
    const QByteArray original = ReadAll(Path("a.pdf"));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(ChildJobVariable, m_dir->path());
    if (java)
        env.insert(ChildJavaVariable, "1");
    program.setProcessEnvironment(env);
    program.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Path("worker.pid")), 30000);
    // The file exists a moment before its content does; read too early, it would give the pid 0.
    QTRY_VERIFY(!ReadAll(Path("worker.pid")).isEmpty());
    const pid_t engine = pid_t(ReadAll(Path("worker.pid")).toLong());
    QVERIFY(engine > 0);
    // Without this, an engine that had already ended by itself would pass the check after the
    // kill.
    QVERIFY(ProcessRuns(engine));
    // On Unix this sends SIGKILL, so the program gets no chance to stop its engine or tidy up.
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
    // setsid moves the sleeper out of the engine's process group, so a signal to that group misses
    // it, and the redirections keep it from holding the engine's pipes open. exec lets the real
    // engine take over the shell's pid, the one that the worker knows. The sleep lasts from
    // 1000.25 to 1999.25 seconds, far longer than the test.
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
            // Struck once the wrapper has become the engine's guard, with the server and the
            // wrapper's sleeper below it: a shell struck before it runs the engine guards nothing.
            const QString children = QStringLiteral("/proc/%1/task/%1/children").arg(worker->pid());
            // Two children are awaited, and an empty list still splits into one empty piece, so it
            // counts as 1 and the wait goes on. After 5 seconds the strike comes regardless, so
            // the row cannot hang here.
            QDeadlineTimer serving(5000);
            while (ReadAll(children).trimmed().split(' ').size() < 2 && !serving.hasExpired())
                QThread::msleep(5);
            ::kill(-worker->pid(), SIGSTOP);
            return EngineProcess::RunAndWait(command, engineOptions);
        };
    }
    const JobReport report = Batch::RunBatch(Aes256(true), {Path("a.pdf")}, {}, options);
    QCOMPARE(report.entries.first().outcome,
             overruns ? EntryOutcome::EngineTimedOut : EntryOutcome::Protected);
    // Looks for the sleeper by its argument, since its pid is not known. Entries of /proc that are
    // not processes convert to 0 and are passed over.
    const auto leftBehind = [&marker] {
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
            QFile cmdline("/proc/" + pid + "/cmdline");
            if (pid.toInt() > 0 && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(marker))
                return true;
        }
        return false;
    };
    // Polled, because a killed process can stay listed for a moment after the job has returned.
    QTRY_VERIFY_WITH_TIMEOUT(!leftBehind(), 5000);
}

int main(int argc, char* argv[])
{
    // Decided before any application object exists: RunChildJob creates its own, and a process may
    // have only one.
    if (qEnvironmentVariableIsSet(ChildJobVariable))
        return RunChildJob(argc, argv);
    QCoreApplication app(argc, argv);
    TestEngineWorker test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_engine_worker.moc"
