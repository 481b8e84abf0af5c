#include "CommandLine.h"
#include "ProtectionSettings.h"
#include "TestSupport.h"

#include <QTest>

namespace {
const PermissionSet AllPermissions = PermissionSet::fromInt(0xFF);
} // namespace

Q_DECLARE_METATYPE(ProtectionSettings)

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void engineCommand_data();
    void engineCommand();
    void eachArgumentSaysWhatItIs();
    void permissionClauseIgnoresBoxesWithoutPasswords();
    void joinCommandLine_data();
    void joinCommandLine();
    void joinFollowsKindsNotPositions();
};

void TestCommandLine::engineCommand_data()
{
    QTest::addColumn<ProtectionSettings>("settings");
    QTest::addColumn<QStringList>("tail"); // everything after "engine in output out"

    QTest::newRow("owner only, printing and copying")
        << Settings("o", "", Permission::Printing | Permission::CopyContents)
        << QStringList{"allow", "printing", "copycontents", "owner_pw", "o", "dont_ask"};
    QTest::newRow("every box, table order not keyboard order")
        << Settings("o", "", AllPermissions) << QStringList{"allow",
                                                            "printing",
                                                            "degradedprinting",
                                                            "modifycontents",
                                                            "assembly",
                                                            "copycontents",
                                                            "screenreaders",
                                                            "modifyannotations",
                                                            "fillin",
                                                            "owner_pw",
                                                            "o",
                                                            "dont_ask"};
    QTest::newRow("boxes but no passwords: no clause")
        << Settings("", "", AllPermissions) << QStringList{"dont_ask"};
    QTest::newRow("user only keeps the clause") << Settings("", "u", Permission::FillIn)
                                                << QStringList{"allow", "fillin", "user_pw", "u", "dont_ask"};
    QTest::newRow("both passwords, no boxes")
        << Settings("o", "u") << QStringList{"owner_pw", "o", "user_pw", "u", "dont_ask"};
    ProtectionSettings aes256 = Settings("管理员", "", Permission::Printing);
    aes256.Encryption = EncryptionMethod::Aes256;
    QTest::newRow("AES-256 asks the own engine for it")
        << aes256 << QStringList{"allow", "printing", "owner_pw", "管理员", "encrypt_aes256", "dont_ask"};
    QTest::newRow("password with blanks and a quote is one argument")
        << Settings(R"(my "secret" pw)", "a b")
        << QStringList{"owner_pw", R"(my "secret" pw)", "user_pw", "a b", "dont_ask"};
}

void TestCommandLine::engineCommand()
{
    QFETCH(ProtectionSettings, settings);
    QFETCH(QStringList, tail);
    const QStringList head{"/e/pdftk", "/d/a b.pdf", "output", "/d/a b（已加密）.pdf"};
    QCOMPARE(CommandLine::Texts(
                 CommandLine::BuildEngineCommand("/e/pdftk", "/d/a b.pdf", "/d/a b（已加密）.pdf", settings)),
             head + tail);
}

void TestCommandLine::eachArgumentSaysWhatItIs()
{
    using Kind = EngineArgument::Kind;
    const EngineCommand command = CommandLine::BuildEngineCommand("/e/pdftk", "/d/in.pdf", "/d/out.pdf",
                                                                  Settings("o", "u", Permission::Printing));
    const EngineCommand expected{
        {Kind::Program, "/e/pdftk"}, {Kind::Path, "/d/in.pdf"},  {Kind::Word, "output"},
        {Kind::Path, "/d/out.pdf"},  {Kind::Word, "allow"},      {Kind::Word, "printing"},
        {Kind::Word, "owner_pw"},    {Kind::OwnerPassword, "o"}, {Kind::Word, "user_pw"},
        {Kind::UserPassword, "u"},   {Kind::Word, "dont_ask"}};
    QCOMPARE(command, expected);
}

void TestCommandLine::permissionClauseIgnoresBoxesWithoutPasswords()
{
    QVERIFY(CommandLine::BuildPermissionClause(Settings("", "", AllPermissions)).isEmpty());
    QVERIFY(CommandLine::BuildPermissionClause(Settings("o", "")).isEmpty());
    QCOMPARE(CommandLine::BuildPermissionClause(Settings("o", "", Permission::DegradedPrinting)),
             (QStringList{"allow", "degradedprinting"}));
}

void TestCommandLine::joinCommandLine_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("expected");

    const QString files = R"("D:\docs\a.pdf" output "D:\docs\a（已加密）.pdf")";
    QTest::newRow("plain") << R"(C:\vornelith\pdfcn.exe)"
                           << "abc"
                           << ""
                           << R"(C:\vornelith\pdfcn.exe )" + files + " owner_pw abc dont_ask";
    QTest::newRow("engine path with a blank")
        << R"(C:\my tools\pdfcn.exe)"
        << "abc"
        << ""
        << R"("C:\my tools\pdfcn.exe" )" + files + " owner_pw abc dont_ask";
    QTest::newRow("blank") << "e"
                           << "a b"
                           << ""
                           << "e " + files + R"( owner_pw "a b" dont_ask)";
    QTest::newRow("tab") << "e"
                         << "a\tb"
                         << ""
                         << "e " + files + " owner_pw \"a\tb\" dont_ask";
    QTest::newRow("embedded quote") << "e"
                                    << R"(a"b)"
                                    << ""
                                    << "e " + files + R"( owner_pw "a\"b" dont_ask)";
    QTest::newRow("backslashes before a quote") << "e"
                                                << R"(a\\"b)"
                                                << ""
                                                << "e " + files + R"( owner_pw "a\\\\\"b" dont_ask)";
    QTest::newRow("backslash before the closing quote") << "e"
                                                        << R"(a b\)"
                                                        << ""
                                                        << "e " + files + R"( owner_pw "a b\\" dont_ask)";
    QTest::newRow("backslashes without a quote stay bare") << "e"
                                                           << R"(a\b\)"
                                                           << ""
                                                           << "e " + files + R"( owner_pw a\b\ dont_ask)";
    QTest::newRow("empty user password is not written") << "e"
                                                        << "o"
                                                        << ""
                                                        << "e " + files + " owner_pw o dont_ask";
    QTest::newRow("user password") << "e"
                                   << "o"
                                   << "u v"
                                   << "e " + files + R"( owner_pw o user_pw "u v" dont_ask)";
}

void TestCommandLine::joinCommandLine()
{
    QFETCH(QString, engine);
    QFETCH(QString, owner);
    QFETCH(QString, user);
    QFETCH(QString, expected);
    const EngineCommand command = CommandLine::BuildEngineCommand(
        engine, R"(D:\docs\a.pdf)", R"(D:\docs\a（已加密）.pdf)", Settings(owner, user));
    QCOMPARE(CommandLine::Join(command), expected);
}

void TestCommandLine::joinFollowsKindsNotPositions()
{
    using Kind = EngineArgument::Kind;
    const EngineCommand command{{Kind::Program, "e"},
                                {Kind::UserPassword, "a b"},
                                {Kind::Word, "x y"},
                                {Kind::Path, "p"},
                                {Kind::OwnerPassword, "q"}};
    QCOMPARE(CommandLine::Join(command), QString(R"(e "a b" x y "p" q)"));
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
