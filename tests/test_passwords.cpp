// Passwords for people: how each is judged for each method, what the generator makes, and the
// files that hand the passwords out.
#include "PasswordGenerator.h"
#include "PasswordHandout.h"
#include "PasswordStrength.h"
#include "TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

Q_DECLARE_METATYPE(PasswordStrength::Level)
Q_DECLARE_METATYPE(PasswordGenerator::Alphabet)

namespace {

TableRow Row(int number, const QStringList& texts)
{
    TableRow row{number, {}};
    for (const QString& text : texts)
        row.cells << TableCell{text};
    return row;
}

// Payslips by employee number; `withPasswords` rows carry one in the third column.
PasswordTable Payroll(int rows, int withPasswords = 0)
{
    QList<TableRow> table{Row(1, {"工号", "邮箱", "密码"})};
    for (int i = 0; i < rows; ++i)
        table << Row(i + 2, {QString::number(1001 + i), QString("e%1@example.com").arg(1001 + i),
                             i < withPasswords ? QString("own-pw-%1-Zq").arg(i) : QString()});
    return PasswordTable::FromRows("pay.csv", table);
}

} // namespace

class TestPasswords : public QObject
{
    Q_OBJECT
private slots:
    void strength_data();
    void strength();
    void theWordsFollowTheMethodsCost();
    void weakPasswordsOfAJob();
    void randomPasswords_data();
    void randomPasswords();
    void templates_data();
    void templates();
    void rowsWithoutAPasswordGetOne();
    void handedOutBeforeAndAfterTheJob();
    void handOutReplacesNothing();
    void passwordsThatLookLikeFormulas();
    void aFinishThatFailsKeepsEveryPassword();
};

void TestPasswords::strength_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("aes256");
    QTest::addColumn<QStringList>("known");
    QTest::addColumn<PasswordStrength::Level>("level");
    using L = PasswordStrength::Level;
    for (const bool aes256 : {false, true}) {
        const char* method = aes256 ? "AES-256" : "AES-128";
        QTest::addRow("123456, %s", method) << "123456" << aes256 << QStringList() << L::Weak;
        QTest::addRow("a date of birth, %s", method) << "19900517" << aes256 << QStringList() << L::Weak;
        QTest::addRow("password, %s", method) << "password" << aes256 << QStringList() << L::Weak;
        QTest::addRow("16 random characters, %s", method)
            << "k7Qm2xPa9RtZ4bWn" << aes256 << QStringList() << L::Strong;
        // The employee number is in the file's name: four digits more are all that is left to guess.
        QTest::addRow("a key from the name and four digits, %s", method)
            << "10014821" << aes256 << PasswordStrength::KnownFromName("/p/工资条_1001_张三.pdf") << L::Weak;
    }
    // The file holds "123456": the full-width form is no stronger than it.
    QTest::newRow("full-width digits, prepared") << "１２３４５６" << true << QStringList() << L::Weak;
}

void TestPasswords::strength()
{
    QFETCH(QString, password);
    QFETCH(bool, aes256);
    QFETCH(QStringList, known);
    QFETCH(PasswordStrength::Level, level);
    const PasswordStrength::Judgement judgement = PasswordStrength::Judge(
        password, aes256 ? EncryptionMethod::Aes256 : EncryptionMethod::Aes128, known);
    QCOMPARE(judgement.level, level);
    QVERIFY(!PasswordStrength::Words(judgement).isEmpty());
}

void TestPasswords::theWordsFollowTheMethodsCost()
{
    // AES-256's key derivation costs over a hundred times AES-128's per guess: the same password
    // lasts that much longer.
    const double ratio = PasswordStrength::GuessesPerSecond(EncryptionMethod::Aes128) /
                         PasswordStrength::GuessesPerSecond(EncryptionMethod::Aes256);
    QVERIFY2(ratio > 100, qPrintable(QString::number(ratio)));
    const auto aes128 = PasswordStrength::FromGuesses(50, EncryptionMethod::Aes128);
    const auto aes256 = PasswordStrength::FromGuesses(50, EncryptionMethod::Aes256);
    QCOMPARE(aes128.level, PasswordStrength::Level::Weak);
    QCOMPARE(aes256.level, PasswordStrength::Level::Fair);
    QCOMPARE(PasswordStrength::Words(PasswordStrength::FromGuesses(1, EncryptionMethod::Aes256)),
             QString("可在数秒内猜出"));
    QCOMPARE(PasswordStrength::Words(aes256), QString("需要数年才能猜出"));
    QVERIFY(PasswordStrength::Basis(EncryptionMethod::Aes256).contains("AES-256"));
}

