// The copy check against copies an independent writer (qpdf) makes wrong on purpose: every copy
// that does not prove the passwords, rights and method asked for must be refused.
#include "OutputCheck.h"
#include "R6Passwords.h"
#include "TestSupport.h"
#include "WindowedSource.h"

#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <qpdf/FileInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QUtil.hh>

#include <gnutls/crypto.h>

using Finding = OutputCheck::Finding;
Q_DECLARE_METATYPE(Finding)

namespace {

const QString Owner = QStringLiteral("owner-pw");
const QString User = QStringLiteral("user-pw");

// qpdf's options for the rights a copy grants: exactly printing, as the job asks below.
const QStringList PrintingOnly{"--print=full", "--modify=none", "--extract=n", "--accessibility=n"};
const QStringList Everything{"--print=full", "--modify=all", "--extract=y", "--accessibility=y"};
const QStringList Nothing{"--print=none", "--modify=none", "--extract=n", "--accessibility=n"};

// qpdf's writer takes no choice of screen readers with AES (revision 4 and 6): it always lets them in.
QStringList RightsFor(const QString& method, const QStringList& rights)
{
    return method == "rc4" ? rights
                           : QStringList(rights).filter(QRegularExpression("^--(print|modify|extract)"));
}

// The file key qpdf unlocks in `path` with `password`, as hex; empty when it does not open.
QString QpdfKey(const QString& path, const QString& password)
{
    QProcess qpdf;
    qpdf.start("qpdf", {"--show-encryption", "--show-encryption-key", "--password=" + password, path});
    qpdf.waitForFinished(-1);
    const QRegularExpressionMatch key =
        QRegularExpression("Encryption key = ([0-9a-f]+)").match(qpdf.readAllStandardOutput());
    return key.hasMatch() ? key.captured(1) : QString();
}

// `data` through AES-256 with `key`, one block and no start vector: how /Perms is sealed.
QByteArray Aes256Block(const QByteArray& key, const QByteArray& data, bool encrypt)
{
    gnutls_datum_t k{reinterpret_cast<unsigned char*>(const_cast<char*>(key.data())), unsigned(key.size())};
    QByteArray iv(16, '\0');
    gnutls_datum_t v{reinterpret_cast<unsigned char*>(iv.data()), 16};
    gnutls_cipher_hd_t handle = nullptr;
    if (gnutls_cipher_init(&handle, GNUTLS_CIPHER_AES_256_CBC, &k, &v) < 0)
        qFatal("no cipher");
    QByteArray out(16, '\0');
    (void)(encrypt ? gnutls_cipher_encrypt2(handle, data.data(), 16, out.data(), 16)
                   : gnutls_cipher_decrypt2(handle, data.data(), 16, out.data(), 16));
    gnutls_cipher_deinit(handle);
    return out;
}

} // namespace

class TestOutputCheck : public QObject
{
    Q_OBJECT
private slots:
    void wrongCopiesAreRefused_data();
    void wrongCopiesAreRefused();
    void aStreamThatDoesNotDecodeIsComparedAsStored_data();
    void aStreamThatDoesNotDecodeIsComparedAsStored();
    void aCatalogThatNamesItself();
    void theWindowReadsAsTheFileReaderDoes_data();
    void theWindowReadsAsTheFileReaderDoes();
    void aes256PasswordsOpenAsQpdfOpensThem_data();
    void aes256PasswordsOpenAsQpdfOpensThem();
    void aes256KeysThatDisagreeAreRefused_data();
    void aes256KeysThatDisagreeAreRefused();
};

