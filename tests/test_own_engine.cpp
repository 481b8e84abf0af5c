// The program's own engine: its command line, the rights it writes beside the Java engine's, AES-256
// passwords in any language read back by two independent readers, and what it refuses.
#include "BatchRun.h"
#include "BuildSettings.h"
#include "CommandLine.h"
#include "EngineProcess.h"
#include "EngineRequest.h"
#include "OutputCheck.h"
#include "OutputNames.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {
const QString OwnEngine =
    QString::fromUtf8(BuildSettings::BuildFolder) + QStringLiteral("/sealwright-engine");

// Runs the own engine with plain words; its exit status, or -1 when it did not end normally.
int RunOwnEngine(const QStringList& words, const QByteArray& typed = {})
{
    QProcess engine;
    engine.start(OwnEngine, words);
    engine.write(typed);
    engine.closeWriteChannel();
    if (!engine.waitForFinished(60000) || engine.exitStatus() != QProcess::NormalExit)
        return -1;
    return engine.exitCode();
}
} // namespace

class TestOwnEngine : public QObject
{
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void rightsAsTheJavaEngineWritesThem_data();
    void rightsAsTheJavaEngineWritesThem();
    void aes256PasswordsInAnyLanguage_data();
    void aes256PasswordsInAnyLanguage();
    void refusesWithoutWriting_data();
    void refusesWithoutWriting();
    void aes256PasswordsArePreparedAsPdf20Says();
    void batchWithAes256();
};

void TestOwnEngine::commandLine_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("summary"); // rights|owner|user|strength, or the start of the error

    QTest::newRow("what the job builds for AES-256") << QStringList{"/proc/self/fd/3/in.pdf",
                                                                    "output",
                                                                    "/proc/self/fd/3/out.pdf",
                                                                    "allow",
                                                                    "printing",
                                                                    "fillin",
                                                                    "owner_pw",
                                                                    "PROMPT",
                                                                    "user_pw",
                                                                    "PROMPT",
                                                                    "encrypt_aes256",
                                                                    "dont_ask"}
                                                     << true << "printing,fillin|PROMPT|PROMPT|256";
    QTest::newRow("literal passwords, AES-128 by default")
        << QStringList{"in.pdf", "output", "out.pdf", "owner_pw", "o w", "dont_ask"} << true << "|o w||128";
    QTest::newRow("a password that reads like a keyword")
        << QStringList{"in.pdf", "output", "out.pdf", "owner_pw", "allow"} << true << "|allow||128";
    QTest::newRow("keywords in any case")
        << QStringList{"in.pdf", "OUTPUT", "out.pdf", "ALLOW", "Printing", "ENCRYPT_AES128"} << true
        << "printing|||128";
    QTest::newRow("no output word") << QStringList{"in.pdf", "out.pdf"} << false << "usage";
    QTest::newRow("an unknown word") << QStringList{"in.pdf", "output", "out.pdf", "cat"} << false
                                     << "unknown";
    QTest::newRow("an unknown right")
        << QStringList{"in.pdf", "output", "out.pdf", "allow", "everything"} << false << "unknown";
    QTest::newRow("a password missing")
        << QStringList{"in.pdf", "output", "out.pdf", "owner_pw"} << false << "owner_pw needs";
    QTest::newRow("two methods") << QStringList{"in.pdf", "output", "out.pdf", "encrypt_aes128",
                                                "encrypt_aes256"}
                                 << false << "only one";
    QTest::newRow("standard input") << QStringList{"-", "output", "out.pdf"} << false << "the input";
}

void TestOwnEngine::commandLine()
{
    QFETCH(QStringList, words);
    QFETCH(bool, valid);
    QFETCH(QString, summary);
    std::vector<std::string> args;
    for (const QString& w : words)
        args.push_back(w.toStdString());
    std::string error;
    const auto request = EngineRequest::Parse(args, error);
    QCOMPARE(request.has_value(), valid);
    if (!valid) {
        QVERIFY2(QString::fromStdString(error).startsWith(summary), error.c_str());
        return;
    }
    QStringList rights;
    for (const std::string& r : request->rights)
        rights << QString::fromStdString(r);
    const auto password = [](const EngineRequest::Password& p) {
        return p.prompt ? QString("PROMPT") : QString::fromStdString(p.text);
    };
    QCOMPARE(rights.join(',') + '|' + password(request->owner) + '|' + password(request->user) + '|' +
                 (request->strength == EngineRequest::Strength::Aes256 ? "256" : "128"),
             summary);
}

void TestOwnEngine::rightsAsTheJavaEngineWritesThem_data()
{
    QTest::addColumn<QStringList>("rights");
    QTest::newRow("none") << QStringList{};
    for (const char* right : {"printing", "degradedprinting", "modifycontents", "assembly", "copycontents",
                              "screenreaders", "modifyannotations", "fillin"})
        QTest::newRow(right) << QStringList{right};
    QTest::newRow("all eight") << QStringList{
        "printing",     "degradedprinting", "modifycontents",    "assembly",
        "copycontents", "screenreaders",    "modifyannotations", "fillin"};
}

