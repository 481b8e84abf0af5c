// The copy check against copies an independent writer (qpdf) makes wrong on purpose: every copy
// that does not prove the passwords, rights and method asked for must be refused.
#include "OutputCheck.h"
#include "TestSupport.h"
#include "WindowedSource.h"

#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <qpdf/FileInputSource.hh>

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

} // namespace

class TestOutputCheck : public QObject
{
    Q_OBJECT
private slots:
    void wrongCopiesAreRefused_data();
    void wrongCopiesAreRefused();
    void aStreamThatDoesNotDecodeIsComparedAsStored();
    void aCatalogThatNamesItself();
    void theWindowReadsAsTheFileReaderDoes_data();
    void theWindowReadsAsTheFileReaderDoes();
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

    QTest::newRow("as asked, with a user password") << User << Owner << "128" << PrintingOnly << User << "128"
                                                    << "protect" << Finding::None;
    QTest::newRow("as asked, owner password only") << "" << Owner << "128" << PrintingOnly << ""
                                                   << "128"
                                                   << "protect" << Finding::None;
    QTest::newRow("as asked, AES-256") << User << Owner << "256" << PrintingOnly << User << "256"
                                       << "protect" << Finding::None;
    QTest::newRow("wrong owner password") << User << "someone-else"
                                          << "128" << PrintingOnly << User << "128"
                                          << "protect" << Finding::OwnerPasswordFails;
    QTest::newRow("wrong user password") << "wrong-user" << Owner << "128" << PrintingOnly << User << "128"
                                         << "protect" << Finding::UserPasswordFails;
    QTest::newRow("user password missing") << "" << Owner << "128" << PrintingOnly << User << "128"
                                           << "protect" << Finding::UserPasswordFails;
    QTest::newRow("user password equals the owner's")
        << Owner << Owner << "128" << PrintingOnly << Owner << "128"
        << "protect" << Finding::UserPasswordFails;
    QTest::newRow("a user password nobody asked for") << User << Owner << "128" << PrintingOnly << ""
                                                      << "128"
                                                      << "protect" << Finding::UserPasswordFails;
    QTest::newRow("every right where printing was asked")
        << User << Owner << "128" << Everything << User << "128"
        << "protect" << Finding::WrongRights;
    QTest::newRow("no right where printing was asked") << User << Owner << "128" << Nothing << User << "128"
                                                       << "protect" << Finding::WrongRights;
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
void TestOutputCheck::aStreamThatDoesNotDecodeIsComparedAsStored()
{
    QTemporaryDir dir;
    const QByteArray zlib = qCompress(QByteArray("BT /F1 12 Tf 20 100 Td (mislabelled) Tj ET"), 9).mid(4);
    const auto page = [&](const QByteArray& content) {
        return AssemblePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                            "<< /Length " + QByteArray::number(content.size()) +
                                " /Filter /LZWDecode >>\nstream\n" + content + "\nendstream"});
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

#include "test_output_check.moc"
