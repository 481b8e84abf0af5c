/*
 * Starts real processes, mostly short /bin/sh scripts in the engine's place, and checks what the
 * runner gives them and reports back. RunAndWait takes a command and yields no value if nothing
 * could be started, otherwise a record of how the run ended and its error line. The scripts test
 * their own surroundings and answer through their exit status, so a zero status often is the
 * verdict. Other tests feed error text straight to EngineMessages, or create the data folders in a
 * temporary home.
 */
#include "Engine.h"
#include "EngineMessages.h"
#include "EngineProcess.h"
#include "Folders.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <csignal>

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
    void firstErrorLine_data();
    void firstErrorLine();
    void errorsAreReadWhateverTheirSize();
    void noDescriptorIsInherited();
    void nothingTheEngineStartsOutlivesIt_data();
    void nothingTheEngineStartsOutlivesIt();
    void passwordsAreTypedAtTheirPrompts_data();
    void passwordsAreTypedAtTheirPrompts();
    void pathsReachTheEngineThroughFolderDescriptors();
    void environmentAndWorkingFolder();
    void workFolderIsCreatedWithItsParent();
    void workFolderFailureIsSwallowed();
};

void TestEngineRunner::emptyArgumentListStartsNothing()
{
    // With no first element there is no program to start, and the answer is an empty result, not a
    // failed run.
    QVERIFY(!EngineProcess::RunAndWait({}).has_value());
}

void TestEngineRunner::missingEngineGivesNoRun()
{
    QTemporaryDir dir;
    // A program that cannot be started is told apart from one that ran and failed: there is no
    // record at all, not one with a bad status.
    QVERIFY(!EngineProcess::RunAndWait(PlainCommand({dir.filePath("no-such-engine"), "in.pdf"})).has_value());
    // Folders carry execute permission too, so that bit alone does not make a path startable.
    QVERIFY(!EngineProcess::RunAndWait(PlainCommand({dir.path(), "in.pdf"}))
                 .has_value()); // a folder is not an engine
}

void TestEngineRunner::runReportsHowTheEngineEnded_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("normalExit");
    QTest::addColumn<int>("status");

    QTest::newRow("success") << "exit 0" << true << 0;
    QTest::newRow("exit status") << "exit 7" << true << 7;
    // The shell kills itself. A process ended by a signal has no exit status, so -1 stands in its
    // place.
    QTest::newRow("killed") << "kill -9 $$" << false << -1;
    // A program that reads its console gets end-of-file at once instead of waiting for ever.
    QTest::newRow("console input is empty") << "read line && exit 1; exit 0" << true << 0;
    // Without an explicit exit, the script's status is that of its last command, here the test
    // itself.
    QTest::newRow("UTF-8 character locale") << R"(test "$LC_ALL" = C.UTF-8)" << true << 0;
    QTest::newRow("caller's environment kept") << R"(test "$SEALWRIGHT_TEST_MARK" = kept)" << true << 0;
    // After sh -c and the script, the next two arguments become $0 and $1. The quotes, blank and
    // trailing backslash would be altered if the arguments were joined into one string and split
    // again.
    QTest::newRow("arguments reach the engine unchanged")
        << R"(test "$0" = 'a "b" c\' && test "$1" = 中文)" << true << 0;
}

void TestEngineRunner::runReportsHowTheEngineEnded()
{
    QFETCH(QString, script);
    QFETCH(bool, normalExit);
    QFETCH(int, status);
    // Set in this process before the start, so the script sees it only if the runner passes its
    // own environment on.
    qputenv("SEALWRIGHT_TEST_MARK", "kept");
    const auto run =
        EngineProcess::RunAndWait(PlainCommand({"/bin/sh", "-c", script, R"(a "b" c\)", "中文"}));
    QVERIFY(run.has_value());
    QCOMPARE(run->normalExit, normalExit);
    QCOMPARE(run->exitStatus, status);
    // Success takes both a normal exit and status 0.
    QCOMPARE(run->succeeded(), normalExit && status == 0);
}

