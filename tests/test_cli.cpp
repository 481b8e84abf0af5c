// sealwright-cli: its command line and exit statuses from tables, and the program itself run as a
// script would run it, beside the window running the same job.
#include "ApplicationSetup.h"
#include "Arguments.h"
#include "BuildSettings.h"
#include "Dialogs.h"
#include "JobLock.h"
#include "OutputNames.h"
#include "PasswordHandout.h"
#include "PasswordInput.h"
#include "PasswordTableDialog.h"
#include "Results.h"
#include "ResultsWindow.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStringEncoder>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Outcomes = QList<EntryOutcome>;
// Qt Test carries a table's columns as QVariants, so a type used in addColumn and QFETCH must be
// declared to the meta-type system first. The macro specialises a template of Qt's and so has to
// stay at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(Outcomes)
Q_DECLARE_METATYPE(Cli::ExitStatus)

namespace {

// Tests search for these bytes in process command lines, environments and terminal output. The
// text must therefore stay one that nothing else on the machine would hold by chance: an everyday
// word would make those searches report a password where there is none.
const QByteArray Password = "owner-7f3a9c-secret";

QString CliProgram()
{
    // Taken from the build folder and not looked up along PATH, so an installed copy of the
    // program cannot be tested by mistake.
    return QString::fromUtf8(BuildSettings::BuildFolder) + "/sealwright-cli";
}

// The parsed arguments in one line, so that a table row can say what it expects.
QString Describe(const Cli::Arguments& a)
{
    // The first arg call fills %1 to %3 in one pass, and each later call fills the lowest marker
    // still left, so their order has to follow the text: rights, method, backup, report. The
    // backup flag prints as 1 or 0, which is what the table rows spell out.
    return QString("paths=%1 owner=%2 user=%3 rights=%4 method=%5 backup=%6 report=%7")
        .arg(a.paths.join('|'), a.ownerPasswordFile, a.userPasswordFile)
        .arg(a.rights.toInt())
        .arg(a.encryption == EncryptionMethod::Aes256 ? "aes256" : "aes128")
        .arg(a.backupOriginals)
        .arg(a.reportPath);
}

// A folder of every kind of file a job meets: sound, damaged, not a PDF, encrypted, and one in a
// folder that takes no new file. False when this machine cannot make a folder read-only.
bool MakeMixedFolder(const QString& folder)
{
    // The folder is built from nothing each time, so two calls give the same tree for two jobs to
    // be compared on. A folder left read-only by an earlier call has to be made writable first, or
    // an ordinary user cannot delete what is in it.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + "/locked");
    WriteSamplePdf(folder + "/sound.pdf", "sound");
    // Damaged but repairable: windowAndCommandLineAgree expects this file to be protected with a
    // remark that it was repaired, not refused.
    WritePicturePdf(folder + "/damaged.pdf", Damage::StartXrefOff);
    WriteFile(folder + "/notpdf.pdf", "no PDF at all");
    // The unencrypted source has a name that does not end in .pdf and is deleted afterwards, so
    // the folder scan meets only the encrypted result.
    WriteSamplePdf(folder + "/plain.tmp");
    EncryptWithQpdf(folder + "/plain.tmp", folder + "/encrypted.pdf", "u", "o");
    QFile::remove(folder + "/plain.tmp");
    // Written before the folder is closed on the next step; the other way round the file could not
    // be created.
    WriteSamplePdf(folder + "/locked/inside.pdf", "inside");
    return SetFolderWritable(folder + "/locked", false);
}

// True when any process's command line or environment holds `secret`; `sawEngine` is set when one
// was an engine asked to read a password at its prompt, or the Java engine kept for a job.
bool AnyProcessShows(const QByteArray& secret, bool& sawEngine)
{
    // One call is one look at the processes alive at that moment. An engine that starts and ends
    // between two calls goes unseen, so callers repeat the call for as long as their job runs and
    // then check sawEngine to know that they looked in time.
    bool shown = false;
    // Besides the processes, /proc holds entries such as "self" and "sys". toInt gives 0 for a
    // name that is no number, and those are passed over.
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        if (pid.toInt() <= 0)
            continue;
        // Both files hold their strings with a NUL after each. A secret inside one argument or
        // variable is found; one split over two arguments would not be.
        for (const char* what : {"cmdline", "environ"}) {
            QFile file("/proc/" + pid + "/" + what);
            if (!file.open(QIODevice::ReadOnly))
                continue; // gone meanwhile, or another user's
            const QByteArray bytes = file.readAll();
            // Once true, it stays true for the rest of the walk, and the walk goes on so that
            // sawEngine can still be set. The lengths 15 and 30 below are needed because the
            // searched texts contain a NUL: without them QByteArray would stop at it and look for
            // "owner_pw" alone, which is 8 bytes, then the NUL, then the 6 of "PROMPT".
            shown = shown || bytes.contains(secret);
            // A Java engine run on its own, or the one kept for the job.
            if (QByteArray(what) == "cmdline" &&
                (bytes.contains(QByteArray("owner_pw\0PROMPT", 15)) ||
                 bytes.contains(QByteArray("sealwright-java-engine\0--serve", 30))))
                sawEngine = true;
        }
    }
    return shown;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot named without that ending, and init and cleanup run around every row, not once for a
// whole table, so each row starts with new, empty folders. Many tests compare complete folder
// listings and depend on that.
class TestCli : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void arguments_data();
    void arguments();
    void choicesForDocumentsThatMustStay();
    void exitStatus_data();
    void exitStatus();
    void passwordIsTheFirstLine_data();
    void passwordIsTheFirstLine();
    void windowAndCommandLineAgree_data();
    void windowAndCommandLineAgree();
    void refusedBeforeAnythingRuns_data();
    void refusedBeforeAnythingRuns();
    void bothPasswordsFromStandardInput();
    void passwordFiles_data();
    void passwordFiles();
    void everyNamedItemGetsItsOwnLine();
    void aFoldersEveryPdfGetsALine();
    void aCurrentPasswordIsNamedByItsLine();
    void scriptsGetEveryPathBack();
    void theReportReplacesNothingElse_data();
    void theReportReplacesNothingElse();
    void stopsAfterTheFileInHand_data();
    void stopsAfterTheFileInHand();
    void aKilledJobHasSaidWhatItDid();
    void anotherJobHoldsTheLock();
    void asksAtTheTerminalWithoutEcho();
    void aTablesFirstRow_data();
    void aTablesFirstRow();
    void theDialogKeepsAFilesFirstRow();
    void thePreviewHidesNothing();
    void eachFileItsOwnPasswordFromATable_data();
    void eachFileItsOwnPasswordFromATable();
    void anOutputFolderMirrorsTheTree_data();
    void anOutputFolderMirrorsTheTree();
    void passwordsMadeAndHandedOut_data();
    void passwordsMadeAndHandedOut();
    void weakPasswordsAreSaid_data();
    void weakPasswordsAreSaid();

private:
    // The name must be relative: QTemporaryDir::filePath does not accept an absolute one.
    QString Path(const QString& name) const { return m_dir->filePath(name); }
    // Runs the program to its end with `input` on its standard input; its status, output and errors.
    struct Ran
    {
        // Stays -1 when the program could not be started or was ended by a signal, so that a
        // comparison with an expected exit code fails in those cases.
        int status = -1;
        QString out;
        QString err;
    };
    // With no input given, standard input is closed at once. A program that tries to read a
    // password there meets its end instead of waiting for someone to type.
    Ran RunCli(const QStringList& arguments, const QByteArray& input = {}) const;
    // One fixed file name: a second call in the same test overwrites what the first one wrote. A
    // test needing two different passwords at once must put the other in a file of its own, as
    // UserPasswordFile does.
    QString PasswordFile(const QByteArray& content = Password + "\n") const;
    // A second file, for the user password.
    QString UserPasswordFile() const
    {
        // Kept beside the owner password's file, outside the job's folder, so it does not turn up
        // in the listings that tests compare.
        const QString path = m_secrets->filePath("user.txt");
        WriteFile(path, "reader\n");
        return path;
    }
    // The main window with its progress window, `folder` listed, `owner` typed and AES-256 chosen.
    static void ReadyWindow(TForm1& main, TForm2& progress, const QString& folder, const QString& owner)
    {
        main.SetProgressWindow(&progress);
        main.show();
        main.OfferFiles({folder});
        main.findChild<QLineEdit*>("eOwnerPassword")->setText(owner);
        // Chosen by position, so the second item has to stay AES-256. The 256-bit check in
        // eachFileItsOwnPasswordFromATable would fail if the list were reordered.
        main.findChild<QComboBox*>("cmbEncryption")->setCurrentIndex(1);
    }
    // Starts protecting a folder of eight one-page files, f0.pdf to f7.pdf.
    static constexpr int EightFiles = 8;
    // Callers wait for an early copy to appear and then send a signal, so enough files must remain
    // for the job to be unfinished at that moment. With a single file there would be nothing left
    // to be reported as skipped. It returns void because QVERIFY leaves the function with a plain
    // return.
    void StartOnEightFiles(QProcess& cli) const
    {
        for (int i = 0; i < EightFiles; ++i)
            WriteSamplePdf(Path(QString("f%1.pdf").arg(i)), QString("page %1").arg(i));
        // The folder is passed and not the eight names, so the order of the output lines is the
        // order of the folder scan, f0 to f7. The tests below match line i with file i.
        cli.start(CliProgram(), {"protect", "--owner-password-file", PasswordFile(), m_dir->path()});
        QVERIFY(cli.waitForStarted());
    }

    std::unique_ptr<ScopedDataHome> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Outside the job's folder: password files and reports, new for each test as for each run.
    std::unique_ptr<QTemporaryDir> m_secrets;
};

void TestCli::initTestCase()
{
    // The windows under test run inside this process, so it needs the application's setup as well
    // as the command-line program.
    ConfigureApplication(*qApp);
    // A failure in initTestCase ends the run before any test, so a program that was not built
    // shows up once here and not as an exit status of -1 in test after test.
    QVERIFY(QFileInfo(CliProgram()).isExecutable());
}

void TestCli::init()
{
    m_home = std::make_unique<ScopedDataHome>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_secrets = std::make_unique<QTemporaryDir>();
}

void TestCli::cleanup()
{
    // Tests install hooks that capture their own local variables by reference. Those variables are
    // gone by now, and a message shown later would write through dead references if the hook
    // stayed.
    Dialogs::SetMessageHook({});
    // QTemporaryDir cannot delete files from a folder that takes no changes. Opening it again
    // here, and not at the end of the test, also covers a test that left early on a failed check.
    if (QFileInfo::exists(Path("mixed/locked")))
        SetFolderWritable(Path("mixed/locked"), true);
    m_dir.reset();
    m_secrets.reset();
    // Released last, so the data home set up in init stays in force until both folders are gone.
    m_home.reset();
}

TestCli::Ran TestCli::RunCli(const QStringList& arguments, const QByteArray& input) const
{
    QProcess cli;
    cli.start(CliProgram(), arguments);
    Ran ran;
    if (!cli.waitForStarted())
        return ran;
    cli.write(input);
    // The channel closes only after the queued input has been written, and the program then reads
    // an end of file. A program that asks for more lines than it was given can therefore notice
    // that and finish.
    cli.closeWriteChannel();
    cli.waitForFinished(300000);
    // After a crash or a kill exitCode has no meaning, so such an end is turned into -1, a status
    // that no table row expects.
    ran.status = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    ran.out = QString::fromUtf8(cli.readAllStandardOutput());
    ran.err = QString::fromUtf8(cli.readAllStandardError());
    return ran;
}

QString TestCli::PasswordFile(const QByteArray& content) const
{
    const QString path = m_secrets->filePath("password.txt");
    WriteFile(path, content);
    return path;
}

