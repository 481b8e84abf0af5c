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

    QTest::newRow("ordinary") << "Owner-1"
                              << "user 2" << PasswordProblem::None;
    QTest::newRow("no user password") << "o"
                                      << "" << PasswordProblem::None;
    QTest::newRow("printable ASCII and Latin-1") << R"( ~!"#\é ÿ)"
                                                 << "" << PasswordProblem::None;
    // The engine takes the word typed at its prompt as the password itself.
    QTest::newRow("the engine's prompt keyword") << "PROMPT"
                                                 << "PROMPT user" << PasswordProblem::None;
    QTest::newRow("Chinese owner") << "密码"
                                   << "" << PasswordProblem::InvalidCharacters;
    QTest::newRow("Chinese user") << "o"
                                  << "密码" << PasswordProblem::InvalidCharacters;
    QTest::newRow("tab") << "a\tb"
                         << "" << PasswordProblem::InvalidCharacters;
    QTest::newRow("control range after ASCII")
        << QString(QChar(0x85)) << "" << PasswordProblem::InvalidCharacters;
    QTest::newRow("euro sign") << "€"
                               << "" << PasswordProblem::InvalidCharacters;
    QTest::newRow("same as user") << "same"
                                  << "same" << PasswordProblem::SameAsUser;
    QTest::newRow("empty owner") << ""
                                 << "user" << PasswordProblem::EmptyOwner;
    QTest::newRow("empty owner comes first") << ""
                                             << "密码" << PasswordProblem::EmptyOwner;
}

void TestPasswordRules::passwordRules()
{
    QFETCH(QString, owner);
    QFETCH(QString, user);
    QFETCH(PasswordProblem, problem);
    QCOMPARE(PasswordRules::Check(Settings(owner, user)), problem);
}

QTEST_APPLESS_MAIN(TestPasswordRules)
#include "test_password_rules.moc"