void TestPasswords::weakPasswordsOfAJob()
{
    JobRequest request;
    request.settings = Settings("123456", "Tq8vLw3nRk5pXz7m");
    request.entries = {JobEntry{"/p/a.pdf"},
                       JobEntry{"/p/工资条_1002.pdf", std::nullopt, QString("10027713")},
                       JobEntry{"/p/c.pdf", std::nullopt, QString("Hp4rWq9sLx2kVb6n")},
                       JobEntry{"/p/d.pdf", std::nullopt, QString()}, // opens without one
                       JobEntry{"/p/e.pdf", std::nullopt, QString("password"), EntryOutcome::NotPdf}};
    const QList<PasswordStrength::Weakness> weak = PasswordStrength::WeakIn(request);
    QList<std::pair<int, bool>> found;
    for (const PasswordStrength::Weakness& w : weak)
        found.append({w.entry, w.owner});
    // The second file's own user password, and the owner password given once for them all; not the
    // refused file's, and not the strong ones.
    QCOMPARE(found, (QList<std::pair<int, bool>>{{1, false}, {-1, true}}));

    // A password made at random is judged by the guesses its making takes, not by how it looks.
    QList<TableAssignment> assignments(request.entries.size());
    assignments[1].generated = true;
    const auto userWeak = [&](double bits) {
        for (const PasswordStrength::Weakness& w : PasswordStrength::WeakIn(request, assignments, bits)) {
            if (w.entry == 1)
                return true;
        }
        return false;
    };
    QVERIFY(!userWeak(70));
    QVERIFY(userWeak(13.3)); // four random digits after a known key
}

void TestPasswords::randomPasswords_data()
{
    QTest::addColumn<PasswordGenerator::Alphabet>("alphabet");
    QTest::addColumn<int>("length");
    QTest::newRow("letters and digits") << PasswordGenerator::Alphabet::LettersAndDigits << 12;
    QTest::newRow("with symbols") << PasswordGenerator::Alphabet::WithSymbols << 16;
    QTest::newRow("digits") << PasswordGenerator::Alphabet::Digits << 8;
}

void TestPasswords::randomPasswords()
{
    QFETCH(PasswordGenerator::Alphabet, alphabet);
    QFETCH(int, length);
    const QString characters = PasswordGenerator::Characters(alphabet);
    if (alphabet != PasswordGenerator::Alphabet::Digits) {
        for (const QChar lookAlike : QString("0Oo1lI"))
            QVERIFY(!characters.contains(lookAlike));
    }
    PasswordGenerator::Recipe recipe;
    recipe.length = length;
    recipe.alphabet = alphabet;
    const QStringList made = PasswordGenerator::Several(2000, recipe);
    QCOMPARE(QSet<QString>(made.begin(), made.end()).size(), 2000);
    QHash<QChar, int> seen;
    for (const QString& password : made) {
        QCOMPARE(password.size(), length);
        for (const QChar c : password) {
            QVERIFY(characters.contains(c));
            ++seen[c];
        }
    }
    // Every character drawn, none far from its share: a skewed draw shows here.
    const double share = 2000.0 * length / characters.size();
    QCOMPARE(seen.size(), characters.size());
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        QVERIFY2(it.value() > share * 0.7 && it.value() < share * 1.3, qPrintable(QString(it.key())));
}