void TestCli::arguments_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("parsed"); // or, where the words are refused, a part of the reason
    // The number is computed from the same flags the parser uses, so the rows hold no bit values
    // of their own and survive a renumbering of the rights.
    const int printCopyFill =
        PermissionSet(Permission::Printing | Permission::CopyContents | Permission::FillIn).toInt();
    // This row pins down the defaults: no rights granted, AES-128, backups on, no password files
    // and no report. An option added with a different default would not show here unless Describe
    // prints it.
    QTest::newRow("a folder, as it comes")
        << QStringList{"protect", "docs"}
        << "paths=docs owner= user= rights=0 method=aes128 backup=1 report=";
    // Covers "--option value" as well as "--option=value", and that a second --allow adds to the
    // first: "printing,copy" followed by "fill-in" has to give the three rights of printCopyFill,
    // not fill-in alone. The two paths keep their order even though options stand before them.
    QTest::newRow("every option, both spellings")
        << QStringList{"protect",         "--owner-password-file",
                       "o.txt",           "--user-password-file=u.txt",
                       "--allow",         "printing,copy",
                       "--allow=fill-in", "--no-backup",
                       "--report",        "r.csv",
                       "a.pdf",           "b"}
        << QString("paths=a.pdf|b owner=o.txt user=u.txt rights=%1 method=aes128 backup=0 report=r.csv")
               .arg(printCopyFill);
    // As the window shows it: with AES-256 a reader may always let screen readers in.
    QTest::newRow("AES-256 grants screen readers")
        << QStringList{"protect", "--encryption", "aes256", "--allow", "printing", "a.pdf"}
        << QString("paths=a.pdf owner= user= rights=%1 method=aes256 backup=1 report=")
               .arg(PermissionSet(Permission::Printing | Permission::ScreenReaders).toInt());
    // A lone "-" is a value here although it begins like an option, and after "--" even "-x.pdf"
    // counts as a path.
    QTest::newRow("standard input, and a name like an option after --")
        << QStringList{"protect", "--owner-password-file", "-", "--report", "-", "--", "-x.pdf"}
        << "paths=-x.pdf owner=- user= rights=0 method=aes128 backup=1 report=-";
    // This row and the next one give the password in the two spellings an option may have. Both
    // are refused, and the reason must point to the option that takes a file instead.
    QTest::newRow("the owner password itself")
        << QStringList{"protect", "--owner-password=abc", "a.pdf"} << "--owner-password-file";
    QTest::newRow("the user password itself")
        << QStringList{"protect", "--user-password", "abc", "a.pdf"} << "--user-password-file";
    QTest::newRow("a right that does not exist")
        << QStringList{"protect", "--allow", "printing,print", "a.pdf"} << "--allow";
    QTest::newRow("another method") << QStringList{"protect", "--encryption", "rc4", "a.pdf"} << "aes256";
    // The option stands last, so no word is left to be its value. The row after it is different:
    // there the value is present but empty, and is refused too.
    QTest::newRow("an option without its value") << QStringList{"protect", "a.pdf", "--report"} << "--report";
    QTest::newRow("an empty value") << QStringList{"protect", "--owner-password-file=", "a.pdf"}
                                    << "--owner-password-file";
    QTest::newRow("an unknown option") << QStringList{"protect", "--force", "a.pdf"} << "--force";
    QTest::newRow("no command") << QStringList{} << "protect";
    QTest::newRow("another command") << QStringList{"encrypt", "a.pdf"} << "encrypt";
    // Parse runs inside this process, whose texts are Chinese like the window's, hence a Chinese
    // part of the reason. Tests that start the program look for English words instead.
    QTest::newRow("nothing to protect") << QStringList{"protect", "--no-backup"} << "没有给出";
    // Passwords made must go somewhere someone will read them.
    QTest::newRow("made passwords written nowhere")
        << QStringList{"protect", "--generate-passwords", "a.pdf"} << "--write-passwords";
    QTest::newRow("made and given user passwords")
        << QStringList{"protect", "--generate-passwords", "--write-passwords",
                       "p.csv",   "--user-password-file", "u.txt",
                       "a.pdf"}
        << "--user-password-file";
    QTest::newRow("a password length under the least")
        << QStringList{"protect", "--generate-passwords", "--write-passwords",
                       "p.csv",   "--password-length",    "6",
                       "a.pdf"}
        << "--password-length";
    QTest::newRow("a template without making passwords") << QStringList{"protect", "--passwords",
                                                                        "t.csv",   "--key-column",
                                                                        "1",       "--user-password-column",
                                                                        "2",       "--password-template",
                                                                        "{1}####", "a.pdf"}
                                                         << "--generate-passwords";
    // A mail-merge file needs an address for each row, so asking for one without saying which
    // column holds the addresses is refused while the arguments are read, before any table is
    // opened.
    QTest::newRow("mail merge without its recipients")
        << QStringList{"protect",      "--passwords", "t.csv", "--key-column", "1", "--generate-passwords",
                       "--mail-merge", "m.csv",       "a.pdf"}
        << "--recipient-column";
    QTest::newRow("unprotect hands out no passwords")
        << QStringList{"unprotect", "--current-password-file", "c.txt", "--write-passwords", "p.csv", "a.pdf"}
        << "unprotect";
}

void TestCli::arguments()
{
    QFETCH(QStringList, words);
    QFETCH(QString, parsed);
    const Cli::Parsed result = Cli::Parse(words);
    // The expected text itself says which case a row is: one beginning with "paths=" is a full
    // description of accepted arguments, and any other text is part of a refusal. An expected
    // reason must therefore never begin with "paths=".
    if (parsed.startsWith("paths=")) {
        QVERIFY2(result.arguments, qPrintable(result.error));
        QCOMPARE(Describe(*result.arguments), parsed);
    } else {
        // Refused words must leave the arguments empty as well as giving a reason, so a caller
        // that tests only the optional cannot go on with half-parsed choices.
        QVERIFY(!result.arguments);
        QVERIFY2(result.error.contains(parsed), qPrintable(result.error));
    }
}

void TestCli::choicesForDocumentsThatMustStay()
{
    const Cli::Parsed plain = Cli::Parse({"protect", "a.pdf"});
    // These two switches are not part of Describe's line, so the table above would not notice
    // them. Both have to be off unless asked for, and the second parse shows that each is
    // recognised when the two are given together.
    QVERIFY(plain.arguments && !plain.arguments->alsoSigned && !plain.arguments->keepDates);
    const Cli::Parsed both = Cli::Parse({"protect", "--also-signed", "--keep-dates", "a.pdf"});
    QVERIFY(both.arguments && both.arguments->alsoSigned && both.arguments->keepDates);
}

void TestCli::exitStatus_data()
{
    using O = EntryOutcome;
    QTest::addColumn<Outcomes>("outcomes");
    QTest::addColumn<Cli::ExitStatus>("status");
    // A file whose original was kept still counts as protected. In the rows that follow, one file
    // without protection is enough to lose the full-success status, whatever happened to the
    // others.
    QTest::newRow("every file protected")
        << Outcomes{O::Protected, O::ProtectedOriginalKept} << Cli::AllProtected;
    QTest::newRow("one failed") << Outcomes{O::Protected, O::EngineRefused} << Cli::NotAllProtected;
    QTest::newRow("one missing") << Outcomes{O::Protected, O::Missing} << Cli::NotAllProtected;
    QTest::newRow("stopped") << Outcomes{O::Protected, O::NotProcessed} << Cli::NotAllProtected;
    // An engine missing for every file means that nothing ran at all, which a script should be
    // able to tell from a job in which some file failed; hence a status other than
    // NotAllProtected.
    QTest::newRow("no engine") << Outcomes{O::EngineUnavailable, O::EngineUnavailable}
                               << Cli::UsageOrNothingRan;
    QTest::newRow("no lock anywhere") << Outcomes{O::NoJobLock} << Cli::UsageOrNothingRan;
    QTest::newRow("another job") << Outcomes{O::AnotherJobRunning} << Cli::AnotherJob;
}

void TestCli::exitStatus()
{
    QFETCH(Outcomes, outcomes);
    QFETCH(Cli::ExitStatus, status);
    JobReport report;
    for (const EntryOutcome outcome : outcomes)
        report.entries.append({"/d/a.pdf", outcome});
    // The status is worked out from the report alone, so these rows need no files, no engine and
    // no running program.
    QCOMPARE(Cli::ExitStatusFor(report), status);
}

void TestCli::passwordIsTheFirstLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("password");
    QTest::newRow("a line") << QByteArray("pw\nsecond line\n") << "pw";
    // Only the line end goes, here both the carriage return and the line feed. The blank before
    // them belongs to the password and stays.
    QTest::newRow("a Windows line") << QByteArray("pw \r\n") << "pw ";
    QTest::newRow("no line end") << QByteArray("密码") << "密码";
    QTest::newRow("blanks kept") << QByteArray("  two  \n") << "  two  ";
    // Empty content gives an empty string and not an empty optional, so "read, but empty" can be
    // told from "could not be read".
    QTest::newRow("empty") << QByteArray() << "";
}

void TestCli::passwordIsTheFirstLine()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, password);
    QBuffer buffer(&content);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // The expected value is wrapped in an optional so that a failed read, which has no value, also
    // fails the comparison and cannot pass for the empty password of the last row.
    QCOMPARE(Cli::ReadFirstLine(buffer), std::optional<QString>(password));
}

void TestCli::windowAndCommandLineAgree_data()
{
    QTest::addColumn<bool>("backup");
    QTest::newRow("backups on") << true;
    QTest::newRow("backups off") << false;
}

