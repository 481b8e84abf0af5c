// Passwords the run button refuses before any job starts.
#include "PasswordRules.h"
#include "TestSupport.h"

#include <QTest>

Q_DECLARE_METATYPE(PasswordProblem)

class TestPasswordRules : public QObject
{
    Q_OBJECT
private slots:
    void passwordRules_data();
    void passwordRules();
};

void TestPasswordRules::passwordRules_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("user");
    QTest::addColumn<PasswordProblem>("problem");
    QTest::addColumn<bool>("aes256");

    QTest::newRow("ordinary") << "Owner-1"
                              << "user 2" << PasswordProblem::None << false;
    QTest::newRow("no user password") << "o"
                                      << "" << PasswordProblem::None << false;
    QTest::newRow("printable ASCII and Latin-1") << R"( ~!"#\é ÿ)"
                                                 << "" << PasswordProblem::None << false;
    // The engine takes the word typed at its prompt as the password itself.
    QTest::newRow("the engine's prompt keyword") << "PROMPT"
                                                 << "PROMPT user" << PasswordProblem::None << false;
    QTest::newRow("Chinese owner") << "密码"
                                   << "" << PasswordProblem::InvalidCharacters << false;
    QTest::newRow("Chinese user") << "o"
                                  << "密码" << PasswordProblem::InvalidCharacters << false;
    QTest::newRow("tab") << "a\tb"
                         << "" << PasswordProblem::InvalidCharacters << false;
    QTest::newRow("control range after ASCII")
        << QString(QChar(0x85)) << "" << PasswordProblem::InvalidCharacters << false;
    QTest::newRow("euro sign") << "€"
                               << "" << PasswordProblem::InvalidCharacters << false;
    QTest::newRow("same as user") << "same"
                                  << "same" << PasswordProblem::SameAsUser << false;
    QTest::newRow("empty owner") << ""
                                 << "user" << PasswordProblem::EmptyOwner << false;
    QTest::newRow("empty owner comes first") << ""
                                             << "密码" << PasswordProblem::EmptyOwner << false;
    // AES-256 takes any language, up to 32 bytes of UTF-8 (what every reader here opens).
    QTest::newRow("AES-256: Chinese, emoji") << "管理员密码🔑"
                                             << "用户" << PasswordProblem::None << true;
    QTest::newRow("AES-256: 32 bytes") << QString(10, QChar(0x5BC6)) + "xy"
                                       << "" << PasswordProblem::None << true;
    QTest::newRow("AES-256: 33 bytes")
        << QString(11, QChar(0x5BC6)) << "" << PasswordProblem::TooLong << true;
    QTest::newRow("AES-256: a long user password")
        << "o" << QString(33, 'u') << PasswordProblem::TooLong << true;
    QTest::newRow("AES-256: tab") << "a\tb"
                                  << "" << PasswordProblem::ControlCharacters << true;
    QTest::newRow("AES-256: same as user") << "同"
                                           << "同" << PasswordProblem::SameAsUser << true;
    QTest::newRow("AES-256: empty owner") << ""
                                          << "用户" << PasswordProblem::EmptyOwner << true;
}

void TestPasswordRules::passwordRules()
{
    QFETCH(bool, aes256);
    QFETCH(QString, owner);
    QFETCH(QString, user);
    QFETCH(PasswordProblem, problem);
    ProtectionSettings settings = Settings(owner, user);
    settings.Encryption = aes256 ? EncryptionMethod::Aes256 : EncryptionMethod::Aes128;
    QCOMPARE(PasswordRules::Check(settings), problem);
}

QTEST_APPLESS_MAIN(TestPasswordRules)
#include "test_password_rules.moc"
