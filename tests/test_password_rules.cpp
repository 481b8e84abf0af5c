// Passwords the run button refuses before any job starts.
#include "PasswordRules.h"
#include "SaslPrep.h"
#include "TestSupport.h"

#include <QTest>

// Checks which owner and user passwords are accepted for AES-128 and AES-256, and how a typed
// password changes before AES-256 uses it. Table rows pass through Settings() into
// PasswordRules::Check and ProblemIsOwners, which give the problem and the field at fault. A
// second table holds SaslPrep::Prepare and PasswordRules::PreparedForAes256 to the same result for
// each row. The last two tests alter one settings object step by step and ask about notices that
// do not refuse the password, so the order of their lines matters. The macro lets PasswordProblem
// travel as a test column.
Q_DECLARE_METATYPE(PasswordProblem)

class TestPasswordRules : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs a slot once for each row of the slot with the same name plus _data, so the two
    // names must change together.
    void passwordRules_data();
    void passwordRules();
    void saslPrep_data();
    void saslPrep();
    void preparingChangesIsTold();
    void longPasswordsAreTold();
};

void TestPasswordRules::passwordRules_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("user");
    QTest::addColumn<PasswordProblem>("problem");
    QTest::addColumn<bool>("aes256");
    // Rows without a problem expect true as well, so the flag tells the two fields apart only when
    // there is a problem.
    QTest::addColumn<bool>("ownersField"); // the problem is said to be the owner password's

    QTest::newRow("ordinary") << "Owner-1"
                              << "user 2" << PasswordProblem::None << false << true;
    QTest::newRow("no user password") << "o"
                                      << "" << PasswordProblem::None << false << true;
    // The raw string holds both ends of printable ASCII, the space and the tilde, and finishes
    // with U+00FF, the last Latin-1 character. The quote and the backslash stand in it unescaped.
    QTest::newRow("printable ASCII and Latin-1") << R"( ~!"#\é ÿ)"
                                                 << "" << PasswordProblem::None << false << true;
    // The engine takes the word typed at its prompt as the password itself.
    QTest::newRow("the engine's prompt keyword") << "PROMPT"
                                                 << "PROMPT user" << PasswordProblem::None << false << true;
    QTest::newRow("Chinese owner") << "密码"
                                   << "" << PasswordProblem::InvalidCharacters << false << true;
    QTest::newRow("Chinese user") << "o"
                                  << "密码" << PasswordProblem::InvalidCharacters << false << false;
    QTest::newRow("tab") << "a\tb"
                         << "" << PasswordProblem::InvalidCharacters << false << true;
    // U+0085 is within Latin-1 by its number but is a control character, so a plain upper limit of
    // U+00FF would let it through.
    QTest::newRow("control range after ASCII")
        << QString(QChar(0x85)) << "" << PasswordProblem::InvalidCharacters << false << true;
    QTest::newRow("euro sign") << "€"
                               << "" << PasswordProblem::InvalidCharacters << false << true;
    QTest::newRow("same as user") << "same"
                                  << "same" << PasswordProblem::SameAsUser << false << true;
    QTest::newRow("empty owner") << ""
                                 << "user" << PasswordProblem::EmptyOwner << false << true;
    // Both passwords are at fault here. The empty owner must be the one reported, and
    // ProblemIsOwners must point to the same field.
    QTest::newRow("empty owner comes first") << ""
                                             << "密码" << PasswordProblem::EmptyOwner << false << true;
    // AES-256 takes any language, up to 127 bytes of UTF-8 (what PDF 2.0 reads).
    QTest::newRow("AES-256: Chinese") << "管理员密码"
                                      << "用户" << PasswordProblem::None << true << true;
    // SASLprep knows Unicode 3.2: a later character is unassigned there, and refused.
    QTest::newRow("AES-256: an emoji, said so") << "管理员"
                                                << "用户🔑" << PasswordProblem::Emoji << true << false;
    // A heart older than the emoji tables: SASLprep takes it and drops its selector.
    QTest::newRow("AES-256: a heart with an emoji selector")
        << QString("o%1%2").arg(QChar(0x2764), QChar(0xFE0F)) << "" << PasswordProblem::None << true << true;
    QTest::newRow("AES-128: 32 characters")
        << QString(32, 'o') << "u" << PasswordProblem::None << false << true;
    QTest::newRow("AES-128: 33 characters, of which the method keeps 32")
        << "o" << QString(33, 'u') << PasswordProblem::TooLongForAes128 << false << false;
    // U+5BC6 takes three bytes in UTF-8, so ten of them and two ASCII letters give 10 * 3 + 2 =
    // 32.
    QTest::newRow("AES-256: 32 bytes") << QString(10, QChar(0x5BC6)) + "xy"
                                       << "" << PasswordProblem::None << true << true;
    // 11 * 3 = 33 bytes is still accepted by Check; LongerThanPopplerToolsOpen is what tells of
    // such a length.
    QTest::newRow("AES-256: 33 bytes, which poppler's tools do not open")
        << QString(11, QChar(0x5BC6)) << "" << PasswordProblem::None << true << true;
    QTest::newRow("AES-256: 127 bytes") << QString(42, QChar(0x5BC6)) + "x"
                                        << "" << PasswordProblem::None << true << true;
    // 42 * 3 + 2 = 128, one byte over the limit. The row above has one letter fewer and passes at
    // 127.
    QTest::newRow("AES-256: 128 bytes") << QString(42, QChar(0x5BC6)) + "xy"
                                        << "" << PasswordProblem::TooLong << true << true;
    QTest::newRow("AES-256: a long user password")
        << "o" << QString(128, 'u') << PasswordProblem::TooLong << true << false;
    // The same tab gives InvalidCharacters under AES-128, so the problem depends on the encryption
    // method as well as on the text.
    QTest::newRow("AES-256: tab") << "a\tb"
                                  << "" << PasswordProblem::ControlCharacters << true << true;
    QTest::newRow("AES-256: same as user") << "同"
                                           << "同" << PasswordProblem::SameAsUser << true << true;
    QTest::newRow("AES-256: empty owner") << ""
                                          << "用户" << PasswordProblem::EmptyOwner << true << true;
    // Prepared as PDF 2.0 says before anything is judged.
    QTest::newRow("AES-256: full-width digits") << "１２３４５６"
                                                << "" << PasswordProblem::None << true << true;
    // The typed texts differ and become equal once the full-width digits turn into ASCII, so the
    // comparison has to use the prepared texts.
    QTest::newRow("AES-256: the same once prepared") << "１２３"
                                                     << "123" << PasswordProblem::SameAsUser << true << true;
    QTest::newRow("AES-256: a private-use character")
        << QString("a%1").arg(QChar(0xE000)) << "" << PasswordProblem::NotAllowedInPdf20 << true << true;
    QTest::newRow("AES-256: 32 bytes once prepared") << QString(32, QChar(0xFF41)) // full-width a
                                                     << "" << PasswordProblem::None << true << true;
}