void TestCli::windowAndCommandLineAgree()
{
    QFETCH(bool, backup);
    const QString folder = Path("mixed");
    if (!MakeMixedFolder(folder))
        QSKIP("this machine cannot make a folder read-only for this user");

    // Both in Chinese, the system's words too where it has them.
    const QByteArray language = qgetenv("LANGUAGE");
    // A child process inherits this environment, so the program started further down writes its
    // reasons in Chinese too. Without it the two CSV files would differ in language and could not
    // be compared byte by byte.
    qputenv("LANGUAGE", "zh_CN");
    // A guard and not a line at the end, because a failed QCOMPARE returns from the middle of the
    // test and the later tests expect English from the program.
    const auto restoreLanguage = qScopeGuard([&] { qputenv("LANGUAGE", language); });

    // The window's job, its results saved from the results window.
    TForm1 main;
    TForm2 progress(&main);
    main.SetProgressWindow(&progress);
    main.show();
    QStringList messages;
    Dialogs::SetMessageHook([&](const QString& text, const QString&) { messages << text; });
    // Has to be set before the job starts: the hook takes the place of the message at the job's
    // end, and this makes that message lead on to the results window, where the CSV can be saved.
    Dialogs::SetNextMessageShowsResults();
    const QString windowCsv = m_secrets->filePath("window.csv");
    QTimer saver;
    // The click that starts the job does not return until the modal results window has closed, so
    // nothing after it could press the buttons there. The timer fires in the nested event loop
    // instead, looks every 10 ms for that window, saves and closes it.
    QObject::connect(&saver, &QTimer::timeout, [&] {
        if (auto* results = qobject_cast<ResultsWindow*>(QApplication::activeModalWidget())) {
            // The answer is laid down before the click because the save question is put during the
            // click itself.
            Dialogs::SetNextSaveAnswer(windowCsv);
            results->findChild<QPushButton*>("saveCsv")->click();
            results->accept();
        }
    });
    saver.start(10);
    main.OfferFiles({folder});
    main.findChild<QLineEdit*>("eOwnerPassword")->setText(Password);
    main.findChild<QCheckBox*>("bak")->setChecked(backup);
    main.findChild<QPushButton*>("Button2")->click();
    saver.stop();
    // Exactly one message: the job's final one. An error or a question on the way would have added
    // another.
    QCOMPARE(messages.size(), 1);
    // Recorded now, because the folder is deleted and built again for the second job.
    const QStringList windowTree = TreeOf(folder);
    QVERIFY(QFileInfo::exists(windowCsv));

    // The same folder again, through the command line.
    QVERIFY(SetFolderWritable(folder + "/locked", true));
    QVERIFY(MakeMixedFolder(folder));
    QStringList arguments{"protect",  "--owner-password-file",        PasswordFile(),
                          "--report", m_secrets->filePath("cli.csv"), folder};
    // Position 1 is straight after the command word, which puts the switch among the options and
    // in front of the folder.
    if (!backup)
        arguments.insert(1, "--no-backup");
    QProcess cli;
    cli.start(CliProgram(), arguments);
    QVERIFY(cli.waitForStarted());
    bool shown = false;
    bool sawEngine = false;
    // Waits in steps of 5 ms and looks at the processes in between. The call stands to the left of
    // || so that it is made on every round: with shown first, it would be skipped after a find and
    // sawEngine might never be set.
    while (!cli.waitForFinished(5))
        shown = AnyProcessShows(Password, sawEngine) || shown;
    QVERIFY2(!shown, "a password is in a process's command line or environment");
    QVERIFY(sawEngine); // looked while an engine ran
    QCOMPARE(cli.exitCode(), int(Cli::NotAllProtected));
    // The same files under the same names: copies, backups and untouched originals have to match
    // what the window left behind.
    QCOMPARE(TreeOf(folder), windowTree);
    const QByteArray csv = ReadAll(m_secrets->filePath("cli.csv"));
    QCOMPARE(QString::fromUtf8(csv), QString::fromUtf8(ReadAll(windowCsv))); // readable where they differ
    // The bytes decide. Two different invalid sequences both decode to replacement characters, so
    // the comparison of decoded text above could call unequal files equal.
    QCOMPARE(csv, ReadAll(windowCsv));

    // One line an entry, naming each reason; sorted as the folder scan lists them.
    const QStringList lines = QString::fromUtf8(cli.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The reason for the locked folder ends in the system's own words, so they are looked up with
    // strerror, while LANGUAGE is still Chinese. The superuser is stopped with EPERM and an
    // ordinary user with EACCES, so the text depends on who runs the test.
    const QStringList expected{
        "protected\t" + folder +
            "/damaged.pdf\t已加密，但原文件有损坏，读取时经过修复；原文件已保留为备份，请核对加密后的文件",
        "failed\t" + folder + "/encrypted.pdf\t文件已加密",
        "failed\t" + folder + "/locked/inside.pdf\t没有在该目录中新建文件的权限（" +
            QString::fromLocal8Bit(std::strerror(::geteuid() == 0 ? EPERM : EACCES)) + "）",
        "failed\t" + folder +
            "/notpdf.pdf\t文件不是 PDF 或已设置打开密码（Invalid PDF: PDF header signature not found.）",
        "protected\t" + folder + "/sound.pdf\t已加密"};
    QCOMPARE(lines, expected);
    QVERIFY(InspectWithQpdf(folder + "/sound（已加密）.pdf", Password).ownerPasswordMatched);
    // The backup exists exactly when backups were on; the row with --no-backup checks that none is
    // left.
    QCOMPARE(QFileInfo::exists(folder + "/sound.pdf" + OutputNames::BackupSuffix), backup);
}

void TestCli::refusedBeforeAnythingRuns_data()
{
    QTest::addColumn<QStringList>("arguments"); // {password} is a file holding the owner password
    QTest::addColumn<QByteArray>("passwordFile");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // on standard error, in English
    QTest::newRow("the password on the command line")
        << QStringList{"protect", "--owner-password", "secret", "a.pdf"} << QByteArray() << 2
        << "process list";
    QTest::newRow("a password file nobody can read")
        << QStringList{"protect", "--owner-password-file", "/nonexistent/pw", "a.pdf"} << QByteArray() << 2
        << "cannot read the password file: /nonexistent/pw";
    QTest::newRow("an empty owner password")
        << QStringList{"protect", "--owner-password-file", "{password}", "a.pdf"} << QByteArray("\n") << 2
        << "The owner password cannot be empty";
    QTest::newRow("no password and no terminal")
        << QStringList{"protect", "a.pdf"} << QByteArray() << 2 << "--owner-password-file";
    QTest::newRow("a folder without PDF files")
        << QStringList{"protect", "--owner-password-file", "{password}", "empty"} << Password << 2
        << "No PDF documents found";
    // Both are ".", the same folder by way of the current directory. Copies keep their originals'
    // names in an output folder, so here each would land on its own original.
    QTest::newRow("the output folder is the folder given")
        << QStringList{"protect", "--owner-password-file", "{password}", "--output-folder", ".", "."}
        << Password << 2 << "cannot be the folder given";
    QTest::newRow("the output folder is a file")
        << QStringList{"protect", "--owner-password-file", "{password}", "--output-folder", "a.pdf", "a.pdf"}
        << Password << 2 << "is not a folder";
    // Neither "no" nor "no/such" exists. An output folder that is missing is made, as "flat" is in
    // anOutputFolderMirrorsTheTree, but a missing parent is not made along with it.
    QTest::newRow("an output folder that cannot be made")
        << QStringList{"protect", "--owner-password-file", "{password}", "--output-folder", "no/such",
                       "a.pdf"}
        << Password << 2 << "cannot create the output folder";
    QTest::newRow("a watch's failed folder that is a file")
        << QStringList{"watch", "--owner-password-file", "{password}", "--output-folder",
                       "out",   "--failed-folder",       "a.pdf",      "."}
        << Password << 2 << "the failed folder a.pdf is not a folder";
    // With an output folder the originals stay where they are, so there is no backup to go
    // without, and the combination is refused instead of ignored.
    QTest::newRow("no backups, into an output folder")
        << QStringList{"protect",     "--owner-password-file", "{password}",
                       "--no-backup", "--output-folder",       "out",
                       "a.pdf"}
        << Password << 2 << "--no-backup";
    // Said before the output folder is made.
    QTest::newRow("a password table over a file there")
        << QStringList{"protect",    "--owner-password-file", "{password}", "--write-passwords",
                       "{password}", "--output-folder",       "out",        "a.pdf"}
        << Password << 2 << "already exists and is not replaced";
    // Two outputs at one path would leave only one of them, and the password table may be the sole
    // record of a password, so the clash is refused beforehand.
    QTest::newRow("the report at the password table") << QStringList{"protect",    "--owner-password-file",
                                                                     "{password}", "--write-passwords",
                                                                     "p.csv",      "--report",
                                                                     "p.csv",      "a.pdf"}
                                                      << Password << 2 << "--report cannot be";
    // The empty text is found in any output, so this row does not check standard error. What it
    // does check is status 0 and, at the end of the test, that the help on standard output names
    // the password option.
    QTest::newRow("help") << QStringList{"--help"} << QByteArray() << 0 << "";
}

void TestCli::refusedBeforeAnythingRuns()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, passwordFile);
    QFETCH(int, status);
    QFETCH(QString, said);
    WriteSamplePdf(Path("a.pdf"));
    QVERIFY(QDir(m_dir->path()).mkdir("empty"));
    // The rows use relative names such as "empty", "out" and ".". The program inherits this
    // current directory, so they all refer to the test's own folder.
    QDir::setCurrent(m_dir->path());
    // The password file's path is known only now, as each row has a new folder, so the rows carry
    // a marker instead. A row may use it more than once, as the one that names the same file for
    // --write-passwords does.
    arguments.replaceInStrings("{password}", PasswordFile(passwordFile));
    const Ran ran = RunCli(arguments);
    QCOMPARE(ran.status, status);
    QVERIFY2(ran.err.contains(said), qPrintable(ran.err));
    // The listing has to be exactly the one PDF put there: no copy, no backup, no report and no
    // password table may remain from a refused run.
    QCOMPARE(FilesIn(m_dir->path()), QStringList{"a.pdf"});
    if (status == 0)
        QVERIFY(ran.out.contains("--owner-password-file"));
}

void TestCli::theReportReplacesNothingElse_data()
{
    QTest::addColumn<QString>("report"); // in the job's folder
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("said"); // on standard error, in English; empty: the job runs
    QTest::newRow("a listed input") << "a.pdf" << QStringList{} << "it is one of the files to be done";
    // With backups off the job would still create this copy, so a report of that name would
    // collide with it even though no such file exists yet.
    QTest::newRow("the copy's name, backups off")
        << "a（已加密）.pdf" << QStringList{"--no-backup"} << "a name this program gives";
    QTest::newRow("the backup name") << "a.pdf(这个是备份文件,另一个才是加密文件).bak" << QStringList{}
                                     << "a name this program gives";
    // The copy's name depends on the options: in an output folder it is plain a.pdf, without the
    // suffix that a copy beside its original gets.
    QTest::newRow("the copy's name in the output folder")
        << "out/a.pdf" << QStringList{"--output-folder", "out"} << "a name this program gives";
    QTest::newRow("another file") << "notes.txt" << QStringList{} << "never replaced";
    QTest::newRow("a folder") << "sub" << QStringList{} << "never replaced";
    // Writing through the link would overwrite the notes it points to, so a link counts as
    // something already there.
    QTest::newRow("a link to another file") << "link.csv" << QStringList{} << "never replaced";
    QTest::newRow("a folder that is not there") << "missing/r.csv" << QStringList{} << "does not exist";
    // A script run again with the same report: the earlier one stays as it was.
    QTest::newRow("an earlier report") << "earlier.csv" << QStringList{} << "never replaced";
    QTest::newRow("a new name") << "new.csv" << QStringList{} << "";
}

void TestCli::theReportReplacesNothingElse()
{
    QFETCH(QString, report);
    QFETCH(QStringList, options);
    QFETCH(QString, said);
    QDir::setCurrent(m_dir->path());
    WriteSamplePdf(Path("a.pdf"));
    WriteFile(Path("notes.txt"), "the user's own notes\n");
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    QVERIFY(QFile::link(Path("notes.txt"), Path("link.csv")));
    // A file apart from a.pdf, so that the last check can tell the new report from the earlier one
    // by the names in it.
    WriteSamplePdf(Path("b.pdf"));
    // A report an earlier run wrote, of another file.
    QCOMPARE(RunCli({"protect", "--owner-password-file", PasswordFile(), "--report", Path("earlier.csv"),
                     Path("b.pdf")})
                 .status,
             0);
    QVERIFY(QFile::rename(Path("earlier.csv"), Path("kept.csv")));
    QVERIFY(QFile::copy(Path("kept.csv"), Path("earlier.csv")));
    // Taken after the earlier run, so its copy, its backup and both CSV files belong to the state
    // that a refused run must leave alone. Names and contents are both kept, because a file
    // replaced in place would not change the listing.
    QStringList before = TreeOf(m_dir->path());
    QHash<QString, QByteArray> bytes;
    for (const QString& file : before)
        bytes.insert(file, ReadAll(Path(file)));

    const Ran ran =
        RunCli(QStringList{"protect", "--owner-password-file", PasswordFile(), "--report", report} + options +
               QStringList{"a.pdf"});
    if (!said.isEmpty()) {
        // Refused before anything is touched: every file as it was, and nothing new.
        QCOMPARE(ran.status, 2);
        QVERIFY2(ran.err.contains(said), qPrintable(ran.err));
        QCOMPARE(TreeOf(m_dir->path()), before);
        for (const QString& file : before)
            QCOMPARE(ReadAll(Path(file)), bytes.value(file));
        return;
    }
    QCOMPARE(ran.status, 0);
    // The report names this run's file and not the earlier run's, so nothing was carried over from
    // before.
    const QString csv = QString::fromUtf8(ReadAll(Path(report)));
    QVERIFY(csv.contains("a.pdf") && !csv.contains("b.pdf"));
    // No working file of the job may be left behind under a name that contains ".sealwright".
    QVERIFY(!TreeOf(m_dir->path()).join('\n').contains(".sealwright"));
}