void TestOutputCheck::wrongCopiesAreRefused_data()
{
    // How qpdf writes the copy: user password, owner password, method, rights.
    QTest::addColumn<QString>("copyUser");
    QTest::addColumn<QString>("copyOwner");
    QTest::addColumn<QString>("copyBits");
    QTest::addColumn<QStringList>("copyRights");
    // What the job asked for; "" user password: none; operation "unprotect": no encryption; "change":
    // the input had the password "old-pw".
    QTest::addColumn<QString>("askedUser");
    QTest::addColumn<QString>("askedBits");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<Finding>("finding"); // None: the copy is sound

    // Proved by whole openings at AES-128, from the copy's hashes at AES-256: the same verdicts.
    for (const char* bits : {"128", "256"}) {
        const auto row = [bits](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", name, bits);
        };
        row("as asked, with a user password")
            << User << Owner << bits << PrintingOnly << User << bits << "protect" << Finding::None;
        row("as asked, owner password only")
            << "" << Owner << bits << PrintingOnly << "" << bits << "protect" << Finding::None;
        row("wrong owner password") << User << "someone-else" << bits << PrintingOnly << User << bits
                                    << "protect" << Finding::OwnerPasswordFails;
        row("wrong user password") << "wrong-user" << Owner << bits << PrintingOnly << User << bits
                                   << "protect" << Finding::UserPasswordFails;
        row("user password missing") << "" << Owner << bits << PrintingOnly << User << bits << "protect"
                                     << Finding::UserPasswordFails;
        row("user password equals the owner's") << Owner << Owner << bits << PrintingOnly << Owner << bits
                                                << "protect" << Finding::UserPasswordFails;
        row("a user password nobody asked for")
            << User << Owner << bits << PrintingOnly << "" << bits << "protect" << Finding::UserPasswordFails;
        row("every right where printing was asked")
            << User << Owner << bits << Everything << User << bits << "protect" << Finding::WrongRights;
        row("no right where printing was asked")
            << User << Owner << bits << Nothing << User << bits << "protect" << Finding::WrongRights;
    }
    QTest::newRow("AES-256 where AES-128 was asked")
        << User << Owner << "256" << PrintingOnly << User << "128"
        << "protect" << Finding::WrongMethod;
    QTest::newRow("AES-128 where AES-256 was asked")
        << User << Owner << "128" << PrintingOnly << User << "256"
        << "protect" << Finding::WrongMethod;
    QTest::newRow("RC4 where AES-128 was asked") << User << Owner << "rc4" << PrintingOnly << User << "128"
                                                 << "protect" << Finding::WrongMethod;
    QTest::newRow("changed, as asked") << User << Owner << "256" << PrintingOnly << User << "256"
                                       << "change" << Finding::None;
    QTest::newRow("changed, but the old password still opens it as owner")
        << User << "old-pw"
        << "256" << PrintingOnly << User << "256"
        << "change" << Finding::OwnerPasswordFails;
    QTest::newRow("changed, but the old password still opens it as a reader")
        << "old-pw" << Owner << "256" << PrintingOnly << User << "256"
        << "change" << Finding::UserPasswordFails;
    QTest::newRow("protection not taken off") << "" << Owner << "128" << Everything << ""
                                              << "128"
                                              << "unprotect" << Finding::StillEncrypted;
    QTest::newRow("protection taken off") << ""
                                          << ""
                                          << "" << QStringList{} << ""
                                          << ""
                                          << "unprotect" << Finding::None;
}

void TestOutputCheck::wrongCopiesAreRefused()
{
    QFETCH(QString, copyUser);
    QFETCH(QString, copyOwner);
    QFETCH(QString, copyBits);
    QFETCH(QStringList, copyRights);
    QFETCH(QString, askedUser);
    QFETCH(QString, askedBits);
    QFETCH(QString, operation);
    QFETCH(Finding, finding);
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.pdf");
    WriteSamplePdf(plain, "page text", 2);
    // The input the job read: for change and unprotect, protected with the old password.
    QString input = plain;
    if (operation != "protect") {
        input = dir.filePath("input.pdf");
        EncryptWithQpdf(plain, input, "", "old-pw", "256", RightsFor("256", Everything));
    }
    const QString copy = dir.filePath("copy.pdf");
    if (copyBits.isEmpty())
        QVERIFY(QFile::copy(plain, copy));
    else
        EncryptWithQpdf(plain, copy, copyUser, copyOwner, copyBits, RightsFor(copyBits, copyRights));

    OutputCheck::Expectation expected;
    expected.encrypted = operation != "unprotect";
    expected.method = askedBits == "256" ? EncryptionMethod::Aes256 : EncryptionMethod::Aes128;
    expected.ownerPassword = Owner;
    expected.userPassword = askedUser;
    expected.rights = Permission::Printing;
    // qpdf's writer, like the own engine's, always lets screen readers in.
    expected.screenReadersAlways = true;
    if (operation != "protect")
        expected.inputPassword = "old-pw";
    if (operation == "change")
        expected.formerPasswords = {"old-pw"};
    const OutputCheck::Verdict verdict = OutputCheck::Check(copy, input, expected);
    QCOMPARE(verdict.sound, finding == Finding::None);
    QCOMPARE(verdict.finding, finding);
    QCOMPARE(OutputCheck::FindingText(verdict).isEmpty(), finding == Finding::None);
}

