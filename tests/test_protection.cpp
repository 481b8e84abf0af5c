// The engine command line against the real engine, read back with qpdf.
#include "Engine.h"
#include "PasswordRules.h"
#include "ProtectionSettings.h"
#include "TestSupport.h"

#include <QFileInfo>

#include <QTest>
#include <algorithm>

Q_DECLARE_METATYPE(Permission)

class TestProtection : public QObject
{
    Q_OBJECT
private slots:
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
    QFile::remove(m_output);
    WriteSamplePdf(m_input);
}

bool TestProtection::Protect(const ProtectionSettings& settings, const QString& in, const QString& out)
{
    const auto run = RunAndWait(BuildEngineCommand(InstalledEngine(), in, out, settings));
    return run && run->succeeded() && QFileInfo(out).isFile();
}

void TestProtection::ownerPasswordOnly()
{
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

void TestProtection::eachBoxGrantsItsRights_data()
{
    QTest::addColumn<Permission>("permission");
    QTest::addColumn<QStringList>("rights");

    QTest::newRow("printing") << Permission::Printing << QStringList{"printhigh", "printlow"};
    QTest::newRow("degraded printing") << Permission::DegradedPrinting << QStringList{"printlow"};
    QTest::newRow("modify contents") << Permission::ModifyContents
                                     << QStringList{"modifyassembly", "modifyother"};
    QTest::newRow("assembly") << Permission::Assembly << QStringList{"modifyassembly"};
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
    QCOMPARE(report.capabilities, rights);
}

void TestProtection::passwordReachesTheEngineUnchanged_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("nearMiss");

    QTest::newRow("blanks") << "two  blanks "
                            << "two blanks";
    QTest::newRow("quotes") << R"(say "hi" it's)"
                            << R"(say hi its)";
    QTest::newRow("backslashes") << R"(a\"b\\)"
                                 << R"(a"b\)";
    QTest::newRow("shell characters") << "$HOME;`id`|*"
                                      << "";
    QTest::newRow("Latin-1") << "pässwörd"
                             << "passwort";
}

void TestProtection::passwordReachesTheEngineUnchanged()
{
    QFETCH(QString, password);
    QFETCH(QString, nearMiss);
    QVERIFY(Protect(Settings("owner", password), m_input, m_output));
    QVERIFY(InspectWithQpdf(m_output, password).userPasswordMatched);
    QVERIFY(!InspectWithQpdf(m_output, nearMiss).readable);
}

void TestProtection::engineCharacterSet_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("blank") << "a b" << true;
    QTest::newRow("tilde") << "~" << true;
    QTest::newRow("no-break space") << QString(QChar(0xA0)) << true;
    QTest::newRow("e acute") << "é" << true;
    QTest::newRow("y diaeresis") << "ÿ" << true;
    QTest::newRow("tab") << "a\tb" << false;
    QTest::newRow("delete") << QString(QChar(0x7F)) << false;
    QTest::newRow("C1 control") << QString(QChar(0x85)) << false;
    QTest::newRow("euro sign") << "€" << false;
    QTest::newRow("Chinese") << "密码" << false;
}

void TestProtection::engineCharacterSet()
{
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QCOMPARE(std::all_of(password.begin(), password.end(), IsEngineCharacter), accepted);
    QCOMPARE(Protect(Settings("x" + password, ""), m_input, m_output), accepted);
}

void TestProtection::chineseFileNameWithoutLocale()
{
    // This test runs with no locale in its environment (see the build files).
    QVERIFY(qEnvironmentVariableIsEmpty("LANG") && qEnvironmentVariableIsEmpty("LC_ALL"));
    const QString in = m_dir.filePath("中文 文档.pdf");
    const QString out = m_dir.filePath("中文 文档（已加密）.pdf");
    WriteSamplePdf(in);
    QVERIFY(Protect(Settings("owner", ""), in, out));
    QVERIFY(InspectWithQpdf(out, "owner").ownerPasswordMatched);
}

QTEST_GUILESS_MAIN(TestProtection)
#include "test_protection.moc"