void TestCli::bothPasswordsFromStandardInput()
{
    WriteSamplePdf(Path("a.pdf"));
    // Both options read the same standard input, so the order of the lines matters: the owner
    // password first, the user password second. The first line ends Windows-fashion, and its
    // carriage return must not become part of the password. With the report on "-" too, the CSV
    // takes the place of the usual line for each file.
    const Ran ran = RunCli({"protect", "--owner-password-file", "-", "--user-password-file", "-",
                            "--encryption", "aes256", "--report", "-", Path("a.pdf")},
                           "所有者 owner\r\nuser\n");
    QCOMPARE(ran.status, 0);
    // The CSV alone on standard output.
    QVERIFY2(ran.out.startsWith("\xEF\xBB\xBF\"File name\""), qPrintable(ran.out));
    const QpdfReport owner = InspectWithQpdfUtf8(Path("a（已加密）.pdf"), "所有者 owner");
    QVERIFY(owner.ownerPasswordMatched);
    QVERIFY(InspectWithQpdfUtf8(Path("a（已加密）.pdf"), "user").userPasswordMatched);
    QCOMPARE(owner.bits, 256);
    // Input that ends before the user password's line gives none, rather than an empty one.
    WriteSamplePdf(Path("b.pdf"));
    // A single line for two passwords. Taking the missing one as empty would produce a copy that
    // anyone can open, so the run must end with status 2 and no copy.
    const Ran short_ = RunCli(
        {"protect", "--owner-password-file", "-", "--user-password-file", "-", Path("b.pdf")}, "owner\n");
    QCOMPARE(short_.status, 2);
    QVERIFY2(short_.err.contains("the input ended before its line"), qPrintable(short_.err));
    QVERIFY(!QFileInfo::exists(Path("b（已加密）.pdf")));
}

// What a password file holds is the password, or the job is refused saying why; never a password
// other than the one in the file, and never no user password without a word.
void TestCli::passwordFiles_data()
{
    QTest::addColumn<QByteArray>("owner"); // "{pipe}": a named pipe no program writes to
    QTest::addColumn<QByteArray>("user");  // empty: no --user-password-file
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");    // on standard error
    QTest::addColumn<QString>("notSaid"); // nor this
    const QString noUser = "no user password was given";
    // Accepted, and the mark is not part of the password: the copy is later opened with plain
    // "owner-pw".
    QTest::newRow("UTF-8 with a byte-order mark")
        << QByteArray("\xEF\xBB\xBFowner-pw\n") << QByteArray("reader-pw\n") << QStringList() << 0 << ""
        << noUser;
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QTest::newRow("UTF-16 with its mark") << QByteArray(utf16.encode(QString("owner-pw\r\nsecond\r\n")))
                                          << QByteArray("reader-pw\n") << QStringList() << 0 << "" << noUser;
    QStringEncoder bare16(QStringEncoder::Utf16LE);
    // Without its mark the text is bytes with a NUL after each letter, and a plain first-line read
    // would take those NULs into the password. The reason has to name UTF-16 so that the user
    // knows how to save the file instead.
    QTest::newRow("UTF-16 without a mark")
        << QByteArray(bare16.encode(QString("owner-pw\n"))) << QByteArray() << QStringList() << 2 << "UTF-16"
        << "";
    QTest::newRow("Latin-1, not UTF-8")
        << QByteArray("\xE9t\xE9\n") << QByteArray() << QStringList() << 2 << "is not UTF-8 text"
        << "";
    // An empty file does not count as a wish for no user password; the refusal names the switch
    // that says so openly.
    QTest::newRow("an empty user password file")
        << QByteArray("owner-pw\n") << QByteArray("\n") << QStringList() << 2 << "--no-user-password"
        << "";
    QTest::newRow("no user password: said")
        << QByteArray("owner-pw\n") << QByteArray() << QStringList() << 0 << noUser << "";
    QTest::newRow("no user password, as asked: nothing said")
        << QByteArray("owner-pw\n") << QByteArray() << QStringList{"--no-user-password"} << 0 << "" << noUser;
    // The blank is kept, as it may be meant, and is only remarked on. The last column makes sure
    // that the remark does not print the password itself.
    QTest::newRow("a blank at a password's end") << QByteArray("owner-pw\n") << QByteArray("reader-pw \n")
                                                 << QStringList() << 0 << "starts or ends with a blank"
                                                 << "reader-pw";
    QTest::newRow("a line longer than any password")
        << QByteArray(5000, 'a') + "\n"
        << QByteArray() << QStringList() << 2 << "longer than 4096 bytes"
        << "";
    // One character beyond the 32 that AES-128 uses. Cut short without a word, passwords differing
    // only from the 33rd character on would open the same copy.
    QTest::newRow("33 characters, of which AES-128 keeps 32")
        << QByteArray(33, 'a') + "\n"
        << QByteArray() << QStringList() << 2 << "Owner password: With AES-128, only the first 32"
        << "";
    // Opening a pipe for reading normally waits until some program opens it for writing, which
    // would hang a script for good. The program has to give up by itself and say why.
    QTest::newRow("a named pipe no program writes to")
        << QByteArray("{pipe}") << QByteArray() << QStringList() << 2 << "no program wrote a password"
        << "";
    // Taken, and the reader told what else opens it: the ordinary digits (checked below).
    QTest::newRow("AES-256 full-width digits, said")
        << QByteArray("owner-pw\n") << QString("１２３４５６\n").toUtf8()
        << QStringList{"--encryption", "aes256"} << 0
        << "Full-width characters in a password count as ordinary ones"
        << "";
}

void TestCli::passwordFiles()
{
    QFETCH(QByteArray, owner);
    QFETCH(QByteArray, user);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, said);
    QFETCH(QString, notSaid);
    WriteSamplePdf(Path("a.pdf"));
    const QString ownerFile = m_secrets->filePath("owner");
    QFile::remove(ownerFile);
    // Nothing in the test opens the pipe's other end, so the program under test is left waiting
    // until its own limit.
    if (owner == "{pipe}")
        QVERIFY(::mkfifo(QFile::encodeName(ownerFile).constData(), 0600) == 0);
    else
        WriteFile(ownerFile, owner);
    QStringList arguments{"protect", "--owner-password-file", ownerFile};
    if (!user.isEmpty()) {
        WriteFile(m_secrets->filePath("user"), user);
        arguments << "--user-password-file" << m_secrets->filePath("user");
    }
    const Ran ran = RunCli(arguments + options + QStringList{Path("a.pdf")});
    QCOMPARE(ran.status, status);
    // An empty expectation checks nothing, so a row fills in only the column that matters to it:
    // what must be said, or what must not be.
    QVERIFY2(said.isEmpty() || ran.err.contains(said), qPrintable(ran.err));
    QVERIFY2(notSaid.isEmpty() || !ran.err.contains(notSaid), qPrintable(ran.err));
    const QString copy = Path("a（已加密）.pdf");
    // A copy exists exactly when the run succeeded, so a refused password file leaves no half-done
    // result.
    QCOMPARE(QFileInfo::exists(copy), status == 0);
    if (status == 0) {
        // Each row that succeeds has "owner-pw" as the first line of its owner file, whatever the
        // encoding, so one fixed text can check them all.
        QVERIFY(InspectWithQpdf(copy, "owner-pw").ownerPasswordMatched);
        // Drops the single line feed at the end and nothing else, so "reader-pw " keeps its blank.
        // Without a user file the text is empty, which checks that the copy opens with no
        // password.
        const QString reader = user.isEmpty() ? QString() : QString::fromUtf8(user).chopped(1);
        // The full-width digits were typed, yet the ordinary "123456" has to open the copy, which
        // is what the program's message tells the reader.
        if (options.contains("aes256"))
            QVERIFY(InspectWithQpdfUtf8(copy, "123456").userPasswordMatched);
        else
            QVERIFY(InspectWithQpdf(copy, reader).userPasswordMatched);
    }
}

// Whatever a path names, it gets a line with its true reason, counts in the exit status, and is
// left exactly as it was. Run as an ordinary user, for whom a file's mode keeps it unread.
void TestCli::everyNamedItemGetsItsOwnLine()
{
    QDir dir(m_dir->path());
    WriteSamplePdf(Path("a.pdf"));
    WriteSamplePdf(Path("unreadable.pdf"));
    QVERIFY(QFile::setPermissions(Path("unreadable.pdf"), {}));
    QVERIFY(::mkfifo(QFile::encodeName(Path("pipe.pdf")).constData(), 0644) == 0);
    // Reading /dev/zero never comes to an end, so the program must see what kind of file the link
    // leads to before it reads any of it.
    QVERIFY(QFile::link("/dev/zero", Path("zero.pdf")));
    // A link to itself: following it gives an error and not a file, and the expected line says so
    // instead of calling the file missing.
    QVERIFY(QFile::link(Path("loop.pdf"), Path("loop.pdf")));
    WriteFile(Path("notes.txt"), "not a document\n");
    QVERIFY(dir.mkdir("folder"));
    QVERIFY(::mkfifo(QFile::encodeName(Path("folder/in-folder.pdf")).constData(), 0644) == 0);
    // Listed before owner.txt is written, which is why that name is added to the expected listing
    // at the end.
    const QStringList before = FilesIn(m_dir->path());
    const QString passwordFile = Path("owner.txt");
    WriteFile(passwordFile, Password + "\n");

    QStringList command{CliProgram()};
    QTemporaryDir programs;
    if (::geteuid() == 0) {
        // The superuser reads every file: the job runs as nobody, in a folder nobody may write,
        // with the program and its checker where nobody may run them (a build folder may be private).
        QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::Permissions(0x7777)));
        // The job has to read the password file and take over a.pdf, so these two are handed to
        // the user id it will run under. unreadable.pdf stays with the superuser and has no
        // permissions at all, so it remains closed to the job.
        for (const QString& name : {QString("a.pdf"), QString("owner.txt")})
            QVERIFY(::chown(QFile::encodeName(Path(name)).constData(), 65534, 65534) == 0);
        // Qt's permission value has one hexadecimal digit each for owner, current user, group and
        // others, so 0x7755 is the ordinary mode 0755 and 0x7777 above is 0777. A new temporary
        // folder is open to its owner alone, and the other user could not reach the programs in
        // it.
        QVERIFY(QFile::setPermissions(programs.path(), QFileDevice::Permissions(0x7755)));
        for (const QString& program : {CliProgram(), QFileInfo(CliProgram()).path() + "/sealwright-check"})
            QVERIFY(QFile::copy(program, programs.filePath(QFileInfo(program).fileName())));
        command = QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                              programs.filePath("sealwright-cli")};
    }
    QProcess cli;
    cli.setWorkingDirectory(m_dir->path());
    // The paths are given relative to the working directory, while the expected lines hold full
    // paths: the program reports where a file really is. "/dev/zero" appears twice, once through a
    // link and once directly, and each gets a line under the name it was given.
    cli.start(command.first(),
              command.mid(1) + QStringList{"protect", "--owner-password-file", passwordFile, "a.pdf",
                                           "unreadable.pdf", "pipe.pdf", "zero.pdf", "/dev/zero", "loop.pdf",
                                           "notes.txt", "gone.pdf", "folder"});
    QVERIFY(cli.waitForFinished(120000));
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    QCOMPARE(cli.exitCode(), int(Cli::NotAllProtected));
    const QString notRegular = "Not a regular file (a device, a pipe or a socket); left alone";
    // In the order of the arguments, with the folder's pipe last in the folder's place. The lines
    // are compared by their beginnings, so a.pdf's line may go on with any remark.
    const QStringList expected{
        "protected\t" + Path("a.pdf"),
        "skipped\t" + Path("unreadable.pdf") + "\tNo permission to read the file; it is unchanged",
        "skipped\t" + Path("pipe.pdf") + "\t" + notRegular,
        "skipped\t" + Path("zero.pdf") + "\t" + notRegular,
        "skipped\t/dev/zero\t" + notRegular,
        "skipped\t" + Path("loop.pdf") + "\tA link that loops back to itself; there is no file",
        "skipped\t" + Path("notes.txt") + "\tNot a PDF document; left alone",
        "skipped\t" + Path("gone.pdf") + "\tThe file does not exist",
        "skipped\t" + Path("folder/in-folder.pdf") + "\t" + notRegular};
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        QVERIFY2(lines.at(i).startsWith(expected.at(i)), qPrintable(lines.at(i) + "\n" + expected.at(i)));
    // Only the PDF became a copy and its backup; everything else is as it was.
    QStringList after = before;
    // The protected file gives up its own name: the original now lies under the backup name and
    // the copy has the suffix.
    after.removeAll("a.pdf");
    after << "a.pdf" + OutputNames::BackupSuffix << "a（已加密）.pdf"
          << "owner.txt";
    after.sort();
    QCOMPARE(FilesIn(m_dir->path()), after);
}