void TestPasswords::templates_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("made"); // a pattern the row 1001 gives, or a part of the refusal
    QTest::addColumn<double>("randomBits");
    QTest::newRow("a column and four digits") << "{工号}####"
                                              << "^1001\\d{4}$" << 4 * std::log2(10.0);
    QTest::newRow("by number, and characters")
        << "{2}-??"
        << "^e1001@example\\.com-[A-HJ-NP-Za-km-z2-9]{2}$" << 2 * std::log2(56.0);
    QTest::newRow("a # as it is") << "\\#{工号}#"
                                  << "^#1001\\d$" << std::log2(10.0);
    QTest::newRow("an open brace") << "{工号####"
                                   << "}" << 0.0;
    QTest::newRow("a column the table lacks") << "{部门}##"
                                              << "部门" << 0.0;
    QTest::newRow("nothing random") << "{工号}{邮箱}"
                                    << "随机" << 0.0;
}

void TestPasswords::templates()
{
    QFETCH(QString, pattern);
    QFETCH(QString, made);
    QFETCH(double, randomBits);
    const PasswordTable table = Payroll(1);
    QString error;
    const std::optional<PasswordGenerator::Pattern> parsed =
        PasswordGenerator::Pattern::Parse(pattern, table, error);
    if (!made.startsWith('^')) {
        QVERIFY(!parsed);
        QVERIFY2(error.contains(made), qPrintable(error));
        return;
    }
    QVERIFY2(parsed, qPrintable(error));
    const QString password = parsed->Fill(table.rows.first());
    QVERIFY2(QRegularExpression(made).match(password).hasMatch(), qPrintable(password));
    QCOMPARE(parsed->RandomBits(), randomBits);
}

void TestPasswords::rowsWithoutAPasswordGetOne()
{
    const PasswordTable table = Payroll(50, 5);
    const TableColumns columns{0, 2, std::nullopt};
    const QHash<int, QString> made = PasswordGenerator::ForRows(table, columns, PasswordGenerator::Recipe{});
    // The five rows with a password keep theirs; the 45 others each get a new one.
    QCOMPARE(made.size(), 45);
    QCOMPARE(QSet<QString>(made.begin(), made.end()).size(), 45);
    for (int number = 2; number <= 6; ++number)
        QVERIFY(!made.contains(number));

    QStringList files;
    for (int i = 0; i < 50; ++i)
        files << QString("/p/工资条_%1.pdf").arg(1001 + i);
    TableColumns withRecipient = columns;
    withRecipient.recipient = 1;
    const QList<TableAssignment> assigned =
        PasswordTables::Assign(table, withRecipient, files, Settings("owner-Q7w", ""), false, made);
    QCOMPARE(PasswordTables::UsableCount(assigned), 50);
    QCOMPARE(assigned.at(0).userPassword, std::optional<QString>("own-pw-0-Zq"));
    QVERIFY(!assigned.at(0).generated);
    QCOMPARE(assigned.at(10).userPassword, std::optional<QString>(made.value(12)));
    QVERIFY(assigned.at(10).generated);
    QCOMPARE(assigned.at(10).recipient, QString("e1011@example.com"));
    // What an outsider may know of the row, and never a password column.
    QVERIFY(assigned.at(0).known.contains("1001") && !assigned.at(0).known.contains("own-pw-0-Zq"));

    // A template with one random digit over 50 rows runs out of new passwords and repeats; it ends.
    PasswordGenerator::Recipe narrow;
    QString error;
    narrow.pattern = PasswordGenerator::Pattern::Parse("x#", table, error);
    QCOMPARE(PasswordGenerator::ForRows(table, columns, narrow).size(), 45);
}

