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

#include <sys/resource.h>

namespace {
const QString OwnEngine =
    QString::fromUtf8(BuildSettings::BuildFolder) + QStringLiteral("/sealwright-engine");

// Runs the own engine with plain words; its exit status, or -1 when it did not end normally.
// `dataLimit`: the most heap and private memory the engine may take, in bytes; 0, no limit.
int RunOwnEngine(const QStringList& words, const QByteArray& typed = {}, rlim_t dataLimit = 0)
{
    QProcess engine;
    if (dataLimit > 0) {
        engine.setChildProcessModifier([dataLimit] {
            const rlimit limit{dataLimit, dataLimit};
            ::setrlimit(RLIMIT_DATA, &limit);
        });
    }
    engine.start(OwnEngine, words);
    engine.write(typed);
    engine.closeWriteChannel();
    if (!engine.waitForFinished(60000) || engine.exitStatus() != QProcess::NormalExit)
        return -1;
    return engine.exitCode();
}
// Bytes no writer compresses, different for each `seed`.
QByteArray Noise(qsizetype size, quint64 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint64 state = 0x9E3779B97F4A7C15ull ^ seed;
    for (qsizetype i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        bytes[i] = char(state);
    }
    return bytes;
}

// A page showing `pictures`, each stored as it is (no filter), and one small picture besides.
QByteArray PicturesPdf(const QList<QByteArray>& pictures)
{
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", {}, {}};
    QByteArray resources;
    QByteArray content = "BT /F1 12 Tf 20 150 Td (pictures) Tj ET";
    QList<QByteArray> all = pictures;
    all << Noise(300, 99);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const qsizetype number = objects.size() + 1;
        const qsizetype width = all[i].size() / 3;
        objects << "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(width) +
                       " /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " +
                       QByteArray::number(all[i].size()) + " >>\nstream\n" + all[i] + "\nendstream";
        resources += "/Im" + QByteArray::number(i) + " " + QByteArray::number(number) + " 0 R ";
        content += " q 100 0 0 10 10 " + QByteArray::number(10 + 12 * i) + " cm /Im" + QByteArray::number(i) +
                   " Do Q";
    }
    objects[2] =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /Font << /F1 "
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> /XObject << " +
        resources + ">> >> >>";
    objects[3] =
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
    return AssemblePdf(objects);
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
    void largeStreamsReachTheCopyWhole_data();
    void largeStreamsReachTheCopyWhole();
    void aDiskThatFillsWhileALargeStreamIsWrittenLeavesNoCopy();
};

void TestOwnEngine::commandLine_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("valid");
    // operation|permission bits|owner|user|current|strength, or the start of the error
    QTest::addColumn<QString>("summary");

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
                                                     << true << "protect|0x904|PROMPT|PROMPT||256";
    QTest::newRow("literal passwords, AES-128 by default")
        << QStringList{"in.pdf", "output", "out.pdf", "owner_pw", "o w", "dont_ask"} << true
        << "protect|0|o w|||128";
    QTest::newRow("a password that reads like a keyword")
        << QStringList{"in.pdf", "output", "out.pdf", "owner_pw", "allow"} << true << "protect|0|allow|||128";
    QTest::newRow("keywords in any case")
        << QStringList{"in.pdf", "OUTPUT", "out.pdf", "ALLOW", "Printing", "ENCRYPT_AES128"} << true
        << "protect|0x804||||128";
    QTest::newRow("the input's password and new ones: a change")
        << QStringList{"in.pdf", "output", "out.pdf", "input_pw", "PROMPT", "owner_pw", "n", "encrypt_aes256"}
        << true << "change|0|n||PROMPT|256";
    QTest::newRow("the input's password alone: protection taken off")
        << QStringList{"in.pdf", "output", "out.pdf", "input_pw", "old"} << true << "unprotect|0|||old|128";
    QTest::newRow("the input's password twice")
        << QStringList{"in.pdf", "output", "out.pdf", "input_pw", "a", "input_pw", "b"} << false
        << "input_pw is given twice";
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
    const auto password = [](const EngineRequest::Password& p) {
        return p.prompt ? QString("PROMPT") : QString::fromStdString(p.text);
    };
    const char* operations[] = {"protect", "change", "unprotect"};
    const QString bits = request->permissions ? "0x" + QString::number(request->permissions, 16) : "0";
    QCOMPARE(QString(operations[int(request->operation)]) + '|' + bits + '|' + password(request->owner) +
                 '|' + password(request->user) + '|' + password(request->current) + '|' +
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
    QTest::newRow("32 bytes, the most poppler's tools open") << QString(10, QChar(0x5BC6)) + "xy"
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
    // The file's fault, as the Java engine says, never the engine's own failure.
    QTest::newRow("a trailer without /Root") << "no-root" << QStringList{"owner_pw", "o"} << QByteArray();
    QTest::newRow("a trailer without /Root, AES-256")
        << "no-root" << QStringList{"owner_pw", "o", "encrypt_aes256"} << QByteArray();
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
    else if (input == "no-root")
        WriteFile(in,
                  AssemblePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"})
                      .replace("/Root 1 0 R", "/Info 2 0 R"));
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

void TestOwnEngine::largeStreamsReachTheCopyWhole_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QList<int>>("mebibytes"); // of each large picture
    QTest::addColumn<bool>("leftBehind");      // a large stream nothing reaches, left by an earlier edit
    QTest::addColumn<bool>("lyingLength");     // the first picture's /Length says 1
    for (const char* method : {"encrypt_aes256", "encrypt_aes128"}) {
        QTest::addRow("one picture of 9 MiB, %s", method) << method << QList<int>{9} << false << false;
        QTest::addRow("two large pictures and small ones, %s", method)
            << method << QList<int>{9, 10} << false << false;
        QTest::addRow("a large stream nothing reaches, %s", method)
            << method << QList<int>{9} << true << false;
        // Read to its endstream by the reader all the same: its real length decides, not its word.
        QTest::addRow("a picture of 40 MiB whose /Length says 1, %s", method)
            << method << QList<int>{40} << false << true;
        // The copy is written beside, not in memory, when one large picture is among smaller ones.
        QTest::addRow("six pictures of 7 MiB and one of 9 MiB, %s", method)
            << method << QList<int>{7, 7, 7, 7, 7, 7, 9} << false << false;
    }
}

