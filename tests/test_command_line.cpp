/*
 * Checks how protection settings become the argument list for the engine, without starting a
 * process. One table-driven test compares the text of whole lists, another compares the kind
 * attached to each argument, and a third calls the permission clause builder directly. Together
 * the cases fix the order: allow with its permissions, then the passwords, owner before user, then
 * the encryption word, and dont_ask last.
 */
#include "CommandLine.h"
#include "ProtectionSettings.h"
#include "TestSupport.h"

#include <QTest>

namespace {
// The low eight bits, which give the eight permission words listed in the "every box" row.
const PermissionSet AllPermissions = PermissionSet::fromInt(0xFF);
} // namespace

// Lets QVariant carry the settings, which addColumn and QFETCH need. It has to stand at global
// scope, ahead of their first use.
Q_DECLARE_METATYPE(ProtectionSettings)

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void engineCommand_data();
    void engineCommand();
    void eachArgumentSaysWhatItIs();
    void permissionClauseIgnoresBoxesWithoutPasswords();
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
    // All eight boxes are set, yet with both passwords empty only dont_ask is left.
    QTest::newRow("boxes but no passwords: no clause")
        << Settings("", "", AllPermissions) << QStringList{"dont_ask"};
    // Either password is enough to keep the clause; it need not be the owner's.
    QTest::newRow("user only keeps the clause") << Settings("", "u", Permission::FillIn)
                                                << QStringList{"allow", "fillin", "user_pw", "u", "dont_ask"};
    // With no box set, the word allow goes too, so it never stands without a permission after it.
    QTest::newRow("both passwords, no boxes")
        << Settings("o", "u") << QStringList{"owner_pw", "o", "user_pw", "u", "dont_ask"};
    ProtectionSettings aes256 = Settings("管理员", "", Permission::Printing);
    aes256.Encryption = EncryptionMethod::Aes256;
    QTest::newRow("AES-256 asks the own engine for it")
        << aes256 << QStringList{"allow", "printing", "owner_pw", "管理员", "encrypt_aes256", "dont_ask"};
    // No quotes or escapes are added: each list element is one argument, so added characters would
    // become part of the password.
    QTest::newRow("password with blanks and a quote is one argument")
        << Settings(R"(my "secret" pw)", "a b")
        << QStringList{"owner_pw", R"(my "secret" pw)", "user_pw", "a b", "dont_ask"};
}

void TestCommandLine::engineCommand()
{
    QFETCH(ProtectionSettings, settings);
    QFETCH(QStringList, tail);
    // The part that is the same in every row. The blank and the full-width brackets in the paths
    // must not split or change them.
    const QStringList head{"/e/pdftk", "/d/a b.pdf", "output", "/d/a b（已加密）.pdf"};
    QCOMPARE(CommandLine::Texts(
                 CommandLine::BuildEngineCommand("/e/pdftk", "/d/a b.pdf", "/d/a b（已加密）.pdf", settings)),
             head + tail);
}

// The runner types passwords at prompts and rewrites paths, choosing by kind. A wrong kind would
// still pass the text comparison in engineCommand, so the kinds are compared here.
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
    // The extra parentheses around the expected list keep the macro from splitting it at its
    // comma.
    QCOMPARE(CommandLine::BuildPermissionClause(Settings("o", "", Permission::DegradedPrinting)),
             (QStringList{"allow", "degradedprinting"}));
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