void TestOwnEngine::rightsAsTheJavaEngineWritesThem()
{
    QFETCH(QStringList, rights);
    QTemporaryDir dir;
    WriteSamplePdf(dir.filePath("in.pdf"));
    const QStringList tail = (rights.isEmpty() ? QStringList{} : QStringList{"allow"} + rights) +
                             QStringList{"owner_pw", "owner", "user_pw", "user"};
    QProcess java;
    java.start(InstalledEngine(),
               QStringList{dir.filePath("in.pdf"), "output", dir.filePath("java.pdf")} + tail);
    QVERIFY(java.waitForFinished(60000) && java.exitCode() == 0);
    QCOMPARE(RunOwnEngine(QStringList{dir.filePath("in.pdf"), "output", dir.filePath("own.pdf")} + tail), 0);
    const QpdfReport javas = InspectWithQpdf(dir.filePath("java.pdf"), "owner");
    const QpdfReport ours = InspectWithQpdf(dir.filePath("own.pdf"), "owner");
    QVERIFY(ours.ownerPasswordMatched &&
            InspectWithQpdf(dir.filePath("own.pdf"), "user").userPasswordMatched);
    QCOMPARE(ours.bits, javas.bits);
    // libqpdf always grants screen reading with AES, as PDF 2.0 says; every other right is the same.
    QStringList javaRights = javas.capabilities;
    QStringList ownRights = ours.capabilities;
    javaRights.removeAll("accessibility");
    ownRights.removeAll("accessibility");
    QCOMPARE(ownRights, javaRights);
}

void TestOwnEngine::aes256PasswordsInAnyLanguage_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("popplerToo"); // poppler here reads no more than 32 bytes of any password
    QTest::newRow("Chinese") << "管理员密码"
                             << "用户" << true;
    QTest::newRow("accented") << "propriétaire"
                              << "Ünïcødé" << true;
    QTest::newRow("symbols") << "☂秘密★"
                             << "♞" << true;
    QTest::newRow("32 bytes, the most the window takes") << QString(10, QChar(0x5BC6)) + "xy"
                                                         << "" << true;
    QTest::newRow("127 bytes, the most PDF 2.0 reads") << QString(42, QChar(0x5BC6)) + "x"
                                                       << "" << false;
}

void TestOwnEngine::aes256PasswordsInAnyLanguage()
{
    QFETCH(QString, owner);
    QFETCH(QString, user);
    QFETCH(bool, popplerToo);
    QTemporaryDir dir;
    WriteSamplePdf(dir.filePath("in.pdf"), "any language");
    ProtectionSettings settings = Settings(owner, user, Permission::Printing);
    settings.Encryption = EncryptionMethod::Aes256;
    // The way the job runs it: passwords typed at the prompts, the files through folder descriptors.
    const auto run = EngineProcess::RunAndWait(CommandLine::BuildEngineCommand(
        OwnEngine, dir.filePath("in.pdf"), dir.filePath("out.pdf"), settings));
    QVERIFY(run && run->succeeded());
    const QString out = dir.filePath("out.pdf");
    const QpdfReport report = InspectWithQpdfUtf8(out, owner);
    QVERIFY(report.encrypted && report.ownerPasswordMatched);
    QCOMPARE(report.bits, 256);
    QVERIFY(!InspectWithQpdfUtf8(out, "z" + owner.mid(1)).ownerPasswordMatched);
    QCOMPARE(PdfinfoOpens(out, owner, true), popplerToo);
    if (!user.isEmpty()) {
        QVERIFY(InspectWithQpdfUtf8(out, user).userPasswordMatched);
        QVERIFY(PdfinfoOpens(out, user, false));
        QVERIFY(!InspectWithQpdfUtf8(out, "wrong").readable);
    }
}

void TestOwnEngine::refusesWithoutWriting_data()
{
    QTest::addColumn<QString>("input"); // sample, text, missing, user-encrypted, owner-encrypted
    QTest::addColumn<QStringList>("tail");
    QTest::addColumn<QByteArray>("typed");
    QTest::newRow("equal passwords") << "sample" << QStringList{"owner_pw", "same", "user_pw", "same"}
                                     << QByteArray();
    QTest::newRow("equal passwords at the prompts")
        << "sample" << QStringList{"owner_pw", "PROMPT", "user_pw", "PROMPT"} << QByteArray("same\nsame\n");
    QTest::newRow("no answer at the prompt") << "sample" << QStringList{"owner_pw", "PROMPT"} << QByteArray();
    QTest::newRow("a Chinese password for AES-128")
        << "sample" << QStringList{"owner_pw", "密码"} << QByteArray();
    QTest::newRow("not a PDF") << "text" << QStringList{"owner_pw", "o"} << QByteArray();
    QTest::newRow("no input") << "missing" << QStringList{"owner_pw", "o"} << QByteArray();
    QTest::newRow("input with a user password")
        << "user-encrypted" << QStringList{"owner_pw", "o"} << QByteArray();
    QTest::newRow("input with an owner password only")
        << "owner-encrypted" << QStringList{"owner_pw", "o"} << QByteArray();
    QTest::newRow("an unknown word") << "sample" << QStringList{"owner_pw", "o", "burst"} << QByteArray();
    // SASLprep knows Unicode 3.2; PDF 2.0 readers could not prepare a later character the same way.
    QTest::newRow("an emoji for AES-256")
        << "sample" << QStringList{"owner_pw", "PROMPT", "encrypt_aes256"} << QByteArray("密码🔑\n");
    QTest::newRow("the same passwords once prepared")
        << "sample" << QStringList{"owner_pw", "PROMPT", "user_pw", "PROMPT", "encrypt_aes256"}
        << QByteArray("１２３\n123\n");
}