void TestPasswordRules::saslPrep_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("prepared");
    QTest::addColumn<int>("problem");
    using P = SaslPrep::Problem;
    QTest::newRow("ordinary") << "Pass word"
                              << "Pass word" << int(P::None);
    QTest::newRow("full-width digits") << "１２３４５６"
                                       << "123456" << int(P::None);
    QTest::newRow("an ideographic space") << "密码　123"
                                          << "密码 123" << int(P::None);
    QTest::newRow("a soft hyphen") << QString("pass%1word").arg(QChar(0xAD)) << "password" << int(P::None);
    // Compatibility normalization turns the single character U+2163 into two letters, so a
    // prepared password can be longer than the typed one.
    QTest::newRow("a Roman numeral") << QString(QChar(0x2163)) << "IV" << int(P::None);
    QTest::newRow("empty") << ""
                           << "" << int(P::None);
    // When there is a problem the prepared text is expected to be empty, not the part before the
    // bad character.
    QTest::newRow("a control character") << QString("a%1b").arg(QChar(0x07)) << "" << int(P::Prohibited);
    QTest::newRow("a private-use character") << QString(QChar(0xE000)) << "" << int(P::Prohibited);
    QTest::newRow("an unassigned code point") << QString(QChar(0x0378)) << "" << int(P::Unassigned);
    // SASLprep refuses a text that mixes right-to-left letters with left-to-right ones; the next
    // row shows that right-to-left letters alone pass unchanged.
    QTest::newRow("Hebrew and Latin mixed")
        << QString("%1a").arg(QChar(0x05D0)) << "" << int(P::MixedDirections);
    QTest::newRow("Hebrew alone") << QString("%1%2").arg(QChar(0x05D0), QChar(0x05D1))
                                  << QString("%1%2").arg(QChar(0x05D0), QChar(0x05D1)) << int(P::None);
}