// A page whose content is zlib data labelled LZW: it decodes to different garbage each time, so
// only its stored bytes can say whether the copy holds it; the same verdict on every run.
void TestOutputCheck::aStreamThatDoesNotDecodeIsComparedAsStored_data()
{
    QTest::addColumn<bool>("beside"); // beside a plain stream the writer compresses, in an array
    QTest::newRow("the page's one stream") << false;
    QTest::newRow("one of the page's streams") << true;
}

void TestOutputCheck::aStreamThatDoesNotDecodeIsComparedAsStored()
{
    QFETCH(bool, beside);
    QTemporaryDir dir;
    const QByteArray zlib = qCompress(QByteArray("BT /F1 12 Tf 20 100 Td (mislabelled) Tj ET"), 9).mid(4);
    const QByteArray plain = "BT /F1 12 Tf 20 150 Td (plain) Tj ET";
    const auto page = [&](const QByteArray& content) {
        QList<QByteArray> objects{
            "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            QByteArray("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents ") +
                (beside ? "[5 0 R 4 0 R]" : "4 0 R") + " >>",
            "<< /Length " + QByteArray::number(content.size()) + " /Filter /LZWDecode >>\nstream\n" +
                content + "\nendstream"};
        if (beside)
            objects << "<< /Length " + QByteArray::number(plain.size()) + " >>\nstream\n" + plain +
                           "\nendstream";
        return AssemblePdf(objects);
    };
    const QString input = dir.filePath("input.pdf");
    WriteFile(input, page(zlib));
    const QString faithful = dir.filePath("faithful.pdf");
    EncryptWithQpdf(input, faithful, "", Owner, "256", RightsFor("256", PrintingOnly));
    QByteArray changedBytes = zlib;
    changedBytes[changedBytes.size() / 2] = char(changedBytes.at(changedBytes.size() / 2) ^ 0x55);
    WriteFile(dir.filePath("changed-plain.pdf"), page(changedBytes));
    const QString changed = dir.filePath("changed.pdf");
    EncryptWithQpdf(dir.filePath("changed-plain.pdf"), changed, "", Owner, "256",
                    RightsFor("256", PrintingOnly));

    OutputCheck::Expectation expected;
    expected.method = EncryptionMethod::Aes256;
    expected.ownerPassword = Owner;
    expected.rights = Permission::Printing;
    expected.screenReadersAlways = true;
    for (int run = 0; run < 8; ++run) {
        QVERIFY2(OutputCheck::Check(faithful, input, expected).sound, qPrintable(QString::number(run)));
        const OutputCheck::Verdict verdict = OutputCheck::Check(changed, input, expected);
        QVERIFY2(!verdict.sound, qPrintable(QString::number(run)));
        // Said in words a user can act on.
        QCOMPARE(OutputCheck::FindingText(verdict), QString("第 1 页与原文件不同"));
    }
}

// AES-256 adds /Extensions to the catalog; reached again through its own /Self, it is still the
// catalog, judged by the catalog's rules.
void TestOutputCheck::aCatalogThatNamesItself()
{
    QTemporaryDir dir;
    const QByteArray content = "BT /F1 12 Tf 20 100 Td (self) Tj ET";
    const QString input = dir.filePath("input.pdf");
    WriteFile(input, AssemblePdf({"<< /Type /Catalog /Pages 2 0 R /Self 1 0 R >>",
                                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                                  "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" +
                                      content + "\nendstream"}));
    const QString copy = dir.filePath("copy.pdf");
    EncryptWithQpdf(input, copy, "", Owner, "256", RightsFor("256", PrintingOnly));
    OutputCheck::Expectation expected;
    expected.method = EncryptionMethod::Aes256;
    expected.ownerPassword = Owner;
    expected.rights = Permission::Printing;
    expected.screenReadersAlways = true;
    QVERIFY(OutputCheck::Check(copy, input, expected).sound);
}