// Qt's folder listings leave out names that are not UTF-8, and a job leaves out the copies it
// made: neither may hide a PDF. Each gets a line and counts in the exit status, and stays as it was.
void TestCli::aFoldersEveryPdfGetsALine()
{
    // Paths here are put together as bytes, because a name that is not UTF-8 cannot pass through a
    // QString and come back unchanged.
    const QByteArray folder = QFile::encodeName(m_dir->path());
    WriteSamplePdf(Path("a.pdf"));
    // As a Windows archive unpacked here names them: GBK bytes. Two that read alike as Qt reads them.
    WriteSamplePdf(Path("gbk.tmp"));
    const QByteArray gbk = folder + "/\xb9\xa4\xd7\xca_E01.pdf";
    // Each such file is first written under a plain name through Qt and then given its real one by
    // the system call, which takes any bytes.
    QCOMPARE(::rename(QFile::encodeName(Path("gbk.tmp")).constData(), gbk.constData()), 0);
    // The two names differ in one byte, \xa4 against \xa5, but neither is valid UTF-8, so both
    // read as two replacement characters followed by ".pdf". A line with that name alone cannot
    // say which file is meant, so the reason has to.
    for (const QByteArray& alike : {QByteArray("/\xb9\xa4.pdf"), QByteArray("/\xb9\xa5.pdf")}) {
        WriteSamplePdf(Path("alike.tmp"));
        QCOMPARE(::rename(QFile::encodeName(Path("alike.tmp")).constData(), (folder + alike).constData()), 0);
    }
    // Named like a copy: one made by qpdf with a password (a copy, left out), one without.
    WriteSamplePdf(Path("plain.tmp"));
    EncryptWithQpdf(Path("plain.tmp"), Path("made（已加密）.pdf"), "", "owner", "256");
    // Renamed and not encrypted: the suffix makes it look like a finished copy, but it has no
    // password. It must be reported, whereas the encrypted one above is left out without a line.
    QVERIFY(QFile::rename(Path("plain.tmp"), Path("x（已加密）.pdf")));

    const Ran ran = RunCli({"protect", "--owner-password-file", PasswordFile(), m_dir->path()});
    QCOMPARE(ran.status, int(Cli::NotAllProtected));
    // Each undecodable byte becomes one replacement character: two for the short names, four for
    // the GBK name with its four such bytes.
    const QString bad = QString(2, QChar::ReplacementCharacter);
    const QString alike = "\tThe name has characters that are not UTF-8 and reads the same as another file";
    const QStringList expected{
        "protected\t" + Path("a.pdf"),
        "skipped\t" + Path("x（已加密）.pdf") +
            "\tNamed like a protected copy, but has no password: not taken; name it alone to protect it",
        "failed\t" + Path(bad + ".pdf") + alike,
        "failed\t" + Path(bad + ".pdf") + alike,
        "failed\t" + Path(QString(4, QChar::ReplacementCharacter) + "_E01.pdf") +
            "\tThe name has characters that are not UTF-8, so the file cannot be opened by its name; rename "
            "it "
            "first (read as GB18030: 工资_E01.pdf)",
    };
    QStringList lines = ran.out.split('\n', Qt::SkipEmptyParts);
    // Sorted by everything after the first tab, that is by path and then reason, since the status
    // word in front would group the lines by outcome. The replacement character sorts behind
    // letters and the dot, so the names that are not UTF-8 come last, and the shorter ones before
    // the longer.
    std::sort(lines.begin(), lines.end(),
              [](const QString& a, const QString& b) { return a.section('\t', 1) < b.section('\t', 1); });
    QCOMPARE(lines.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        QVERIFY2(lines.at(i).startsWith(expected.at(i)), qPrintable(lines.at(i) + "\n" + expected.at(i)));
    // Nothing but the one PDF was touched. Removed here: Qt's removal cannot reach such names either.
    for (const QByteArray& name : {gbk, folder + "/\xb9\xa4.pdf", folder + "/\xb9\xa5.pdf"})
        QVERIFY(::unlink(name.constData()) == 0);
    QVERIFY(QFileInfo::exists(Path("x（已加密）.pdf")));
    // Taking the copy-like file after all would have given it the suffix a second time.
    QVERIFY(!QFileInfo::exists(Path("x（已加密）（已加密）.pdf")));
}

// Blank lines are passed over, but the line said is the one an editor shows.
void TestCli::aCurrentPasswordIsNamedByItsLine()
{
    WriteSamplePdf(Path("plain.tmp"));
    EncryptWithQpdf(Path("plain.tmp"), Path("a.pdf"), "", "old", "256");
    QVERIFY(QFile::remove(Path("plain.tmp")));
    const QString current = m_secrets->filePath("current.txt");
    WriteFile(current, "\n\nwrong\n\nold\n");
    const Ran ran = RunCli({"unprotect", "--current-password-file", current, Path("a.pdf")});
    QCOMPARE(ran.status, int(Cli::AllProtected));
    QVERIFY2(ran.out.contains("the password on line 5 of the password file is its owner password"),
             qPrintable(ran.out));
}

// A line shows a tab and a line break in a name as signs; --null gives a script the name itself.
void TestCli::scriptsGetEveryPathBack()
{
    const QString odd = Path("a\tb\nc.pdf");
    WriteSamplePdf(odd);
    const Ran lines = RunCli({"protect", "--owner-password-file", PasswordFile(), "--no-user-password", odd});
    QCOMPARE(lines.status, int(Cli::AllProtected));
    // One line feed in all: the one inside the file's name must not split its line in two for a
    // script that reads line by line.
    QCOMPARE(lines.out.count('\n'), 1);
    QVERIFY2(lines.out.startsWith("protected\t" + Path("a⇥b⏎c.pdf") + "\t"), qPrintable(lines.out));

    const QString second = Path("d\te.pdf");
    WriteSamplePdf(second);
    QProcess cli;
    cli.start(CliProgram(), {"protect", "--null", "--owner-password-file", PasswordFile(),
                             "--no-user-password", second, Path("gone\n.pdf")});
    QVERIFY(cli.waitForFinished(120000));
    QCOMPARE(cli.exitCode(), int(Cli::NotAllProtected));
    // NUL is the one byte a Unix path cannot contain, so splitting on it works for any name. Each
    // file gives status, path and reason, which puts the second file's fields at 3, 4 and 5.
    const QList<QByteArray> fields = cli.readAllStandardOutput().split('\0');
    QCOMPARE(fields.size(), 7); // three a file, and what follows the last NUL
    QCOMPARE(fields.at(0), QByteArray("protected"));
    // Compared as raw bytes, because a script has to be able to open the file by exactly what it
    // was given.
    QCOMPARE(fields.at(1), QFile::encodeName(second));
    QCOMPARE(fields.at(3), QByteArray("skipped"));
    QCOMPARE(fields.at(4), QFile::encodeName(Path("gone\n.pdf")));
    QVERIFY(!fields.at(5).isEmpty());
    QCOMPARE(fields.at(6), QByteArray());
}

void TestCli::stopsAfterTheFileInHand_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl+C") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

void TestCli::stopsAfterTheFileInHand()
{
    QFETCH(int, signal);
    const int count = EightFiles;
    QProcess cli;
    StartOnEightFiles(cli);
    // Once the first copy is in place, the job is under way.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Path("f0（已加密）.pdf")), 60000);
    ::kill(pid_t(cli.processId()), signal);
    // The program may still finish the file it was working on, so it gets time to end by itself.
    QVERIFY(cli.waitForFinished(60000));
    // A normal exit shows that the signal was handled. Had it ended the process directly, QProcess
    // would report a crash and the remaining files would have no lines.
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), int(Cli::NotAllProtected));
    const QStringList lines = QString::fromUtf8(cli.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The files that were not reached get lines too, so the count is the full eight and line i
    // belongs to file i.
    QCOMPARE(lines.size(), count);
    QVERIFY(lines.first().startsWith("protected\t"));
    QVERIFY2(lines.last().startsWith("skipped\t") &&
                 lines.last().endsWith("Not processed: the job was stopped"),
             qPrintable(lines.last()));
    // The files not reached keep their names; the file in hand was finished.
    for (int i = 0; i < count; ++i) {
        const QString name = QString("f%1.pdf").arg(i);
        // How many files were done before the signal arrived varies from run to run, so each file
        // is checked against what its own line claims. A protected one has a copy and no longer
        // its old name; any other has its old name and no copy.
        const bool protectedFile = lines.at(i).startsWith("protected\t");
        QCOMPARE(QFileInfo::exists(Path(name)), !protectedFile);
        QCOMPARE(QFileInfo::exists(Path(QString("f%1（已加密）.pdf").arg(i))), protectedFile);
    }
    QVERIFY(QString::fromUtf8(cli.readAllStandardError()).contains("stopping once the file in hand is done"));
}