void TestPasswordRules::saslPrep()
{
    QFETCH(QString, typed);
    QFETCH(QString, prepared);
    QFETCH(int, problem);
    const SaslPrep::Prepared result = SaslPrep::Prepare(typed.toStdString());
    QCOMPARE(int(result.problem), problem);
    QCOMPARE(QString::fromStdString(result.text), prepared);
    // An empty password prepares to an empty string that is present, while a refused one gives no
    // value. Callers can therefore tell the two apart, and this line fails if they are merged.
    QCOMPARE(PasswordRules::PreparedForAes256(typed),
             problem == int(SaslPrep::Problem::None) ? std::optional<QString>(prepared) : std::nullopt);
}

void TestPasswordRules::preparingChangesIsTold()
{
    ProtectionSettings settings = Settings("１２３４５６", "");
    QVERIFY(!PasswordRules::PreparingChanges(settings)); // AES-128 prepares nothing
    settings.Encryption = EncryptionMethod::Aes256;
    QVERIFY(PasswordRules::PreparingChanges(settings));
    // ASCII digits prepare to themselves and the user password is empty, so nothing changes any
    // more.
    settings.OwnerPassword = "123456";
    QVERIFY(!PasswordRules::PreparingChanges(settings));
    // One changed password is enough: the owner's stays as it is, but the ideographic space in the
    // user's becomes an ordinary one.
    settings.UserPassword = "用户　名";
    QVERIFY(PasswordRules::PreparingChanges(settings));
}

// Longer than poppler's command-line tools open: said, by the bytes the file holds (prepared).
void TestPasswordRules::longPasswordsAreTold()
{
    ProtectionSettings settings = Settings(QString(10, QChar(0x5BC6)) + "xy", ""); // 32 bytes
    settings.Encryption = EncryptionMethod::Aes256;
    QVERIFY(!PasswordRules::LongerThanPopplerToolsOpen(settings));
    // The owner password still has 32 bytes, so the answer turns on the user password alone.
    settings.UserPassword = QString(33, 'u');
    QVERIFY(PasswordRules::LongerThanPopplerToolsOpen(settings));
    settings.UserPassword = QString(32, QChar(0xFF41)); // 96 bytes typed, 32 once prepared
    QVERIFY(!PasswordRules::LongerThanPopplerToolsOpen(settings));
    settings.Encryption = EncryptionMethod::Aes128; // no AES-128 password is longer than 32
    settings.UserPassword = QString(33, 'u');
    QVERIFY(!PasswordRules::LongerThanPopplerToolsOpen(settings));
}

void TestPasswordRules::passwordRules()
{
    QFETCH(bool, aes256);
    QFETCH(QString, owner);
    QFETCH(QString, user);
    QFETCH(PasswordProblem, problem);
    QFETCH(bool, ownersField);
    ProtectionSettings settings = Settings(owner, user);
    settings.Encryption = aes256 ? EncryptionMethod::Aes256 : EncryptionMethod::Aes128;
    QCOMPARE(PasswordRules::Check(settings), problem);
    QCOMPARE(PasswordRules::ProblemIsOwners(settings), ownersField);
}

// Runs without an application object, so the code tested here must not need one. The moc include
// after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestPasswordRules)
#include "test_password_rules.moc"