void TestPasswords::handedOutBeforeAndAfterTheJob()
{
    QTemporaryDir dir;
    const mode_t mask = ::umask(0); // the files are the user's alone even where new files are not
    const auto restore = qScopeGuard([mask] { ::umask(mask); });
    JobRequest request;
    request.settings = Settings("owner-pw", "");
    request.entries = {JobEntry{"/p/=cmd.pdf", std::nullopt, QString("=1+1")},
                       JobEntry{"/p/b.pdf", std::nullopt, QString("pw,\"b\"")},
                       JobEntry{"/p/c.pdf", std::nullopt, QString("pw-c"), EntryOutcome::NotPdf},
                       JobEntry{"/p/d.pdf", std::nullopt, QString("pw-d")}};
    const QList<PasswordHandout::Row> planned = PasswordHandout::Planned(request, {});
    QCOMPARE(planned.size(), 3); // not the refused file

    const PasswordHandout::Targets targets{dir.filePath("pw.csv"), true, dir.filePath("mail.csv")};
    PasswordHandout::Files files;
    QString error;
    QVERIFY2(files.Begin(targets, planned, error), qPrintable(error));
    for (const QString& path : {targets.passwordsPath, targets.mailMergePath}) {
        struct stat status
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0600));
    }
    // Before the job, every file it may protect, with the password it will get.
    const QByteArray before = ReadAll(targets.passwordsPath);
    QVERIFY(before.startsWith("\xEF\xBB\xBF\"文件名\",\"键\",\"用户密码\",\"管理员密码\",\"副本\"\r\n"));
    QVERIFY(before.contains("\"'=cmd.pdf\",\"'=cmd\",\"=1+1\",\"owner-pw\",\"/p/=cmd（已加密）.pdf\""));
    QVERIFY(before.contains("\"pw,\"\"b\"\"\"") && before.contains("pw-d") && !before.contains("pw-c"));

    JobReport report;
    report.entries = {{"/p/=cmd.pdf", EntryOutcome::Protected},
                      {"/p/b.pdf", EntryOutcome::EngineRefused},
                      {"/p/c.pdf", EntryOutcome::NotPdf},
                      {"/p/d.pdf", EntryOutcome::ProtectedOriginalKept}};
    QVERIFY2(files.Finish(report, error), qPrintable(error));
    const QString after = QString::fromUtf8(ReadAll(targets.passwordsPath));
    QCOMPARE(after.count("\r\n"), 3);
    QVERIFY(after.contains("=1+1") && after.contains("pw-d") && !after.contains("pw,"));
    const QString mail = QString::fromUtf8(ReadAll(targets.mailMergePath));
    QCOMPARE(mail, QString("\uFEFF\"收件人\",\"附件\",\"密码\",\"文件名\"\r\n"
                           "\"\",\"/p/=cmd（已加密）.pdf\",\"=1+1\",\"'=cmd.pdf\"\r\n"
                           "\"\",\"/p/d（已加密）.pdf\",\"pw-d\",\"d.pdf\"\r\n"));
}

// A password a spreadsheet would run as a formula stays exact in a workbook's typed-text cells; in a
// CSV file it is written exactly too, but the user is told what a spreadsheet will make of it.
void TestPasswords::passwordsThatLookLikeFormulas()
{
    QTemporaryDir dir;
    JobRequest request;
    request.settings = Settings("owner-pw", "");
    const QStringList passwords{"=1+1", "+SUM(A1)", "-2", "@x", "plain 1"};
    for (const QString& password : passwords)
        request.entries << JobEntry{"/p/" + QString::number(request.entries.size()) + ".pdf", std::nullopt,
                                    password};
    const QList<PasswordHandout::Row> planned = PasswordHandout::Planned(request, {});
    const PasswordHandout::Targets workbook{dir.filePath("pw.XLSX"), true, dir.filePath("mail.xlsx")};
    QCOMPARE(PasswordHandout::FormulaWarning(workbook, planned), QString());
    PasswordHandout::Files files;
    QString error;
    QVERIFY2(files.Begin(workbook, planned, error), qPrintable(error));
    JobReport report;
    for (const JobEntry& entry : request.entries)
        report.entries.append({entry.path, EntryOutcome::Protected});
    QVERIFY2(files.Finish(report, error), qPrintable(error));
    // Read back as a spreadsheet reads it: text, no formula, every character kept.
    for (const auto& [path, column] :
         {std::pair{workbook.passwordsPath, 2}, std::pair{workbook.mailMergePath, 2}}) {
        const std::optional<PasswordTable> table = PasswordTable::Read(path, error);
        QVERIFY2(table, qPrintable(error));
        QCOMPARE(table->rows.size(), passwords.size());
        for (qsizetype i = 0; i < passwords.size(); ++i) {
            const TableCell cell = table->rows.at(i).cells.value(column);
            QCOMPARE(cell.text, passwords.at(i));
            QCOMPARE(cell.doubt, TableCell::Doubt::None);
        }
    }
    QCOMPARE(PasswordTable::Read(workbook.passwordsPath, error)->rows.at(0).cells.value(3).text,
             QString("owner-pw"));

    // The same to CSV: said, once for the files it concerns.
    const PasswordHandout::Targets csv{dir.filePath("pw.csv"), false, {}};
    QCOMPARE(PasswordHandout::FormulaWarning(csv, planned),
             QString("有 4 个文件的密码以 =、+、- 或 @ 开头：表格程序打开 CSV "
                     "文件时会把它当作公式，显示的就不是密码了；"
                     "要原样保存，请把文件名改为以 .xlsx 结尾"));
}