QTEST_APPLESS_MAIN(TestOutputCheck)
void TestOutputCheck::theWindowReadsAsTheFileReaderDoes_data()
{
    // Steps: "s<offset>" seek from the start, "e<offset>" from the end, "c<offset>" from here,
    // "r<length>" read, "l" find and skip the next end of line, "u" unread the last character.
    QTest::addColumn<QStringList>("steps");
    const qint64 window = qint64(WindowedSource::WindowSize);
    QTest::newRow("small reads across the window's edge")
        << QStringList{"s" + QString::number(window - 5), "r3", "r4", "r4", "u", "r2"};
    QTest::newRow("a read larger than the window")
        << QStringList{"s100", "r10", "r" + QString::number(window + 7), "r5"};
    QTest::newRow("ends of line: CR, LF, runs of both")
        << QStringList{"s0", "l", "r1", "l", "l", "r3", "s" + QString::number(window - 2), "l", "r2"};
    QTest::newRow("the end of the file") << QStringList{"e-3", "r10", "r1", "l", "e0", "l", "c-1", "r1"};
    QTest::newRow("back and forth") << QStringList{"s5000", "r100", "c-150", "r60",
                                                   "s4990", "r1",   "u",     "r20"};
}

void TestOutputCheck::theWindowReadsAsTheFileReaderDoes()
{
    QFETCH(QStringList, steps);
    // Lines of every ending, across more than two windows, ending without one.
    QByteArray bytes;
    const char* endings[] = {"\n", "\r\n", "\r", "\n\n\r", "\r\r\n\n"};
    for (int i = 0; bytes.size() < 3 * qsizetype(WindowedSource::WindowSize); ++i)
        bytes += "line " + QByteArray::number(i) + endings[i % 5];
    bytes.chop(1);
    bytes += "end";
    QTemporaryDir dir;
    const QString path = dir.filePath("lines.pdf");
    WriteFile(path, bytes);
    const std::string name = path.toStdString();
    FileInputSource reference(name.c_str());
    WindowedSource windowed(name);
    // As libqpdf does, the character unread is the one just read.
    QHash<InputSource*, char> lastRead;
    for (const QString& step : steps) {
        const qint64 value = step.mid(1).toLongLong();
        QString expected;
        QString got;
        const auto apply = [&](InputSource& source) {
            QString said;
            switch (step.at(0).toLatin1()) {
            case 's':
                source.seek(value, SEEK_SET);
                break;
            case 'e':
                source.seek(value, SEEK_END);
                break;
            case 'c':
                source.seek(value, SEEK_CUR);
                break;
            case 'r': {
                std::string buffer(size_t(value), '\0');
                const size_t read = source.read(buffer.data(), buffer.size());
                if (read > 0)
                    lastRead[&source] = buffer.at(read - 1);
                said = QString("read %1 [%2] last %3")
                           .arg(read)
                           .arg(QString::fromLatin1(
                               QByteArray(buffer.data(), qsizetype(qMin<size_t>(read, 40)))))
                           .arg(source.getLastOffset());
                break;
            }
            case 'l':
                said = QString("eol %1").arg(source.findAndSkipNextEOL());
                break;
            case 'u':
                source.unreadCh(lastRead.value(&source));
                break;
            }
            return said + QString(" at %1").arg(source.tell());
        };
        expected = apply(reference);
        got = apply(windowed);
        QCOMPARE(got, expected);
    }
}

void TestOutputCheck::aes256PasswordsOpenAsQpdfOpensThem_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("user");
    QTest::newRow("plain") << Owner << User;
    QTest::newRow("no user password") << Owner << "";
    QTest::newRow("Chinese and accents") << "主人-ünï"
                                         << "读者-çé";
    // The most a file holds: readers keep a password's first 127 bytes.
    QTest::newRow("127 bytes") << QString(127, 'o') << QString(127, 'u');
}