void TestEngineRunner::failingEngineRunReportsItsStatus()
{
    QTemporaryDir dir;
    const QString notPdf = dir.filePath("not.pdf");
    WriteFile(notPdf, "this is no PDF");
    // This one runs the installed engine with a command from the real builder, so builder, runner
    // and error reading are tested together.
    const auto run = EngineProcess::RunAndWait(CommandLine::BuildEngineCommand(
        InstalledEngine(), notPdf, dir.filePath("out.pdf"), Settings("o", "")));
    QVERIFY(run.has_value());
    QVERIFY(run->normalExit);
    // Any status but zero will do; the exact number is the engine's affair.
    QVERIFY(run->exitStatus != 0);
    QVERIFY(!run->succeeded());
    QVERIFY(!QFileInfo::exists(dir.filePath("out.pdf")));
    // The engine's own words, for the user.
    QCOMPARE(run->errorLine, QString("Invalid PDF: PDF header signature not found."));
}

void TestEngineRunner::firstErrorLine_data()
{
    QTest::addColumn<QByteArray>("errors");
    QTest::addColumn<QString>("line");
    // Silence gives an empty line, with no substitute text.
    QTest::newRow("nothing said") << QByteArray() << "";
    // A line starting with "Error: " wins over an earlier one, and the prefix is cut off.
    QTest::newRow("the Java runtime's note first")
        << QByteArray("Picked up JAVA_TOOL_OPTIONS: -Xmx1536m\nError: Invalid PDF: no header.\n")
        << "Invalid PDF: no header.";
    // The earlier line ends in a carriage return and newline, so both line endings occur in one
    // text.
    QTest::newRow("an error after a warning")
        << QByteArray("warning: odd table\r\nError: cannot open\n") << "cannot open";
    // Without an error line, the first line that is not blank is taken and trimmed.
    QTest::newRow("no error line: the first said")
        << QByteArray("\n  Unhandled exception x  \nmore\n") << "Unhandled exception x";
    // The prefix does not count: of the 400 letters 299 stay, and the ellipsis makes 300.
    QTest::newRow("cut to 300 characters")
        << QByteArray("Error: ") + QByteArray(400, 'x') << QString(299, 'x') + QChar(0x2026);
    // The byte E9 alone is not valid UTF-8, so it becomes one replacement character and the rest
    // of the line survives.
    QTest::newRow("not UTF-8") << QByteArray("Error: caf\xE9\n")
                               << "caf" + QString(QChar::ReplacementCharacter);
    // The header only says where it happened, so the line after it is joined on with a blank. The
    // stack trace line is dropped.
    QTest::newRow("a Java exception: its own line, not only its header")
        << QByteArray("Unhandled Java Exception in create_output():\n"
                      "java.lang.ClassCastException: class PdfNull cannot be cast to class PdfDictionary\n"
                      "   at pdftk.com.lowagie.text.pdf.PdfReader.readPages(PdfReader.java:1000)\n")
        << "Unhandled Java Exception in create_output(): java.lang.ClassCastException: class PdfNull cannot "
           "be cast to class PdfDictionary";
    // Some 11 KB of warnings, so the error line comes long after the first piece handed to
    // KeepErrors.
    QByteArray warnings;
    for (int i = 0; i < 200; ++i)
        warnings += "WARNING: in.pdf (object " + QByteArray::number(i) + " 0, offset 9): expected endobj\n";
    QTest::newRow("the closing error after many warnings")
        << warnings + "Error: in.pdf: unable to find trailer dictionary\n"
        << "in.pdf: unable to find trailer dictionary";
}

// What is kept of the engine's standard error, as it is read, and the line taken from it.
void TestEngineRunner::firstErrorLine()
{
    QFETCH(QByteArray, errors);
    QFETCH(QString, line);
    QByteArray kept;
    // Feeds the text in pieces of 1000 bytes, as reads from a pipe would, so lines may be cut
    // anywhere. Empty input skips the loop and leaves nothing kept.
    for (qsizetype at = 0; at < errors.size(); at += 1000)
        EngineMessages::KeepErrors(kept, errors.mid(at, 1000));
    // The limit must hold however much was fed in, while the wanted line is still found in what
    // remains.
    QVERIFY(kept.size() <= EngineMessages::KeptBytes);
    QCOMPARE(EngineMessages::FirstErrorLine(kept), line);
}

void TestEngineRunner::errorsAreReadWhateverTheirSize()
{
    // An engine that says more than is kept is never blocked on a full pipe, and its first line stays.
    const auto run = EngineProcess::RunAndWait(PlainCommand(
        {"/bin/sh", "-c", "echo 'Error: first' >&2; head -c 1000000 /dev/zero | tr '\\0' x >&2; exit 3"}));
    QVERIFY(run.has_value());
    // The script's own status shows that it got to its end, past a million bytes that exceed what
    // a pipe holds by default on Linux.
    QCOMPARE(run->exitStatus, 3);
    QCOMPARE(run->errorLine, QString("first"));
}