void TestPasswords::handOutReplacesNothing()
{
    QTemporaryDir dir;
    const QString taken = dir.filePath("mail.csv");
    WriteFile(taken, "someone's own file");
    const PasswordHandout::Targets targets{dir.filePath("pw.csv"), false, taken};
    PasswordHandout::Files files;
    QString error;
    QVERIFY(!files.Begin(targets, {}, error));
    QVERIFY2(error.contains(taken), qPrintable(error));
    QCOMPARE(ReadAll(taken), QByteArray("someone's own file"));
    // The table made a moment before is gone again: the job does not run.
    QCOMPARE(FilesIn(dir.path()), QStringList{"mail.csv"});

    // Nor through a link to somewhere else.
    QVERIFY(QFile::link(dir.filePath("elsewhere.csv"), dir.filePath("link.csv")));
    PasswordHandout::Files linked;
    QVERIFY(!linked.Begin({dir.filePath("link.csv"), false, {}}, {}, error));
    QVERIFY(!QFileInfo::exists(dir.filePath("elsewhere.csv")));
}

void TestPasswords::aFinishThatFailsKeepsEveryPassword()
{
    QTemporaryDir dir;
    JobRequest request;
    request.settings = Settings("owner-pw", "");
    request.entries = {JobEntry{"/p/a.pdf", std::nullopt, QString("pw-a")},
                       JobEntry{"/p/b.pdf", std::nullopt, QString("pw-b")}};
    JobReport report;
    report.entries = {{"/p/a.pdf", EntryOutcome::Protected}, {"/p/b.pdf", EntryOutcome::EngineRefused}};
    const QString folder = dir.filePath("out");
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + "/pw.csv";
    QString error;

    // The folder takes no new file when the job ends: the table keeps every planned password.
    PasswordHandout::Files files;
    QVERIFY2(files.Begin({path, false, {}}, PasswordHandout::Planned(request, {}), error), qPrintable(error));
    const QByteArray planned = ReadAll(path);
    QVERIFY(SetFolderWritable(folder, false));
    const bool finished = files.Finish(report, error);
    QVERIFY(SetFolderWritable(folder, true));
    QVERIFY(!finished);
    QCOMPARE(ReadAll(path), planned);
    QVERIFY(planned.contains("pw-a") && planned.contains("pw-b"));
    QCOMPARE(FilesIn(folder), QStringList{"pw.csv"});

    // Someone else's file at its name by then is left as it is.
    PasswordHandout::Files replaced;
    const QString other = folder + "/other.csv";
    QVERIFY(replaced.Begin({other, false, {}}, PasswordHandout::Planned(request, {}), error));
    QVERIFY(QFile::remove(other));
    WriteFile(other, "theirs");
    QVERIFY(!replaced.Finish(report, error));
    QCOMPARE(ReadAll(other), QByteArray("theirs"));
}

QTEST_GUILESS_MAIN(TestPasswords)
#include "test_passwords.moc"