// Each file's line is out as soon as its outcome is known: a job killed outright has said what it
// did up to then.
void TestCli::aKilledJobHasSaidWhatItDid()
{
    QProcess cli;
    StartOnEightFiles(cli);
    // Waits for the second copy and not the first: by then the first file's outcome is settled and
    // its line must already be out.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Path("f1（已加密）.pdf")), 60000);
    ::kill(pid_t(cli.processId()), SIGKILL);
    // SIGKILL cannot be caught, so output still waiting in the program's own buffer would be lost.
    // What can be read here was written out before the kill.
    QVERIFY(cli.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(cli.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QVERIFY2(!lines.isEmpty(), "nothing was said before the kill");
    for (int i = 0; i < lines.size(); ++i) {
        // Only finished files may be listed, in order and each with its copy in place. A copy
        // without a line is possible for the file in hand at the kill, and is not checked.
        QVERIFY2(lines.at(i).startsWith("protected\t" + Path(QString("f%1.pdf").arg(i))),
                 qPrintable(lines.at(i)));
        QVERIFY(QFileInfo::exists(Path(QString("f%1（已加密）.pdf").arg(i))));
    }
}

void TestCli::anotherJobHoldsTheLock()
{
    WriteSamplePdf(Path("a.pdf"));
    // Held by this process until the test ends, so the program meets a lock whose owner is alive.
    const JobLock other;
    QVERIFY(other.held());
    const Ran ran = RunCli({"protect", "--owner-password-file", PasswordFile(), Path("a.pdf")});
    QCOMPARE(ran.status, int(Cli::AnotherJob));
    QCOMPARE(FilesIn(m_dir->path()), QStringList{"a.pdf"});
}

void TestCli::asksAtTheTerminalWithoutEcho()
{
    WriteSamplePdf(Path("a.pdf"));
    // Both strings are made before the fork, so that the child has nothing left to do but replace
    // itself with the program.
    const QByteArray program = QFile::encodeName(CliProgram());
    const QByteArray file = QFile::encodeName(Path("a.pdf"));
    int terminal = -1;
    // Gives the child a terminal of its own as its standard input, output and errors. The program
    // asks for a password only at a terminal, so the pipes of a QProcess would not bring up the
    // prompts.
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    QVERIFY(child >= 0);
    if (child == 0) {
        ::execl(program.constData(), program.constData(), "protect", file.constData(), nullptr);
        ::_exit(127);
    }
    // What the terminal shows, read until `wanted` appears.
    QByteArray screen;
    // Gives up after 600 rounds of at most 100 ms, so after a minute at the longest. It searches
    // everything shown so far and not just what is new, so an awaited text must not occur in an
    // earlier prompt; "Owner password: " and "Owner password again: " are distinct in that
    // respect.
    const auto waitFor = [&](const QByteArray& wanted) {
        for (int i = 0; i < 600 && !screen.contains(wanted); ++i) {
            pollfd fd{terminal, POLLIN, 0};
            if (::poll(&fd, 1, 100) > 0) {
                char buffer[512];
                const ssize_t got = ::read(terminal, buffer, sizeof buffer);
                // No more data can come once the program has closed its side of the terminal, so
                // waiting on would be useless.
                if (got <= 0)
                    break;
                screen.append(buffer, got);
            }
        }
        return screen.contains(wanted);
    };
    const auto type = [&](const QByteArray& line) {
        (void)!::write(terminal, line.constData(), size_t(line.size()));
    };
    // A missing prompt is only remembered. The answers are typed all the same, so that the program
    // can run to its end and be collected before any check fails.
    bool asked = waitFor("Owner password: ");
    type(Password + "\n");
    asked = asked && waitFor("Owner password again: ");
    type(Password + "\n");
    asked = asked && waitFor("User password (may be empty): ");
    type("\n");
    asked = asked && waitFor("User password again: ");
    type("\n");
    const bool done = waitFor("protected\t");
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(terminal);
    // Checked only now that the child has been collected and the terminal closed, because a failed
    // check returns at once and would leave both behind. The screen's contents are the failure
    // message, showing how far the dialogue got.
    QVERIFY2(asked && done, screen.constData());
    QVERIFY2(!screen.contains(Password), "the password was echoed");
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY(InspectWithQpdf(Path("a（已加密）.pdf"), Password).ownerPasswordMatched);
}

// The first row of a table is never lost unseen: a file's row is read as one, names are said to be
// names, and a workbook's column missing from its first sheet names that sheet.
void TestCli::aTablesFirstRow_data()
{
    QTest::addColumn<QString>("table"); // a CSV, or a fixture's name
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("firstProtected"); // 工资_张三.pdf, with "abc-123"
    // The first cell matches a listed file's name, so the row is taken as data even though the
    // options do not say so. The notice on standard error tells the user that this was done.
    QTest::newRow("no names, the first row a listed file's")
        << "张三,abc-123\n李四,xyz-789\n"
        << QStringList{"--key-column", "1", "--user-password-column", "2"} << 0
        << "first row of the table names a listed file" << true;
    QTest::newRow("names, said to be names")
        << "姓名,口令\n张三,abc-123\n李四,xyz-789\n"
        << QStringList{"--key-column", "姓名", "--user-password-column", "口令"} << 0
        << "first row of the table is the column names: 姓名, 口令" << true;
    // With --no-header a column has no name, so asking for one by name fails even though the first
    // row holds that very text.
    QTest::newRow("--no-header: columns by number only")
        << "姓名,口令\n张三,abc-123\n"
        << QStringList{"--no-header", "--key-column", "姓名", "--user-password-column", "2"} << 2
        << "no column 姓名" << false;
    // A column named by its name settles it, whatever else the first row looks like.
    QTest::newRow("names, and a trailing empty column")
        << "姓名,口令,\n张三,abc-123,\n李四,xyz-789,x\n"
        << QStringList{"--key-column", "姓名", "--user-password-column", "口令"} << 0
        << "first row of the table is the column names: 姓名, 口令" << true;
    QTest::newRow("names, and a column titled 2026")
        << "姓名,口令,2026\n张三,abc-123,1\n李四,xyz-789,2\n"
        << QStringList{"--key-column", "姓名", "--user-password-column", "口令"} << 0
        << "first row of the table is the column names: 姓名, 口令, 2026" << true;
    QTest::newRow("names, and a title repeated below")
        << "姓名,口令,部门\n张三,abc-123,部门\n李四,xyz-789,财务\n"
        << QStringList{"--key-column", "姓名", "--user-password-column", "口令"} << 0
        << "first row of the table is the column names: 姓名, 口令, 部门" << true;
    // The trailing comma gives the table a third column whose title is empty. Neither sign holds
    // here, as the title asked for is absent as well, so the refusal explains both.
    QTest::newRow("a column the first row lacks: why it is not names")
        << "姓名,口令,\n张三,abc-123,\n李四,xyz-789,\n"
        << QStringList{"--key-column", "工号", "--user-password-column", "口令"} << 2
        << "the first row was not taken for names because column 3 is empty, and it has no “工号” either"
        << false;
    // The columns exist, but on a later sheet. Naming the sheet that was read tells the user where
    // the search took place.
    QTest::newRow("data on the second sheet")
        << "two-sheets.xlsx" << QStringList{"--key-column", "工号", "--user-password-column", "密码"} << 2
        << "first worksheet, “说明”" << false;
}

void TestCli::aTablesFirstRow()
{
    QFETCH(QString, table);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, said);
    QFETCH(bool, firstProtected);
    WriteSamplePdf(Path("工资_张三.pdf"));
    WriteSamplePdf(Path("工资_李四.pdf"));
    QString tablePath = m_secrets->filePath("table.csv");
    if (table.endsWith(".xlsx"))
        tablePath = QFINDTESTDATA("fixtures/tables/" + table);
    else
        WriteFile(tablePath, table.toUtf8());
    const Ran ran =
        RunCli(QStringList{"protect", "--owner-password-file", PasswordFile(), "--passwords", tablePath} +
               options + QStringList{Path("工资_张三.pdf"), Path("工资_李四.pdf")});
    QCOMPARE(ran.status, status);
    QVERIFY2(ran.err.contains(said), qPrintable(ran.err));
    const QString copy = Path("工资_张三（已加密）.pdf");
    QCOMPARE(QFileInfo::exists(copy), firstProtected);
    // Opening the copy with "abc-123" proves that the file got its own row, and not the next one
    // as it would if rows were counted from the wrong place.
    if (firstProtected)
        QVERIFY(InspectWithQpdf(copy, "abc-123").userPasswordMatched);
}

void TestCli::theDialogKeepsAFilesFirstRow()
{
    const QString tablePath = m_secrets->filePath("table.csv");
    WriteFile(tablePath, "张三,abc-123\n李四,xyz-789\n");
    // Neither PDF exists on disk in this test: the dialog pairs files with rows by their names
    // alone.
    PasswordTableDialog dialog({Path("工资_张三.pdf"), Path("工资_李四.pdf")}, Settings("owner-pw", ""), {});
    QVERIFY(dialog.LoadTable(tablePath));
    auto* firstRowIsData = dialog.findChild<QCheckBox*>("cbFirstRowIsData");
    QVERIFY(firstRowIsData->isEnabled() && firstRowIsData->isChecked());
    auto* counts = dialog.findChild<QLabel*>("lbCounts");
    QCOMPARE(counts->text(), QString("可以加密 2 / 2 个文件；2 个密码弱"));
    firstRowIsData->setChecked(false);
    // Unticking the box turns the first row into column names. The file it belonged to loses its
    // password, so 2 of 2 becomes 1 of 2, and the key column now carries that row's first cell as
    // its title.
    QCOMPARE(counts->text(), QString("可以加密 1 / 2 个文件；1 个密码弱"));
    QCOMPARE(dialog.findChild<QComboBox*>("cmbKeyColumn")->currentText(), QString("张三"));
}

// The preview says which rows a file was refused for, lists the rows no file took, shows the owner
// passwords when a column gives them, and never shows a blank where a copy opens without a password.
void TestCli::thePreviewHidesNothing()
{
    const QString tablePath = m_secrets->filePath("table.csv");
    WriteFile(tablePath, "工号,用户,管理员\n1001,u1,o1\n1002,u2,o2\n张三,u3,o3\n1004,,o4\n1099,u9,o9\n");
    PasswordTableDialog dialog({Path("1001.pdf"), Path("1002_张三.pdf"), Path("1004.pdf"), Path("other.pdf")},
                               Settings("typed-owner", ""), {});
    QVERIFY(dialog.LoadTable(tablePath));
    auto* preview = dialog.findChild<QTableWidget*>("tblPreview");
    // Columns 1 to 4 hold the key, the user password, the owner password and the remark. Files
    // come first in the order listed, followed by the table's unused rows.
    const auto cell = [preview](int row, int column) { return preview->item(row, column)->text(); };
    dialog.findChild<QComboBox*>("cmbUserColumn")->setCurrentText("用户");
    QVERIFY(preview->isColumnHidden(3));
    dialog.findChild<QComboBox*>("cmbOwnerColumn")->setCurrentText("管理员");
    QVERIFY(!preview->isColumnHidden(3));
    dialog.findChild<QCheckBox*>("cbShowPasswords")->setChecked(true);
    // Files without a row now use the passwords typed in the main window. That applies to
    // other.pdf only: 1004 has a row, and a row with an empty password remains an error.
    dialog.findChild<QCheckBox*>("cbOthersUseTyped")->setChecked(true);
    QCOMPARE(cell(0, 2), QString("u1"));
    QCOMPARE(cell(0, 3), QString("o1"));
    QCOMPARE(cell(1, 4), QString("表格中有两行对应此文件（第 3、4 行）"));
    QCOMPARE(cell(2, 4), QString("第 5 行：没有用户密码"));    // a table's row must give one
    QCOMPARE(cell(3, 2), QString("（无：不用密码就能打开）")); // the typed passwords: no user password
    QCOMPARE(cell(3, 3), QString("typed-owner"));
    QCOMPARE(cell(3, 4), QString("使用主窗口中输入的密码"));
    // The row no listed file took: a typo in a key would show here.
    QCOMPARE(preview->rowCount(), 5);
    QCOMPARE(cell(4, 1), QString("1099"));
    QCOMPARE(cell(4, 4), QString("第 6 行：没有列出的文件对应这一行"));
    // The two files that can be done are 1001 and other.pdf. The second has no user password, so
    // it is counted as opening freely, and "u1" is the one weak password.
    QCOMPARE(dialog.findChild<QLabel*>("lbCounts")->text(),
             QString("可以加密 2 / 4 个文件；其中 1 个不用密码就能打开；1 个密码弱"));
}

void TestCli::eachFileItsOwnPasswordFromATable_data()
{
    QTest::addColumn<bool>("window"); // else the command line
    QTest::addColumn<QString>("format");
    QTest::newRow("the window, a GB18030 CSV, AES-256") << true << "csv";
    QTest::newRow("the command line, an XLSX workbook, AES-128") << false << "xlsx";
}

void TestCli::eachFileItsOwnPasswordFromATable()
{
    QFETCH(bool, window);
    QFETCH(QString, format);
    const QString owner = "shared-owner-pw";
    // 7919 shares no factor with 100000, so neighbouring ids get different and dissimilar numbers:
    // 1001 gives 7926919, of which 26919 remains, hence "pw-26919-x". Being computable from the
    // id, the password can be checked later without keeping a list.
    const auto userOf = [](int id) { return QString("pw-%1-x").arg(id * 7919 % 100000); };
    const QString folder = Path("payslips");
    QVERIFY(QDir().mkpath(folder));
    const auto fileOf = [&](int id) { return QString("%1/工资条_%2_员工.pdf").arg(folder).arg(id); };
    for (int id = 1001; id <= 1060; ++id)
        WriteSamplePdf(fileOf(id), QString("slip %1").arg(id));
    // 58 rows: 1059 and 1060 have none.
    QStringList table{"工号,姓名,密码"};
    QString sheet =
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>工号</t></is></c>)"
        R"(<c r="B1" t="inlineStr"><is><t>姓名</t></is></c><c r="C1" t="inlineStr"><is><t>密码</t></is></c></row>)";
    for (int id = 1001; id <= 1058; ++id) {
        table << QString("%1,员工%1,%2").arg(id).arg(userOf(id));
        // The names are sheet row 1, so id 1001 goes to row 2 and 1058 to row 59. The id is stored
        // as a number and not as text, so the reader has to turn it back into "1001" before it can
        // match a file name.
        sheet +=
            QString(R"(<row r="%1"><c r="A%1"><v>%2</v></c><c r="B%1" t="inlineStr"><is><t>员工</t></is></c>)"
                    R"(<c r="C%1" t="inlineStr"><is><t>%3</t></is></c></row>)")
                .arg(id - 999)
                .arg(id)
                .arg(userOf(id));
    }
    const QString tablePath = m_secrets->filePath("工资." + format);
    if (format == "csv")
        WriteFile(tablePath, QStringEncoder("GB18030").encode(table.join("\r\n") + "\r\n"));
    else
        WriteXlsx(tablePath, sheet);

    // Everything the job says, on every channel, to look for passwords in.
    static QStringList logged;
    logged.clear();
    // Debug and info messages are switched on, because a password written only at those levels
    // would otherwise go unnoticed.
    QLoggingCategory::setFilterRules("sealwright.*=true");
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { logged << message; });
    // Runs however the test is left, so the following tests get back the earlier handler and a
    // quiet log.
    const auto restoreLog = qScopeGuard([&] {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules("sealwright.*.info=false\nsealwright.*.debug=false");
    });
    const QString csvPath = m_secrets->filePath("results.csv");
    QString said;
    if (window) {
        TForm1 main;
        TForm2 progress(&main);
        ReadyWindow(main, progress, folder, owner);
        QTimer chooser;
        // One timer serves both modal windows, the table dialog first and the results window after
        // the job. Each click that opens one returns only when it closes, so the timer has to work
        // them from inside.
        connect(&chooser, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<PasswordTableDialog*>(QApplication::activeModalWidget())) {
                QVERIFY(dialog->LoadTable(tablePath));
                dialog->findChild<QComboBox*>("cmbUserColumn")->setCurrentText("密码");
                // The count of weak passwords follows from the formula in userOf; changing the
                // formula changes it.
                QCOMPARE(dialog->findChild<QLabel*>("lbCounts")->text(),
                         QString("可以加密 58 / 60 个文件；18 个密码弱"));
                // Passwords hidden in the preview until asked for.
                auto* preview = dialog->findChild<QTableWidget*>("tblPreview");
                // As many bullets as the password has characters, and none of its text.
                QCOMPARE(preview->item(0, 2)->text(), QString(userOf(1001).size(), QChar(0x2022)));
                dialog->findChild<QCheckBox*>("cbShowPasswords")->setChecked(true);
                QCOMPARE(preview->item(0, 2)->text(), userOf(1001));
                dialog->accept();
            } else if (auto* results = qobject_cast<ResultsWindow*>(QApplication::activeModalWidget())) {
                Dialogs::SetNextSaveAnswer(csvPath);
                results->findChild<QPushButton*>("saveCsv")->click();
                results->accept();
            }
        });
        chooser.start(10);
        main.findChild<QPushButton*>("btnPasswordTable")->click();
        QCOMPARE(main.findChild<QLabel*>("Label4")->text(), QString("用户密码来自 工资.csv：58 / 60 个文件"));
        QStringList messages;
        Dialogs::SetMessageHook(
            [&](const QString& text, const QString& details) { messages << text + details; });
        Dialogs::SetNextMessageShowsResults();
        main.findChild<QPushButton*>("Button2")->click();
        chooser.stop();
        QCOMPARE(messages.size(), 1);
        said = messages.first();
        QVERIFY(said.contains("成功加密 58 个文件，失败 0 个，跳过 2 个。"));
    } else {
        QProcess cli;
        cli.start(CliProgram(), {"protect", "--owner-password-file", PasswordFile(owner.toUtf8() + "\n"),
                                 "--passwords", tablePath, "--key-column", "工号", "--user-password-column",
                                 "3", "--report", csvPath, folder});
        QVERIFY(cli.waitForStarted());
        bool shown = false;
        bool sawEngine = false;
        while (!cli.waitForFinished(5)) {
            // The first, a middle and the last row are looked for, which covers the job from its
            // beginning to its end without reading every process for each of the 58 passwords.
            for (const int id : {1001, 1030, 1058})
                shown = AnyProcessShows(userOf(id).toUtf8(), sawEngine) || shown;
        }
        QVERIFY2(!shown, "a password from the table is in a process's command line or environment");
        QCOMPARE(cli.exitCode(), int(Cli::NotAllProtected));
        said = QString::fromUtf8(cli.readAllStandardOutput() + cli.readAllStandardError());
        QCOMPARE(said.count("protected\t"), 58);
        // A file without a row is skipped with a reason, not protected with the owner password
        // alone.
        QVERIFY(said.contains("skipped\t" + fileOf(1059) + "\tThe password table has no row for this file"));
    }

    for (int id = 1001; id <= 1060; ++id) {
        const QString copy = QString(fileOf(id)).replace(".pdf", "（已加密）.pdf");
        if (id > 1058) {
            QVERIFY(QFileInfo::exists(fileOf(id))); // its own name, untouched
            QVERIFY(!QFileInfo::exists(copy));
            continue;
        }
        const QpdfReport report = InspectWithQpdfUtf8(copy, userOf(id));
        QVERIFY2(report.userPasswordMatched, qPrintable(copy));
        QVERIFY(InspectWithQpdfUtf8(copy, owner).ownerPasswordMatched);
        // A neighbour's password must not open the copy: the one before, or for the first id the
        // one after. This would catch rows shifted by one as well as a single password used for
        // all.
        QVERIFY(!InspectWithQpdfUtf8(copy, userOf(id == 1001 ? 1002 : id - 1)).readable);
        QVERIFY(PdfinfoOpens(copy, userOf(id), false));
        QCOMPARE(report.bits, window ? 256 : 128);
    }
    // No password from the table anywhere the job writes or says something.
    const QByteArray csv = ReadAll(csvPath);
    QVERIFY(csv.contains("表格中没有此文件的密码") || csv.contains("The password table has no row"));
    QFile settingsFile(QSettings("Sealwright", "Sealwright").fileName()); // none after a command-line job
    // A settings file that does not exist counts as empty, and the searches below then find
    // nothing in it.
    const QByteArray settings =
        settingsFile.open(QIODevice::ReadOnly) ? settingsFile.readAll() : QByteArray();
    // Five places are covered: the report, the settings, the job's messages or output, and the
    // log, each for every password in the table.
    for (int id = 1001; id <= 1058; ++id) {
        const QString password = userOf(id);
        QVERIFY(!csv.contains(password.toUtf8()));
        QVERIFY(!settings.contains(password.toUtf8()));
        QVERIFY(!said.contains(password));
        for (const QString& line : logged)
            QVERIFY2(!line.contains(password), qPrintable(line));
    }
}

