// The engine command line against the real engine, read back with qpdf.
#include "Engine.h"
#include "PasswordRules.h"
#include "ProtectionSettings.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <unistd.h>

#include <QTest>
#include <algorithm>

// Lets a Permission be a column of the rights table below.
Q_DECLARE_METATYPE(Permission)

class TestProtection : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and each data row, while m_dir lives as long as the test
    // object. Files left by one row would otherwise be there for the next.
    void init();
    void ownerPasswordOnly();
    void ownerAndUserPasswords();
    void eachBoxGrantsItsRights_data();
    void eachBoxGrantsItsRights();
    void passwordReachesTheEngineUnchanged_data();
    void passwordReachesTheEngineUnchanged();
    void engineCharacterSet_data();
    void engineCharacterSet();
    void chineseFileNameWithoutLocale();
    void passwordsNeverShowInTheProcessList();

private:
    bool Protect(const ProtectionSettings& settings, const QString& in, const QString& out);
    QTemporaryDir m_dir;
    QString m_input;
    QString m_output;
};

void TestProtection::init()
{
    m_input = m_dir.filePath("in.pdf");
    m_output = m_dir.filePath("out.pdf");
    // Protect takes an existing output file as part of success, so the file of an earlier row has
    // to go first.
    QFile::remove(m_output);
    WriteSamplePdf(m_input);
}

// True only if the engine could be run, reported success and left a regular file at out. A false
// result does not tell which of these failed.
bool TestProtection::Protect(const ProtectionSettings& settings, const QString& in, const QString& out)
{
    const auto run =
        EngineProcess::RunAndWait(CommandLine::BuildEngineCommand(InstalledEngine(), in, out, settings));
    return run && run->succeeded() && QFileInfo(out).isFile();
}

void TestProtection::ownerPasswordOnly()
{
    // The empty second argument means no user password, and with no permission given the file must
    // grant no rights at all.
    QVERIFY(Protect(Settings("owner-pw", ""), m_input, m_output));
    const QpdfReport report = InspectWithQpdf(m_output, "owner-pw");
    QVERIFY(report.readable);
    QVERIFY(report.encrypted);
    QVERIFY(report.ownerPasswordMatched);
    QCOMPARE(report.bits, 128);
    QVERIFY(report.capabilities.isEmpty());
    // No user password: anyone can open it, but without the owner's rights.
    const QpdfReport anyone = InspectWithQpdf(m_output, "");
    QVERIFY(anyone.readable);
    QVERIFY(!anyone.ownerPasswordMatched);
}

// The same file is opened four ways. The user password opens it without owner rights, the owner
// password is recognised as such, and both an empty and a wrong password fail.
void TestProtection::ownerAndUserPasswords()
{
    QVERIFY(Protect(Settings("owner-pw", "user-pw"), m_input, m_output));
    const QpdfReport asUser = InspectWithQpdf(m_output, "user-pw");
    QVERIFY(asUser.readable);
    QVERIFY(asUser.userPasswordMatched);
    QVERIFY(!asUser.ownerPasswordMatched);
    QCOMPARE(asUser.bits, 128);
    QVERIFY(InspectWithQpdf(m_output, "owner-pw").ownerPasswordMatched);
    QVERIFY(!InspectWithQpdf(m_output, "").readable);
    QVERIFY(!InspectWithQpdf(m_output, "wrong").readable);
}

// One permission can grant several rights. The lists are compared in order, so a row has to name
// its rights in the order of the report, which is alphabetical here.
void TestProtection::eachBoxGrantsItsRights_data()
{
    QTest::addColumn<Permission>("permission");
    QTest::addColumn<QStringList>("rights");

    QTest::newRow("printing") << Permission::Printing << QStringList{"printhigh", "printlow"};
    // This grants one of the two rights that full printing grants; a row that also reported
    // printhigh would fail.
    QTest::newRow("degraded printing") << Permission::DegradedPrinting << QStringList{"printlow"};
    QTest::newRow("modify contents") << Permission::ModifyContents
                                     << QStringList{"modifyassembly", "modifyother"};
    QTest::newRow("assembly") << Permission::Assembly << QStringList{"modifyassembly"};
    // Copying brings accessibility along, while the screen reader row below grants accessibility
    // without extract.
    QTest::newRow("copy contents") << Permission::CopyContents << QStringList{"accessibility", "extract"};
    QTest::newRow("screen readers") << Permission::ScreenReaders << QStringList{"accessibility"};
    QTest::newRow("annotations") << Permission::ModifyAnnotations
                                 << QStringList{"modifyannotations", "modifyforms"};
    QTest::newRow("fill in") << Permission::FillIn << QStringList{"modifyforms"};
}