void TestEngineRunner::noDescriptorIsInherited()
{
    QTemporaryDir dir;
    // Opened without O_CLOEXEC, so it would pass to the child unless the runner prevents that.
    const int fd = ::open(QFile::encodeName(dir.filePath("open")).constData(), O_CREAT | O_WRONLY, 0600);
    // Numbers 0 to 2 are the standard streams, which the child has anyway, so the check would mean
    // nothing for them.
    QVERIFY(fd > 2);
    const auto run = EngineProcess::RunAndWait(
        PlainCommand({"/bin/sh", "-c", QString("test ! -e /proc/self/fd/%1").arg(fd)}));
    ::close(fd);
    QVERIFY(run.has_value());
    QVERIFY(run->succeeded());
}

void TestEngineRunner::nothingTheEngineStartsOutlivesIt_data()
{
    QTest::addColumn<QString>("how"); // how the engine's child leaves it behind
    QTest::newRow("in the engine's group") << "sh -c";
    // setsid takes the child out of the engine's process group, so a signal to that group would
    // miss it.
    QTest::newRow("in a session of its own") << "setsid sh -c";
}

// The child writes its number to a temporary name and renames it, so the waiting loop never sees a
// half-written file. exec keeps that number for the sleep, whose 300 seconds outlast the test. Its
// streams go to /dev/null so that it does not hold the engine's pipes open.
void TestEngineRunner::nothingTheEngineStartsOutlivesIt()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString marker = dir.filePath("child.pid");
    // The engine starts a child that writes its number and waits, then ends without it.
    const auto run = EngineProcess::RunAndWait(PlainCommand(
        {"/bin/sh", "-c",
         how +
             R"( 'echo $$ > "$1.tmp" && mv "$1.tmp" "$1" && exec sleep 300' sh "$1" </dev/null >/dev/null 2>&1 &
          while [ ! -e "$1" ]; do sleep 0.05; done)",
         "sh", marker}));
    QVERIFY(run.has_value());
    QVERIFY(run->succeeded());
    const pid_t child = pid_t(ReadAll(marker).trimmed().toLong());
    // A missing or unreadable number would give 0, and kill with 0 would signal the test's own
    // process group.
    QVERIFY(child > 0);
    // Noted before the clean-up, so a failing test still reports the survivor without leaving it
    // running.
    const bool left = ProcessRuns(child);
    if (left)
        ::kill(child, SIGKILL);
    QVERIFY2(!left, "the engine's child outlived it");
}

void TestEngineRunner::passwordsAreTypedAtTheirPrompts_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("status");

    // Answers come one line each, and only once the prompt is out: anything written earlier would
    // be lost to the engine's console reader, which is mimicked by reading only after each prompt.
    const QString askUserFirst = R"(echo "Please enter the user password to use on the output PDF."
                                   IFS= read -r u; echo "Please enter the owner password to use on the output PDF."
                                   IFS= read -r o; test "$u" = 'u "2"' && test "$o" = 'ö wn\er ' && test "$*" = 'PROMPT PROMPT')";
    // The user password is asked for first although the command lists the owner's first. IFS= and
    // -r keep the outer blanks and the backslash. The last comparison shows that the command line
    // holds the word PROMPT in place of each password.
    QTest::newRow("told apart by wording, not by order") << askUserFirst << 0;
    // The third read has to fail at the end of input. If the input stayed open, it would wait
    // until the time limit.
    QTest::newRow("no more input after the last answer")
        << R"(echo "Please enter the owner password"; read -r o; echo "Please enter the user password"; read -r u
              read -r extra && exit 1; exit 0)"
        << 0;
    // This prompt names neither owner nor user, so no password may be typed there; the read fails
    // and the script exits with 0.
    QTest::newRow("a prompt nobody answers gets the end of input")
        << R"(echo "Please enter the password for the input PDF"; read -r x && exit 1; exit 0)" << 0;
    // Passwords that were never asked for must neither hold up the run nor change its status.
    QTest::newRow("an engine that never asks") << "exit 3" << 3;
}