void TestCli::anOutputFolderMirrorsTheTree_data()
{
    QTest::addColumn<QString>("output"); // relative to the test's folder
    // Copies go to a folder outside the tree, so the scan of src never meets them.
    QTest::newRow("beside the tree") << "outbox";
    // Its copies, from this run or an earlier one, are never taken as files of the tree.
    QTest::newRow("inside the tree") << "src/outbox";
}

void TestCli::anOutputFolderMirrorsTheTree()
{
    QFETCH(QString, output);
    // Three levels, a sub-folder shut to others, and two files of one name in different folders.
    const QStringList tree{"src/top.pdf", "src/a/one.pdf", "src/a/b/two.pdf", "src/a/b/c/three.pdf",
                           "src/d/top.pdf"};
    QVERIFY(QDir(m_dir->path()).mkpath("src/a/b/c") && QDir(m_dir->path()).mkpath("src/d"));
    // Mode 0750. The folder made for its copies must get the same permissions, or files that
    // others could not reach would have copies that they can.
    QVERIFY(QFile::setPermissions(Path("src/a"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                     QFile::ReadGroup | QFile::ExeGroup));
    QMap<QString, QByteArray> originals;
    QMap<QString, QDateTime> modified;
    for (const QString& name : tree) {
        // The page's text is the file's own relative name, so a decrypted copy shows which
        // original it came from. This matters for the two files called top.pdf.
        WriteSamplePdf(Path(name), name);
        originals[name] = ReadAll(Path(name));
        modified[name] = QFileInfo(Path(name)).lastModified();
    }
    // A file of someone else's at a copy's name at the top, and a file listed on its own that lands there.
    QVERIFY(QDir(m_dir->path()).mkpath(output));
    // Takes the name that the copy of elsewhere.pdf would get. The job has to report a failure for
    // that one file and leave this one alone.
    WriteFile(Path(output + "/elsewhere.pdf"), "someone else's file");
    WriteSamplePdf(Path("elsewhere.pdf"), "listed alone");
    const QStringList protect{"protect",
                              "--owner-password-file",
                              PasswordFile(),
                              "--user-password-file",
                              UserPasswordFile(),
                              "--output-folder",
                              Path(output),
                              Path("src"),
                              Path("elsewhere.pdf"),
                              Path("src/d/top.pdf")};

    const Ran first = RunCli(protect);
    QCOMPARE(first.status, 1);
    QStringList copies;
    // mid(4) cuts "src/" off, so "src/a/one.pdf" is expected at "outbox/a/one.pdf": the folder
    // given is not repeated in the output, and copies keep the plain name.
    for (const QString& name : tree)
        copies << output + "/" + name.mid(4);
    for (const QString& copy : copies) {
        QVERIFY2(InspectWithQpdf(Path(copy), QString::fromLatin1(Password)).ownerPasswordMatched,
                 qPrintable(copy));
        QVERIFY(PdfinfoOpens(Path(copy), "reader", false));
    }
    QVERIFY(
        DecryptedWithQpdf(Path(output + "/a/b/c/three.pdf"), "reader").contains("(src/a/b/c/three.pdf) Tj"));
    QCOMPARE(QFileInfo(Path(output + "/a")).permissions(), QFileInfo(Path("src/a")).permissions());
    QCOMPARE(ReadAll(Path(output + "/elsewhere.pdf")), QByteArray("someone else's file"));
    QVERIFY2(
        first.out.contains("failed\t" + Path("elsewhere.pdf") + "\tA protected copy of that name exists"),
        qPrintable(first.out));
    // Listed twice (in its folder and alone): done once.
    QVERIFY2(first.out.contains("skipped\t" + Path("src/d/top.pdf") + "\t"), qPrintable(first.out));

    // Every original where it was, byte for byte, and no name beside it.
    const auto unchanged = [&] {
        // Contents, dates and names are compared, so even a file rewritten with the same bytes
        // would be noticed by its date.
        for (const QString& name : tree) {
            QCOMPARE(ReadAll(Path(name)), originals[name]);
            QCOMPARE(QFileInfo(Path(name)).lastModified(), modified[name]);
        }
        // Hidden files are included, as a working file left behind might be one.
        QDirIterator it(Path("src"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // In the second row the output folder lies inside src, so what is in it is exempt. Any
            // other file must be one of the tree; cutting the test folder's path and the slash
            // after it gives the relative form that the list uses.
            QVERIFY2(file.startsWith(Path(output)) || tree.contains(file.mid(m_dir->path().size() + 1)),
                     qPrintable(file));
        }
    };
    unchanged();
    QByteArrayList copyBytes;
    for (const QString& copy : copies)
        copyBytes << ReadAll(Path(copy));

    // Again: every copy's name is taken, and nothing changes anywhere.
    const Ran second = RunCli(protect);
    QCOMPARE(second.status, 1);
    // Five copies from the tree and elsewhere.pdf make six. The repeated src/d/top.pdf is skipped
    // as a duplicate and does not count here.
    QCOMPARE(second.out.count("A protected copy of that name exists"), tree.size() + 1);
    unchanged();
    // A second encryption would normally give different bytes, since AES in a PDF starts from
    // random values, so equal bytes show that the copies were not written again.
    for (int i = 0; i < copies.size(); ++i)
        QCOMPARE(ReadAll(Path(copies[i])), copyBytes[i]);

    // Two files of one name, each listed on its own, would land on one name: the second is not written.
    const Ran clash = RunCli({"protect", "--owner-password-file", PasswordFile(), "--output-folder",
                              Path("flat"), Path("src/top.pdf"), Path("src/d/top.pdf")});
    QCOMPARE(clash.status, 1);
    QVERIFY2(clash.out.contains("protected\t" + Path("src/top.pdf")) &&
                 clash.out.contains("skipped\t" + Path("src/d/top.pdf")),
             qPrintable(clash.out));
    // The page text proves that the copy is the first file's and was not replaced by the second's.
    QVERIFY(
        DecryptedWithQpdf(Path("flat/top.pdf"), QString::fromLatin1(Password)).contains("(src/top.pdf) Tj"));
    QVERIFY(InspectWithQpdf(Path("flat/top.pdf"), QString::fromLatin1(Password)).ownerPasswordMatched);
    QCOMPARE(FilesIn(Path("flat")), QStringList{"top.pdf"});
    unchanged();
}

void TestCli::passwordsMadeAndHandedOut_data()
{
    QTest::addColumn<bool>("window"); // else the command line
    QTest::newRow("the command line, AES-128") << false;
    QTest::newRow("the window, AES-256") << true;
}

// Payroll with no passwords yet: each of 50 files gets its own, handed out in a table and a
// mail-merge file, and each copy opens with its own password and no other.
void TestCli::passwordsMadeAndHandedOut()
{
    QFETCH(bool, window);
    const QString owner = "payroll-Owner-4q9w";
    const QString folder = Path("payslips");
    QVERIFY(QDir().mkpath(folder));
    const auto fileOf = [&](int id) { return QString("%1/工资条_%2.pdf").arg(folder).arg(id); };
    QStringList table{"工号,姓名,邮箱"};
    for (int id = 1001; id <= 1050; ++id) {
        WriteSamplePdf(fileOf(id), QString("slip %1").arg(id));
        table << QString("%1,员工%1,e%1@example.com").arg(id);
    }
    const QString tablePath = m_secrets->filePath("员工.csv");
    WriteFile(tablePath, table.join("\n").toUtf8() + "\n");
    const QString written = Path("passwords.csv");
    const QString merge = Path("mail-merge.csv");
    const QString reportPath = Path("report.csv");
    QString said;
    if (window) {
        TForm1 main;
        TForm2 progress(&main);
        ReadyWindow(main, progress, folder, owner);
        QTimer chooser;
        connect(&chooser, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<PasswordTableDialog*>(QApplication::activeModalWidget())) {
                QVERIFY(dialog->LoadTable(tablePath));
                // The first entry stands for no column, so the user passwords have to be made.
                dialog->findChild<QComboBox*>("cmbUserColumn")->setCurrentIndex(0); // none: made
                dialog->findChild<QGroupBox*>("gbGenerate")->setChecked(true);
                auto* ok = dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
                // Passwords that exist nowhere but in the copies would lock everyone out, so OK
                // stays disabled until a file for them has been chosen.
                QVERIFY(!ok->isEnabled()); // not before the passwords have somewhere to go
                Dialogs::SetNextSaveAnswer(written);
                dialog->findChild<QPushButton*>("btnSavePasswords")->click();
                Dialogs::SetNextSaveAnswer(merge);
                dialog->findChild<QPushButton*>("btnMailMerge")->click();
                // The dialog picks the address column by itself from its title; the test does not
                // set it.
                QCOMPARE(dialog->findChild<QComboBox*>("cmbRecipientColumn")->currentText(), QString("邮箱"));
                QVERIFY(ok->isEnabled());
                QCOMPARE(dialog->findChild<QLabel*>("lbCounts")->text(), QString("可以加密 50 / 50 个文件"));
                dialog->accept();
            } else if (auto* results = qobject_cast<ResultsWindow*>(QApplication::activeModalWidget())) {
                Dialogs::SetNextSaveAnswer(reportPath);
                results->findChild<QPushButton*>("saveCsv")->click();
                results->accept();
            }
        });
        chooser.start(10);
        main.findChild<QPushButton*>("btnPasswordTable")->click();
        QStringList messages;
        Dialogs::SetMessageHook(
            [&](const QString& text, const QString& details) { messages << text + details; });
        Dialogs::SetNextMessageShowsResults();
        main.findChild<QPushButton*>("Button2")->click();
        chooser.stop();
        QCOMPARE(messages.size(), 1);
        said = messages.first();
        // The closing message has to tell the user where the passwords were written.
        QVERIFY2(said.startsWith("加密保护完成") && said.contains(written), qPrintable(said));
        // Made for one run: they are not offered again.
        QVERIFY(!main.findChild<QLabel*>("Label4")->text().contains("员工.csv"));
    } else {
        // This run also asks for the owner passwords, which is why its table has one column more
        // than the window's.
        const Ran ran = RunCli({"protect", "--owner-password-file", PasswordFile(owner.toUtf8() + "\n"),
                                "--passwords", tablePath, "--key-column", "工号", "--generate-passwords",
                                "--write-passwords", written, "--include-owner-passwords", "--mail-merge",
                                merge, "--recipient-column", "邮箱", "--report", reportPath, folder});
        QCOMPARE(ran.status, int(Cli::AllProtected));
        said = ran.out + ran.err;
        QCOMPARE(ran.out.count("protected\t"), 50);
        QVERIFY2(!ran.err.contains("weak"), qPrintable(ran.err));
    }

    // The table and the mail-merge file: the user's alone, one row for each copy.
    for (const QString& path : {written, merge}) {
        struct stat status
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        // The mask keeps the permission bits and drops the file type. Exactly 0600 is expected:
        // these files hold passwords in plain text, and no one but the owner may read them.
        QCOMPARE(status.st_mode & 07777, mode_t(0600));
        QVERIFY(ReadAll(path).startsWith("\xEF\xBB\xBF"));
    }
    QString error;
    // Read back with the program's own table reader, so the file handed out is also shown to work
    // as a password table.
    const std::optional<PasswordTable> passwords = PasswordTable::Read(written, error);
    const std::optional<PasswordTable> mail = PasswordTable::Read(merge, error);
    QVERIFY2(passwords && mail, qPrintable(error));
    // In the program's language: the command line speaks English under the tests' C locale.
    const QStringList passwordNames =
        window ? QStringList{"文件名", "键", "用户密码", "副本"}
               : QStringList{"File name", "Key", "User password", "Owner password", "Copy"};
    const QStringList mailNames = window ? QStringList{"收件人", "附件", "密码", "文件名"}
                                         : QStringList{"Recipient", "Attachment", "Password", "File name"};
    QCOMPARE(passwords->header, passwordNames);
    QCOMPARE(mail->header, mailNames);
    QCOMPARE(passwords->rows.size(), 50);
    QCOMPARE(mail->rows.size(), 50);
    QHash<int, QString> passwordOf;
    // The key and the user password are cells 1 and 2 in both layouts; the extra owner column
    // comes after them.
    for (const TableRow& row : passwords->rows)
        passwordOf.insert(row.cells.at(1).text.toInt(), row.cells.at(2).text);
    // A set drops repeats, so a size of 50 means that no two files share a password.
    QCOMPARE(QSet<QString>(passwordOf.begin(), passwordOf.end()).size(), 50);
    for (const TableRow& row : mail->rows) {
        // The name is three characters and an underscore, then the four digits of the id, so
        // mid(4, 4) of "工资条_1001.pdf" is "1001".
        const int id = row.cells.at(3).text.mid(4, 4).toInt();
        QCOMPARE(row.cells.at(0).text, QString("e%1@example.com").arg(id));
        QCOMPARE(row.cells.at(1).text, QString(fileOf(id)).replace(".pdf", "（已加密）.pdf"));
        // The two files have to agree: a mail carrying another file's password would leave its
        // reader unable to open the attachment.
        QCOMPARE(row.cells.at(2).text, passwordOf.value(id));
    }
    const QByteArray report = ReadAll(reportPath);
    QVERIFY(!report.isEmpty());
    for (int id = 1001; id <= 1050; ++id) {
        const QString password = passwordOf.value(id);
        QVERIFY(password.size() >= 12);
        QVERIFY(!report.contains(password.toUtf8()));
        QVERIFY(!said.contains(password));
        const QString copy = QString(fileOf(id)).replace(".pdf", "（已加密）.pdf");
        QVERIFY2(InspectWithQpdfUtf8(copy, password).userPasswordMatched, qPrintable(copy));
        QVERIFY(PdfinfoOpens(copy, password, false));
        // The next file's password, and the first one's for the last file. Both qpdf and pdfinfo
        // must refuse it.
        const QString another = passwordOf.value(id == 1050 ? 1001 : id + 1);
        QVERIFY(!InspectWithQpdfUtf8(copy, another).readable);
        QVERIFY(!PdfinfoOpens(copy, another, false));
        QVERIFY(InspectWithQpdfUtf8(copy, owner).ownerPasswordMatched);
    }
}