// The hashes worked out here against qpdf's openings of files qpdf wrote: who opens as what, and the
// one key they unlock.
void TestOutputCheck::aes256PasswordsOpenAsQpdfOpensThem()
{
    QFETCH(QString, owner);
    QFETCH(QString, user);
    QTemporaryDir dir;
    WriteSamplePdf(dir.filePath("plain.pdf"), "page text");
    const QString copy = dir.filePath("copy.pdf");
    EncryptWithQpdf(dir.filePath("plain.pdf"), copy, user, owner, "256", RightsFor("256", PrintingOnly));
    QPDF keyless;
    keyless.setPasswordIsHexKey(true);
    keyless.processFile(QFile::encodeName(copy).constData(), std::string(64, '0').c_str());
    const auto entries = R6Passwords::Read(keyless.getTrailer().getKey("/Encrypt"));
    QVERIFY(entries);
    const std::string o = owner.toStdString();
    const std::string u = user.toStdString();
    QVERIFY(R6Passwords::IsOwner(*entries, o));
    QVERIFY(!R6Passwords::IsUser(*entries, o));
    QVERIFY(R6Passwords::IsUser(*entries, u));
    QVERIFY(!R6Passwords::IsOwner(*entries, u));
    QVERIFY(!R6Passwords::IsOwner(*entries, "wrong") && !R6Passwords::IsUser(*entries, "wrong"));
    QCOMPARE(R6Passwords::IsOwner(*entries, o + "+"), o.size() >= 127);
    if (!user.isEmpty())
        QVERIFY(!R6Passwords::IsUser(*entries, ""));
    const std::string key = R6Passwords::OwnerFileKey(*entries, o);
    QCOMPARE(QString::fromStdString(QUtil::hex_encode(key)), QpdfKey(copy, owner));
    QCOMPARE(R6Passwords::UserFileKey(*entries, u), key);
    QCOMPARE(R6Passwords::PermissionsSeal(*entries, key), R6Passwords::Seal::Matches);
    QCOMPARE(R6Passwords::OpensWith(*entries, o, key), Opening::Opens::AsOwner);
    QCOMPARE(R6Passwords::OpensWith(*entries, u, key), Opening::Opens::AsUser);
    QCOMPARE(R6Passwords::OpensWith(*entries, "wrong", key), Opening::Opens::Not);
}

void TestOutputCheck::aes256KeysThatDisagreeAreRefused_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<Finding>("finding");
    // The user password matches its hash but unlocks another key: readers open it and show nothing.
    QTest::newRow("/UE unlocks another key") << "/UE" << Finding::UserPasswordFails;
    QTest::newRow("/OE unlocks another key") << "/OE" << Finding::OwnerPasswordFails;
    // /P says printing only; what /Perms seals, which some readers go by, says every right.
    QTest::newRow("/Perms seals every right") << "/Perms" << Finding::WrongRights;
}

// A copy whose passwords each match their hashes but whose keys or sealed rights disagree; libqpdf
// opens such a file as sound, and the copy check must not.
void TestOutputCheck::aes256KeysThatDisagreeAreRefused()
{
    QFETCH(QString, entry);
    QFETCH(Finding, finding);
    QTemporaryDir dir;
    const QString input = dir.filePath("input.pdf");
    WriteSamplePdf(input, "page text");
    const QString copy = dir.filePath("copy.pdf");
    EncryptWithQpdf(input, copy, User, Owner, "256", RightsFor("256", PrintingOnly));
    QByteArray pdf = ReadAll(copy);
    const QRegularExpressionMatch found =
        QRegularExpression(QRegularExpression::escape(entry) + " <([0-9a-f]+)>")
            .match(QString::fromLatin1(pdf));
    QVERIFY(found.hasMatch());
    QByteArray value = QByteArray::fromHex(found.captured(1).toLatin1());
    if (entry == "/Perms") {
        const QByteArray key = QByteArray::fromHex(QpdfKey(copy, Owner).toLatin1());
        QByteArray perms = Aes256Block(key, value, false);
        QCOMPARE(perms.mid(9, 3), QByteArray("adb"));
        perms[0] = char(0xfc); // every right in the low byte of P
        perms[1] = char(0xff);
        value = Aes256Block(key, perms, true);
    } else {
        value[0] = char(value.at(0) ^ 0x01);
    }
    pdf.replace(found.capturedStart(1), found.capturedLength(1), value.toHex());
    WriteFile(copy, pdf);

    OutputCheck::Expectation expected;
    expected.method = EncryptionMethod::Aes256;
    expected.ownerPassword = Owner;
    expected.userPassword = User;
    expected.rights = Permission::Printing;
    expected.screenReadersAlways = true;
    const OutputCheck::Verdict verdict = OutputCheck::Check(copy, input, expected);
    QVERIFY(!verdict.sound);
    QCOMPARE(verdict.finding, finding);
}

#include "test_output_check.moc"