void TestOwnEngine::aes256PasswordsArePreparedAsPdf20Says()
{
    // A Chinese input method's full-width mode: readers that prepare the password open it with
    // ordinary digits too, and so does qpdf with the prepared bytes.
    QTemporaryDir dir;
    WriteSamplePdf(dir.filePath("in.pdf"));
    ProtectionSettings settings = Settings("１２３４５６", "用户　名");
    settings.Encryption = EncryptionMethod::Aes256;
    const auto run = EngineProcess::RunAndWait(CommandLine::BuildEngineCommand(
        OwnEngine, dir.filePath("in.pdf"), dir.filePath("out.pdf"), settings));
    QVERIFY(run && run->succeeded());
    QVERIFY(InspectWithQpdfUtf8(dir.filePath("out.pdf"), "123456").ownerPasswordMatched);
    QVERIFY(InspectWithQpdfUtf8(dir.filePath("out.pdf"), "用户 名").userPasswordMatched);
    QVERIFY(!InspectWithQpdfUtf8(dir.filePath("out.pdf"), "用户　名").readable);
    // The job's own check reads it back the same way.
    QVERIFY(OutputCheck::IsProtectedCopyOf(dir.filePath("out.pdf"), dir.filePath("in.pdf"), settings));
}

void TestOwnEngine::refusesWithoutWriting()
{
    QFETCH(QString, input);
    QFETCH(QStringList, tail);
    QFETCH(QByteArray, typed);
    QTemporaryDir dir;
    const QString in = dir.filePath("in.pdf");
    if (input == "text")
        WriteFile(in, "no PDF at all");
    else if (input != "missing")
        WriteSamplePdf(in);
    if (input.endsWith("encrypted")) {
        QVERIFY(QFile::rename(in, dir.filePath("plain.pdf")));
        EncryptWithQpdf(dir.filePath("plain.pdf"), in, input == "user-encrypted" ? "u" : "", "o2");
    }
    QCOMPARE(RunOwnEngine(QStringList{in, "output", dir.filePath("out.pdf")} + tail, typed), 1);
    QVERIFY(!QFileInfo::exists(dir.filePath("out.pdf")));
}

void TestOwnEngine::batchWithAes256()
{
    // A whole job, one sound file and one whose table points the picture at the font: the own
    // engine reads the damaged one as qpdf repairs it, so its copy passes, and the original stays.
    ScopedDataHome home;
    QTemporaryDir dir;
    WriteSamplePdf(dir.filePath("a.pdf"), "sound");
    WritePicturePdf(dir.filePath("b.pdf"), Damage::ImageEntryAtFont);
    ProtectionSettings settings = Settings("管理员", "读者");
    settings.Encryption = EncryptionMethod::Aes256;
    settings.BackupOriginals = false;
    BatchOptions options;
    options.ownEngine = {OwnEngine, false};
    const JobReport outcome =
        Batch::RunBatch(settings, {dir.filePath("a.pdf"), dir.filePath("b.pdf")}, {}, options);
    QCOMPARE(outcome.entries.size(), 2);
    QCOMPARE(outcome.entries[0].outcome, EntryOutcome::Protected);
    QCOMPARE(outcome.entries[1].outcome, EntryOutcome::ProtectedOriginalKept);
    QCOMPARE(FilesIn(dir.path()),
             (QStringList{"a（已加密）.pdf", "b.pdf" + OutputNames::BackupSuffix, "b（已加密）.pdf"}));
    for (const char* copy : {"a（已加密）.pdf", "b（已加密）.pdf"}) {
        QVERIFY(InspectWithQpdfUtf8(dir.filePath(copy), "管理员").ownerPasswordMatched);
        QVERIFY(PdfinfoOpens(dir.filePath(copy), "读者", false));
    }
    QVERIFY(DecryptedWithQpdf(dir.filePath("b（已加密）.pdf"), "").isEmpty()); // not without a password
}

QTEST_GUILESS_MAIN(TestOwnEngine)
#include "test_own_engine.moc"