void TestCli::weakPasswordsAreSaid_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("weak");
    QTest::newRow("123456") << "123456" << true;
    QTest::newRow("a date of birth") << "19900517" << true;
    QTest::newRow("password") << "password" << true;
    QTest::newRow("16 random characters") << "k7Qm2xPa9RtZ4bWn" << false;
}

// Warned of in the window and on standard error, by the file's name and never the password;
// refused before anything is touched when the job must have strong ones.
void TestCli::weakPasswordsAreSaid()
{
    QFETCH(QString, password);
    QFETCH(bool, weak);
    TForm1 main;
    main.findChild<QLineEdit*>("eUserPassword")->setText(password);
    const QString shown = main.findChild<QLabel*>("lblUserStrength")->text();
    // The label gives its verdict as soon as the text is set, with no job started and the window
    // not even shown.
    QVERIFY2(shown.startsWith(weak ? "强度：弱" : "强度：强"), qPrintable(shown));
    QVERIFY(!shown.contains(password));
    if (password == "123456") {
        // Typed full-width for AES-256, it is the same weak password, and the reader may type it plainly.
        main.findChild<QComboBox*>("cmbEncryption")->setCurrentIndex(1);
        main.findChild<QLineEdit*>("eUserPassword")->setText("１２３４５６");
        const QString prepared = main.findChild<QLabel*>("lblUserStrength")->text();
        QVERIFY2(prepared.startsWith("强度：弱") && prepared.contains("读者输入半角的也能打开"),
                 qPrintable(prepared));
        // Both fields now hold the same text, and the owner's label must report that first, ahead
        // of any strength.
        main.findChild<QLineEdit*>("eOwnerPassword")->setText("１２３４５６");
        QVERIFY(main.findChild<QLabel*>("lblOwnerStrength")->text().startsWith("与用户密码相同"));
    }

    WriteSamplePdf(Path("a.pdf"));
    const QByteArray original = ReadAll(Path("a.pdf"));
    // A strong owner password, so that a refusal under --require-strong can only come from the
    // user password.
    const QString owner = PasswordFile("Tq8vLw3nRk5pXz7m-owner\n");
    const QString user = m_secrets->filePath("user.txt");
    WriteFile(user, password.toUtf8() + "\n");
    const Ran strict = RunCli({"protect", "--owner-password-file", owner, "--user-password-file", user,
                               "--require-strong", Path("a.pdf")});
    // The same command ends either way: refused before anything is touched, or carried through. A
    // strong password therefore has its copy already at this point, which is why the second run
    // below is only for weak ones.
    QCOMPARE(strict.status, weak ? int(Cli::UsageOrNothingRan) : int(Cli::AllProtected));
    QCOMPARE(strict.err.contains("weak user password"), weak);
    // ("password" is a word of the warning itself.)
    const bool findable = password != "password";
    QVERIFY(!findable || !strict.err.contains(password));
    if (weak) {
        QCOMPARE(FilesIn(m_dir->path()), QStringList{"a.pdf"});
        QCOMPARE(ReadAll(Path("a.pdf")), original);
        // Warned of, not refused, by default; from a table, by the file's name.
        const QString table = m_secrets->filePath("t.csv");
        // The key is the full file name, and the table has no names row, so the columns are given
        // by number.
        WriteFile(table, "a.pdf," + password.toUtf8() + "\n");
        const Ran warned =
            RunCli({"protect", "--owner-password-file", owner, "--passwords", table, "--no-header",
                    "--key-column", "1", "--user-password-column", "2", Path("a.pdf")});
        QCOMPARE(warned.status, int(Cli::AllProtected));
        QVERIFY2(warned.err.contains("a.pdf: weak user password (guessable in seconds)"),
                 qPrintable(warned.err));
        QVERIFY(!findable || (!warned.err.contains(password) && !warned.out.contains(password)));
        // The warning does not alter the password: the copy opens with exactly the weak one from
        // the table.
        QVERIFY(InspectWithQpdf(Path("a（已加密）.pdf"), password).userPasswordMatched);
    }
}

QTEST_MAIN(TestCli)
#include "test_cli.moc"