void TestProtection::eachBoxGrantsItsRights()
{
    QFETCH(Permission, permission);
    QFETCH(QStringList, rights);
    QVERIFY(Protect(Settings("owner-pw", "user-pw", permission), m_input, m_output));
    const QpdfReport report = InspectWithQpdf(m_output, "user-pw");
    QVERIFY(report.encrypted);
    // The whole list is compared, so a right granted beyond the expected ones fails just like a
    // missing one.
    QCOMPARE(report.capabilities, rights);
}

// In the first three rows nearMiss is what the password would become if a step on the way altered
// it. It must not open the file.
void TestProtection::passwordReachesTheEngineUnchanged_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("nearMiss");

    // The near miss is the same text with its double blank merged and the last blank trimmed.
    QTest::newRow("blanks") << "two  blanks "
                            << "two blanks";
    QTest::newRow("quotes") << R"(say "hi" it's)"
                            << R"(say hi its)";
    // Raw strings, so the password has six characters: a, backslash, quote, b and two backslashes.
    // Undoing the escapes once would leave the four of the near miss.
    QTest::newRow("backslashes") << R"(a\"b\\)"
                                 << R"(a"b\)";
    // Expanded by a shell, this would turn into something else. The near miss is the empty
    // password, which must not open the file either.
    QTest::newRow("shell characters") << "$HOME;`id`|*"
                                      << "";
    QTest::newRow("Latin-1") << "pässwörd"
                             << "passwort";
}

// The match shows that the engine received the exact text, and the failed near miss shows that the
// file is not simply open to other passwords.
void TestProtection::passwordReachesTheEngineUnchanged()
{
    QFETCH(QString, password);
    QFETCH(QString, nearMiss);
    QVERIFY(Protect(Settings("owner", password), m_input, m_output));
    QVERIFY(InspectWithQpdf(m_output, password).userPasswordMatched);
    QVERIFY(!InspectWithQpdf(m_output, nearMiss).readable);
}

// accepted is the answer of PasswordRules, engineTakes that of the real engine. They are separate
// columns because the program's rule may be stricter than the engine.
void TestProtection::engineCharacterSet_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("engineTakes");

    QTest::newRow("blank") << "a b" << true << true;
    // The accepted rows sit on the edges of the allowed ranges: blank is 0x20 and tilde 0x7E, then
    // no-break space is 0xA0 and ÿ is 0xFF. Delete, at 0x7F, falls just outside.
    QTest::newRow("tilde") << "~" << true << true;
    QTest::newRow("no-break space") << QString(QChar(0xA0)) << true << true;
    QTest::newRow("e acute") << "é" << true << true;
    QTest::newRow("y diaeresis") << "ÿ" << true << true;
    QTest::newRow("tab") << "a\tb" << false << false;
    QTest::newRow("delete") << QString(QChar(0x7F)) << false << false;
    // Typed at the prompt the engine takes some invisible controls; nobody can type them in a reader.
    QTest::newRow("C1 control") << QString(QChar(0x85)) << false << true;
    // The euro sign is U+20AC and so lies beyond 0xFF, like the Chinese characters in the next
    // row.
    QTest::newRow("euro sign") << "€" << false << false;
    QTest::newRow("Chinese") << "密码" << false << false;
}

void TestProtection::engineCharacterSet()
{
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QFETCH(bool, engineTakes);
    // The rule works on single characters, so a password passes only if each of its characters
    // does.
    QCOMPARE(std::all_of(password.begin(), password.end(), PasswordRules::IsEngineCharacter), accepted);
    // The engine gets the text behind an "x" and as the owner password. For a refused row the
    // expected result is false, which relies on init having removed any earlier output.
    QCOMPARE(Protect(Settings("x" + password, ""), m_input, m_output), engineTakes);
}