void TestEngineRunner::passwordsAreTypedAtTheirPrompts()
{
    QFETCH(QString, script);
    QFETCH(int, status);
    using Kind = EngineArgument::Kind;
    const EngineCommand command{{Kind::Program, "/bin/sh"},
                                {Kind::Word, "-c"},
                                {Kind::Word, script},
                                {Kind::Word, "sh"},
                                {Kind::OwnerPassword, R"(ö wn\er )"},
                                {Kind::UserPassword, R"(u "2")"}};
    // The time limit turns a script stuck at a prompt into a failure instead of a test that hangs.
    const auto run = EngineProcess::RunAndWait(command, {{}, {}, std::chrono::seconds(20)});
    QVERIFY(run.has_value());
    QVERIFY(!run->timedOut);
    QCOMPARE(run->exitStatus, status);
}

void TestEngineRunner::pathsReachTheEngineThroughFolderDescriptors()
{
    QTemporaryDir dir;
    // A leading dash, an equals sign, quotes and blanks could be misread in an argument, and the
    // Chinese letters could suffer from a wrong encoding.
    QVERIFY(QDir(dir.path()).mkdir("-a=b \"q\" 文档"));
    const QString input = dir.filePath("-a=b \"q\" 文档/in.pdf");
    WriteFile(input, "input bytes");
    using Kind = EngineArgument::Kind;
    // The script sees only the descriptor form, and reads and writes the files through it.
    const EngineCommand command{
        {Kind::Program, "/bin/sh"},
        {Kind::Word, "-c"},
        {Kind::Word, R"(test "$1" = /proc/self/fd/3/in.pdf && test "$2" = /proc/self/fd/3/out.pdf &&
                        cat "$1" > "$2")"},
        {Kind::Word, "sh"},
        {Kind::Path, input},
        {Kind::Path, dir.filePath("-a=b \"q\" 文档/out.pdf")}};
    // Both files lie in the same folder, so both arguments use descriptor 3, and only the plain
    // file name follows it. The awkward folder name never reaches the script.
    const auto run = EngineProcess::RunAndWait(command);
    QVERIFY(run && run->succeeded());
    // The copy shows that the descriptor form works for reading and for creating a file, not
    // merely that the text was right.
    QCOMPARE(ReadAll(dir.filePath("-a=b \"q\" 文档/out.pdf")), QByteArray("input bytes"));
}

void TestEngineRunner::environmentAndWorkingFolder()
{
    QTemporaryDir dir;
    // The same name is set here and in the options, so the script can tell that the value from the
    // options wins.
    qputenv("SEALWRIGHT_TEST_OPTION", "user's own");
    // pwd -P prints the path with symbolic links resolved, so it is compared with the canonical
    // path of the temporary folder.
    const auto run = EngineProcess::RunAndWait(
        PlainCommand(
            {"/bin/sh", "-c",
             R"sh(test "$SEALWRIGHT_TEST_OPTION" = ours && test "$(pwd -P)" = "$1" && touch litter)sh", "sh",
             QFileInfo(dir.path()).canonicalFilePath()}),
        {{"SEALWRIGHT_TEST_OPTION=ours"}, dir.path(), {}});
    QVERIFY(run && run->succeeded());
    // The script used a relative name, so the file turns up here only if the working folder was
    // really changed.
    QVERIFY(QFileInfo::exists(dir.filePath("litter")));
}

void TestEngineRunner::workFolderIsCreatedWithItsParent()
{
    ScopedDataHome home;
    // Shows that the new home starts without the parent folder, so the single call below has to
    // create both levels.
    QVERIFY(!QFileInfo::exists(Folders::EngineFolder()));
    Engine::EnsureWorkFolder();
    QVERIFY(QFileInfo(Folders::WorkFolder()).isDir());
    QCOMPARE(Folders::WorkFolder(), home.path() + "/sealwright/kj");
    QCOMPARE(Folders::EngineFolder(), home.path() + "/sealwright");
    Engine::EnsureWorkFolder(); // again: nothing to do, nothing goes wrong
    QVERIFY(QFileInfo(Folders::WorkFolder()).isDir());
}

void TestEngineRunner::workFolderFailureIsSwallowed()
{
    ScopedDataHome home;
    // A file in the parent's place blocks both levels.
    WriteFile(home.path() + "/sealwright", "a file where the folder should be");
    // The call returns nothing, so a caller that depends on the folder has to look for it itself,
    // as the next check does.
    Engine::EnsureWorkFolder();
    QVERIFY(!QFileInfo(Folders::WorkFolder()).isDir());
}

QTEST_GUILESS_MAIN(TestEngineRunner)
#include "test_engine_runner.moc"