void TestOwnEngine::largeStreamsReachTheCopyWhole()
{
    QFETCH(QString, method);
    QFETCH(QList<int>, mebibytes);
    QFETCH(bool, leftBehind);
    QFETCH(bool, lyingLength);
    QTemporaryDir dir;
    QList<QByteArray> pictures;
    for (qsizetype i = 0; i < mebibytes.size(); ++i)
        pictures << Noise((qsizetype(mebibytes[i]) << 20) / 3 * 3, quint64(i + 1));
    const QString in = dir.filePath("in.pdf");
    const QString out = dir.filePath("out.pdf");
    QByteArray pdf = PicturesPdf(pictures);
    if (leftBehind) {
        // Appended as an update that adds an object nothing uses.
        const QByteArray orphan = Noise(9 << 20, 7);
        const qsizetype table = pdf.lastIndexOf("startxref");
        const QByteArray previous = pdf.mid(table + 10, pdf.indexOf('\n', table + 10) - table - 10);
        const qsizetype at = pdf.size();
        pdf += "99 0 obj\n<< /Length " + QByteArray::number(orphan.size()) + " >>\nstream\n" + orphan +
               "\nendstream\nendobj\n";
        const qsizetype xref = pdf.size();
        pdf += "xref\n99 1\n" + QByteArray::number(at).rightJustified(10, '0') +
               " 00000 n \ntrailer\n<< /Size 100 /Root 1 0 R /Prev " + previous + " >>\nstartxref\n" +
               QByteArray::number(xref) + "\n%%EOF\n";
    }
    if (lyingLength) {
        const QByteArray said = "/Length " + QByteArray::number(pictures.first().size()) + " ";
        QVERIFY(pdf.contains(said));
        pdf.replace(said, "/Length 1 ");
    }
    WriteFile(in, pdf);
    // Never held whole: the engine writes every picture within a bound far below one picture's size.
    QCOMPARE(RunOwnEngine({in, "output", out, "owner_pw", "PROMPT", "user_pw", "PROMPT", method},
                          "owner\nreader\n", 48 << 20),
             0);
    // Read by two readers: each picture's bytes whole in the copy, opened only with a password.
    QVERIFY(PdfinfoOpens(out, "reader", false));
    QVERIFY(DecryptedWithQpdf(out, "").isEmpty());
    const QpdfReport report = InspectWithQpdf(out, "owner");
    QVERIFY(report.ownerPasswordMatched);
    QCOMPARE(report.bits, method == "encrypt_aes256" ? 256 : 128);
    const QByteArray decrypted = DecryptedWithQpdf(out, "owner");
    for (const QByteArray& picture : pictures)
        QVERIFY(decrypted.contains(picture));
    QVERIFY(decrypted.contains("(pictures) Tj"));
    ProtectionSettings settings = Settings("owner", "reader");
    settings.Encryption = method == "encrypt_aes256" ? EncryptionMethod::Aes256 : EncryptionMethod::Aes128;
    QVERIFY(OutputCheck::Check(out, in, OutputCheck::ExpectationFor(settings, true)).sound);
}

void TestOwnEngine::aDiskThatFillsWhileALargeStreamIsWrittenLeavesNoCopy()
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in.pdf");
    WriteFile(in, PicturesPdf({Noise(9 << 20, 1)}));
    ScopedSmallDisk disk(dir.filePath("disk"), 4 << 20);
    if (!disk.mounted())
        QSKIP("only the superuser can mount a disk here");
    const QString out = dir.filePath("disk/out.pdf");
    QCOMPARE(RunOwnEngine({in, "output", out, "owner_pw", "PROMPT", "encrypt_aes256"}, "owner\n"), 2);
    QVERIFY(!QFileInfo::exists(out));
}

QTEST_GUILESS_MAIN(TestOwnEngine)
#include "test_own_engine.moc"