void TestProtection::chineseFileNameWithoutLocale()
{
    // This test runs with no locale in its environment (see the build files).
    QVERIFY(qEnvironmentVariableIsEmpty("LANG") && qEnvironmentVariableIsEmpty("LC_ALL"));
    // Input and output names both hold Chinese characters, and a blank or full-width brackets
    // besides, so a name garbled on either side makes Protect or the reading back fail.
    const QString in = m_dir.filePath("中文 文档.pdf");
    const QString out = m_dir.filePath("中文 文档（已加密）.pdf");
    WriteSamplePdf(in);
    QVERIFY(Protect(Settings("owner", ""), in, out));
    QVERIFY(InspectWithQpdf(out, "owner").ownerPasswordMatched);
}

namespace {
// Every process below this one, with what anyone on the machine can read of it.
QStringList DescendantsSeenFromOutside()
{
    // Maps each process to its parent. It is filled completely before the search below, because
    // /proc need not list a parent before its children.
    QHash<int, int> parents;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        // /proc also holds folders that are not processes; only names that are whole numbers
        // count.
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat("/proc/" + entry + "/stat");
        // A process can end between the listing and this call, so a file that does not open is
        // skipped and is no error.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The program name stands in brackets and may itself hold blanks or brackets, so the split
        // starts after the last one. From "812 (a b) S 700 ..." remains "S 700 ...", and field 1
        // is the parent, 700.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(pid, fields[1].toInt());
    }
    QStringList seen;
    for (auto it = parents.begin(); it != parents.end(); ++it) {
        int ancestor = it.value();
        // Climbs from parent to parent until it meets this process or runs out; an unknown parent
        // counts as 0 and ends the climb. With this process as 700, 830 under 812 under 700 is
        // found.
        while (ancestor > 1 && ancestor != int(::getpid()))
            ancestor = parents.value(ancestor, 0);
        if (ancestor != int(::getpid()))
            continue;
        // Arguments and environment are both read, since a password could show up in either. Their
        // zero bytes become blanks, as a failure message would otherwise end at the first one.
        for (const char* part : {"cmdline", "environ"}) {
            QFile file(QString("/proc/%1/%2").arg(it.key()).arg(part));
            if (file.open(QIODevice::ReadOnly))
                seen << QString::fromUtf8(file.readAll().replace('\0', ' '));
        }
    }
    return seen;
}
} // namespace

// The engine runs in a second thread while this one reads the process list again and again, so the
// samples are taken during the run and not after it.
void TestProtection::passwordsNeverShowInTheProcessList()
{
    // Long, unusual texts, so that finding one in a command line or environment cannot be a
    // coincidence.
    const QString owner = "owner-secret-7f3a";
    const QString user = "user-secret-9b2c";
    std::optional<EngineRun> run;
    std::unique_ptr<QThread> engine(QThread::create([&] {
        run = EngineProcess::RunAndWait(
            CommandLine::BuildEngineCommand(InstalledEngine(), m_input, m_output, Settings(owner, user)));
    }));
    engine->start();
    // Stays true from the first sample that shows the Java process. Without it the test would also
    // pass when no sample came in time to see anything.
    bool sawTheJvm = false;
    while (!engine->isFinished()) {
        for (const QString& text : DescendantsSeenFromOutside()) {
            QVERIFY2(!text.contains(owner) && !text.contains(user), qPrintable(text));
            sawTheJvm = sawTheJvm || text.contains("pdftk_java");
        }
    }
    // The thread writes run, so it may be read only after this wait has returned.
    engine->wait();
    QVERIFY(sawTheJvm); // the samples reached the engine's own Java process
    QVERIFY(run && run->succeeded());
    // Both passwords have to work in the result; hiding them would prove nothing if they had not
    // arrived.
    QVERIFY(InspectWithQpdf(m_output, owner).ownerPasswordMatched);
    QVERIFY(InspectWithQpdf(m_output, user).userPasswordMatched);
}

QTEST_GUILESS_MAIN(TestProtection)
#include "test_protection.moc"
