/*
 * Turns the words of a command line into one settings object, or into a message that says why they
 * cannot be used. A single pass sorts the words into a command, paths and options, and stops at
 * the first mistake. After it come the checks on combinations, which need all the words and so do
 * not depend on the order in which options were typed. Names of rights are gathered as text during
 * the pass and turned into bits at the end, through the same table that supplies the list of names
 * for the error message and the help text. Password files and tables are not opened here: their
 * paths and column names are only carried along.
 */
#include "Arguments.h"

#include "PasswordRules.h"
#include "Rights.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <utility>

namespace Cli {

namespace {

// "--name=value" or "--name value": the value, taken from the next word where needed.
std::optional<QString> ValueOf(const QString& word, const QString& name, const QStringList& words,
                               qsizetype& i, QString& error)
{
    // There are three outcomes. A word that is some other option gives nullopt and leaves i and
    // error untouched, so Parse can try one name after another. A match gives the value. A match
    // without a value gives an empty string and sets error. With the words "--settle", "5" and i
    // at 0, the second word is returned and i becomes 1, so the caller's own ++i goes on behind
    // the value.
    QString value;
    // The '=' is part of the comparison, so an option whose name merely begins with this one does
    // not match. For "--settle=5" the name has 8 characters and the value starts at index 9.
    if (word.startsWith(name + QLatin1Char('=')))
        value = word.mid(name.size() + 1);
    else if (word != name)
        return std::nullopt;
    else if (i + 1 < words.size())
        value = words.at(++i);
    // Both "--report=" and a "--report" that is the last word end here. A following word is taken
    // as the value even if it begins with a dash, which is what lets "-" stand for standard input.
    if (value.isEmpty())
        error = QCoreApplication::translate("Cli", "%1 需要一个值").arg(name);
    return value;
}

// "--owner-password" and "--user-password", with a value or without: never taken.
bool IsPasswordItself(const QString& word)
{
    // Only the bare name or the name with '=' counts. "--owner-password-file" and
    // "--owner-password-column" share the beginning but have '-' in that place, so they pass on to
    // their own branches.
    for (const QLatin1String name : {QLatin1String("--owner-password"), QLatin1String("--user-password")}) {
        if (word == name || word.startsWith(name + QLatin1Char('=')))
            return true;
    }
    return false;
}

// The rights' names for --allow, as the one table has them.
QString RightNames()
{
    // The result goes into both the message for a wrong --allow and the help text, so a right
    // added to the table appears in both.
    QStringList names;
    for (const Rights::Right& right : Rights::Table)
        names << QString::fromLatin1(right.cliName);
    return names.join(QStringLiteral(", "));
}

} // namespace

// Gives the set of rights for a list of names, or nullopt as soon as one name is unknown, so that
// a misspelt right is never dropped silently. An empty list is valid and gives the empty set. A
// name given twice changes nothing, as its bit is already set.
std::optional<PermissionSet> RightsFor(const QStringList& words)
{
    PermissionSet rights;
    for (const QString& word : words) {
        const std::optional<size_t> found = Rights::IndexOfCliName(word.toStdString());
        if (!found)
            return std::nullopt;
        // The position in Rights::Table is the bit number: the entry at index 2 becomes 1 << 2 =
        // 4. The table's order and the values of Permission therefore have to stay in step; moving
        // a row would grant a different right from the one named.
        rights |= Permission(1u << *found);
    }
    return rights;
}

// The result holds either arguments and an empty error, or no arguments and a message for the
// user. Arguments returned for help or version have not been through the checks below the loop, so
// a caller has to look at the command before it relies on anything else in them.
Parsed Parse(const QStringList& words)
{
    Arguments arguments;
    QStringList rightWords;
    bool optionsEnded = false;
    bool commandSeen = false;
    QString error;
    // The first error ends the loop, so later words cannot replace its message. The index is also
    // moved inside the body, by ValueOf, when an option's value is a word of its own.
    for (qsizetype i = 0; i < words.size() && error.isEmpty(); ++i) {
        const QString& word = words.at(i);
        // A lone "-" is treated as a plain word, not as an option. After "--" everything is a
        // plain word, so "protect -- -x.pdf" names the file "-x.pdf". The command may come after
        // "--" too, since the first plain word is the command wherever it stands.
        if (optionsEnded || !word.startsWith(QLatin1Char('-')) || word == QLatin1String("-")) {
            // "watch" is a command but not an Operation, so it is recognised before the verbs are
            // looked up, and arguments.operation keeps its default. Once a command has been seen
            // the word is a path like any other: "protect watch" processes something called
            // "watch".
            if (!commandSeen && word == QLatin1String("watch")) {
                arguments.command = Arguments::Command::Watch;
                commandSeen = true;
            } else if (!commandSeen) {
                // A path typed without a command also ends here: it is the first plain word, so it
                // is reported as an unknown command.
                const std::optional<Operation> operation = Operations::FromVerb(word);
                if (!operation)
                    return {std::nullopt,
                            QCoreApplication::translate(
                                "Cli", "未知的命令：%1（只有 protect、change、unprotect、watch）")
                                .arg(word)};
                arguments.operation = *operation;
                commandSeen = true;
            } else {
                arguments.paths << word;
            }
            continue;
        }
        // Only the first "--" is swallowed. A second one meets optionsEnded at the top of the loop
        // and becomes a path.
        if (word == QLatin1String("--")) {
            optionsEnded = true;
        } else if (word == QLatin1String("--help") || word == QLatin1String("-h")) {
            // Returns at once, so help is available without a command or paths and whatever
            // follows is not looked at. A mistake in an earlier word still wins, because it has
            // already ended the parse.
            arguments.command = Arguments::Command::Help;
            return {arguments, {}};
        } else if (word == QLatin1String("--version")) {
            arguments.command = Arguments::Command::Version;
            return {arguments, {}};
        } else if (word == QLatin1String("--no-backup")) {
            arguments.backupOriginals = false;
        } else if (word == QLatin1String("--also-signed")) {
            arguments.alsoSigned = true;
        } else if (word == QLatin1String("--keep-dates")) {
            arguments.keepDates = true;
        } else if (word == QLatin1String("--null")) {
            arguments.nullEnded = true;
        } else if (IsPasswordItself(word)) {
            // This has to come before the last branch, which repeats the unknown word in its
            // message: "--user-password=abc" would then print the password back. The message here
            // names only the options to use instead.
            return {std::nullopt, QCoreApplication::translate(
                                      "Cli", "密码不能写在命令行上：本机的其他用户能从进程列表中读到它。"
                                             "请用 --owner-password-file 和 --user-password-file 给出密码")};
        } else if (const auto owner =
                       ValueOf(word, QStringLiteral("--owner-password-file"), words, i, error)) {
            // From here on the branches rely on ValueOf giving an engaged result for a matching
            // name even if the value is missing. The branch is then entered with an empty string,
            // and the error that was set ends the loop.
            arguments.ownerPasswordFile = *owner;
        } else if (const auto user = ValueOf(word, QStringLiteral("--user-password-file"), words, i, error)) {
            arguments.userPasswordFile = *user;
        } else if (const auto current =
                       ValueOf(word, QStringLiteral("--current-password-file"), words, i, error)) {
            arguments.currentPasswordFile = *current;
        } else if (const auto allow = ValueOf(word, QStringLiteral("--allow"), words, i, error)) {
            // Repeated --allow options add up, and empty parts are dropped, so "a,,b" gives two
            // names. Whether the names exist is decided after the loop by RightsFor.
            rightWords << allow->split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (const auto method = ValueOf(word, QStringLiteral("--encryption"), words, i, error)) {
            // An empty value also falls through to the last case. Its test of error keeps the more
            // exact message from ValueOf, that a value is needed, from being replaced. The numeric
            // options and --password-characters below do the same.
            if (*method == QLatin1String("aes128"))
                arguments.encryption = EncryptionMethod::Aes128;
            else if (*method == QLatin1String("aes256"))
                arguments.encryption = EncryptionMethod::Aes256;
            else if (error.isEmpty())
                error = QCoreApplication::translate("Cli", "--encryption 只能是 aes128 或 aes256");
        } else if (const auto report = ValueOf(word, QStringLiteral("--report"), words, i, error)) {
            arguments.reportPath = *report;
        } else if (const auto output = ValueOf(word, QStringLiteral("--output-folder"), words, i, error)) {
            arguments.outputFolder = *output;
        } else if (const auto failed = ValueOf(word, QStringLiteral("--failed-folder"), words, i, error)) {
            arguments.failedFolder = *failed;
        } else if (word == QLatin1String("--remove-originals")) {
            arguments.removeOriginals = true;
        } else if (const auto settle = ValueOf(word, QStringLiteral("--settle"), words, i, error)) {
            bool ok = false;
            arguments.settleSeconds = settle->toDouble(&ok);
            // Records that a value was typed, so that one equal to the default can still be told
            // from none at all. The help text promises a different default for network shares,
            // which a typed value must be able to override.
            arguments.settleChosen = true;
            if ((!ok || arguments.settleSeconds < 0 || arguments.settleSeconds > 86400) && error.isEmpty())
                error = QCoreApplication::translate("Cli", "--settle 需要 0 到 86400 之间的秒数");
        } else if (const auto rescan = ValueOf(word, QStringLiteral("--rescan"), words, i, error)) {
            // Unlike --settle, zero is refused here: the shortest interval between two looks at
            // the folder is a tenth of a second.
            bool ok = false;
            arguments.rescanSeconds = rescan->toDouble(&ok);
            if ((!ok || arguments.rescanSeconds < 0.1 || arguments.rescanSeconds > 86400) && error.isEmpty())
                error = QCoreApplication::translate("Cli", "--rescan 需要 0.1 到 86400 之间的秒数");
        } else if (const auto table = ValueOf(word, QStringLiteral("--passwords"), words, i, error)) {
            arguments.passwordTable = *table;
        } else if (const auto key = ValueOf(word, QStringLiteral("--key-column"), words, i, error)) {
            // Columns are kept as typed, whether a name or a number. Telling the two apart needs
            // the table, which has not been read yet.
            arguments.keyColumn = *key;
        } else if (const auto user =
                       ValueOf(word, QStringLiteral("--user-password-column"), words, i, error)) {
            arguments.userPasswordColumn = *user;
        } else if (const auto owner =
                       ValueOf(word, QStringLiteral("--owner-password-column"), words, i, error)) {
            arguments.ownerPasswordColumn = *owner;
        } else if (const auto current =
                       ValueOf(word, QStringLiteral("--current-password-column"), words, i, error)) {
            arguments.currentPasswordColumn = *current;
        } else if (word == QLatin1String("--generate-passwords")) {
            arguments.generatePasswords = true;
        } else if (const auto length = ValueOf(word, QStringLiteral("--password-length"), words, i, error)) {
            // The upper bound is the AES-128 limit whatever --encryption says, so a length that is
            // accepted does not depend on which of the two options came first. The message takes
            // its numbers from the same constants as the test.
            bool ok = false;
            arguments.passwordLength = length->toInt(&ok);
            if ((!ok || arguments.passwordLength < BuildSettings::GeneratedPasswordMinLength ||
                 arguments.passwordLength > PasswordRules::Aes128MaxBytes) &&
                error.isEmpty())
                error = QCoreApplication::translate("Cli", "--password-length 需要 %1 到 %2 之间的整数")
                            .arg(BuildSettings::GeneratedPasswordMinLength)
                            .arg(PasswordRules::Aes128MaxBytes);
        } else if (const auto characters =
                       ValueOf(word, QStringLiteral("--password-characters"), words, i, error)) {
            if (*characters == QLatin1String("letters"))
                arguments.passwordCharacters = PasswordGenerator::Alphabet::LettersAndDigits;
            else if (*characters == QLatin1String("symbols"))
                arguments.passwordCharacters = PasswordGenerator::Alphabet::WithSymbols;
            else if (*characters == QLatin1String("digits"))
                arguments.passwordCharacters = PasswordGenerator::Alphabet::Digits;
            else if (error.isEmpty())
                error = QCoreApplication::translate(
                    "Cli", "--password-characters 只能是 letters、symbols 或 digits");
        } else if (const auto pattern =
                       ValueOf(word, QStringLiteral("--password-template"), words, i, error)) {
            arguments.passwordTemplate = *pattern;
        } else if (const auto written = ValueOf(word, QStringLiteral("--write-passwords"), words, i, error)) {
            arguments.writePasswords = *written;
        } else if (word == QLatin1String("--include-owner-passwords")) {
            arguments.includeOwnerPasswords = true;
        } else if (const auto merge = ValueOf(word, QStringLiteral("--mail-merge"), words, i, error)) {
            arguments.mailMerge = *merge;
        } else if (const auto recipient =
                       ValueOf(word, QStringLiteral("--recipient-column"), words, i, error)) {
            arguments.recipientColumn = *recipient;
        } else if (word == QLatin1String("--require-strong")) {
            arguments.requireStrong = true;
        } else if (word == QLatin1String("--no-user-password")) {
            arguments.noUserPassword = true;
        } else if (word == QLatin1String("--no-header")) {
            arguments.noHeader = true;
        } else if (word == QLatin1String("--others-use-typed-password")) {
            arguments.othersUseGiven = true;
        } else {
            error = QCoreApplication::translate("Cli", "未知的选项：%1").arg(word);
        }
    }
    // Errors found inside the loop are reported before any check on combinations, because the
    // settings are incomplete once the loop has stopped early.
    if (!error.isEmpty())
        return {std::nullopt, error};
    if (!commandSeen)
        return {std::nullopt,
                QCoreApplication::translate(
                    "Cli", "缺少命令：sealwright-cli protect|change|unprotect [选项] 文件或文件夹...")};
    // This holds for watch as well, whose folder is its one path. Except for that folder, nothing
    // here asks whether a path exists.
    if (arguments.paths.isEmpty())
        return {std::nullopt, QCoreApplication::translate("Cli", "没有给出要处理的文件或文件夹")};
    // Everything in this list has a meaning only for the rows of a table. The template belongs
    // here because it can take text from a row's columns. Later checks build on this one: wherever
    // a column is given, a table is known to be given too.
    const bool tableOptions = !arguments.keyColumn.isEmpty() || !arguments.userPasswordColumn.isEmpty() ||
                              !arguments.ownerPasswordColumn.isEmpty() ||
                              !arguments.currentPasswordColumn.isEmpty() || arguments.othersUseGiven ||
                              arguments.noHeader || !arguments.recipientColumn.isEmpty() ||
                              !arguments.passwordTemplate.isEmpty();
    if (arguments.passwordTable.isEmpty() && tableOptions)
        return {std::nullopt, QCoreApplication::translate("Cli", "表格的列只能和 --passwords 一起给出")};
    const bool watch = arguments.command == Arguments::Command::Watch;
    if (!watch && (!arguments.failedFolder.isEmpty() || arguments.removeOriginals))
        return {std::nullopt,
                QCoreApplication::translate("Cli", "--failed-folder 和 --remove-originals 只用于 watch")};
    // The folder has to exist already when the arguments are parsed. Refusing the table is enough
    // to refuse the column options as well, since columns without a table were turned away above.
    if (watch) {
        if (arguments.paths.size() != 1 || !QFileInfo(arguments.paths.first()).isDir())
            return {std::nullopt, QCoreApplication::translate("Cli", "watch 需要一个要监视的文件夹")};
        if (arguments.outputFolder.isEmpty())
            return {std::nullopt, QCoreApplication::translate("Cli", "watch 需要 --output-folder")};
        if (!arguments.passwordTable.isEmpty() || !arguments.currentPasswordFile.isEmpty())
            return {std::nullopt,
                    QCoreApplication::translate("Cli", "watch 只加密：不取表格中的密码，也不取当前密码")};
        if (arguments.generatePasswords || !arguments.writePasswords.isEmpty() ||
            !arguments.mailMerge.isEmpty())
            return {std::nullopt, QCoreApplication::translate(
                                      "Cli", "watch 使用给出的密码：不生成密码，也不写密码表或邮件合并文件")};
    }
    // With an output folder the originals stay as they are, so there is no backup to leave out.
    // Refusing the pair keeps a user from expecting that the originals will be deleted.
    if (!arguments.outputFolder.isEmpty() && !arguments.backupOriginals)
        return {std::nullopt,
                QCoreApplication::translate(
                    "Cli", "--no-backup 不能和 --output-folder 一起给出：写到输出文件夹时原文件从不改动")};
    const Operation operation = arguments.operation;
    // Counts only passwords the user supplies, from a file or a column. Generated ones are left
    // out and have their own check for unprotect further down.
    const bool newPasswords =
        !arguments.ownerPasswordFile.isEmpty() || !arguments.userPasswordFile.isEmpty() ||
        !arguments.userPasswordColumn.isEmpty() || !arguments.ownerPasswordColumn.isEmpty();
    // Either source of a user password contradicts a request for none. Owner passwords are not
    // affected, as they still guard the rights.
    if (arguments.noUserPassword &&
        (!arguments.userPasswordFile.isEmpty() || !arguments.userPasswordColumn.isEmpty()))
        return {
            std::nullopt,
            QCoreApplication::translate(
                "Cli", "--no-user-password 不能和 --user-password-file 或 --user-password-column 一起给出")};
    // The raw words of --allow are tested and not the finished set, because the names have not
    // been looked up yet. So "unprotect --allow nonsense" is told that rights do not apply, not
    // that the name is wrong.
    if (operation == Operation::Unprotect &&
        (newPasswords || !rightWords.isEmpty() || arguments.noUserPassword))
        return {std::nullopt, QCoreApplication::translate(
                                  "Cli", "unprotect 不设置新密码或权限：只需 --current-password-file")};
    if (operation == Operation::Protect &&
        (!arguments.currentPasswordFile.isEmpty() || !arguments.currentPasswordColumn.isEmpty()))
        return {std::nullopt, QCoreApplication::translate(
                                  "Cli", "当前密码只用于 change 和 unprotect：protect 的文件还没有密码")};
    // True if the passwords will be written somewhere the user can find them. Both the refusal for
    // unprotect and the requirement for generated passwords use it.
    const bool handsOut = !arguments.writePasswords.isEmpty() || !arguments.mailMerge.isEmpty();
    if (operation == Operation::Unprotect &&
        (arguments.generatePasswords || handsOut || arguments.requireStrong))
        return {std::nullopt,
                QCoreApplication::translate("Cli", "unprotect 不设置新密码：不生成、不写出也不评判密码")};
    // A user password column is allowed together with generation, because generation then fills
    // only the rows whose cell is empty. A password file would leave no file without a password,
    // so nothing would remain to generate.
    if (arguments.generatePasswords && (!arguments.userPasswordFile.isEmpty() || arguments.noUserPassword))
        return {std::nullopt,
                QCoreApplication::translate(
                    "Cli",
                    "--generate-passwords 为没有用户密码的文件生成密码：不能再给出 --user-password-file "
                    "或 --no-user-password")};
    // Passwords nobody was told would lock the copies for good.
    if (arguments.generatePasswords && !handsOut)
        return {std::nullopt, QCoreApplication::translate(
                                  "Cli", "生成的密码要写到某处：请给出 --write-passwords 或 --mail-merge")};
    // Together with the earlier check on table options, a template needs both a table and
    // generation.
    if (!arguments.passwordTemplate.isEmpty() && !arguments.generatePasswords)
        return {std::nullopt, QCoreApplication::translate(
                                  "Cli", "--password-template 只能和 --generate-passwords 一起给出")};
    // The comparison refuses exactly one of the two and accepts both or neither. The table named
    // in the message needs no test of its own: a recipient column without --passwords has already
    // been refused.
    if (arguments.mailMerge.isEmpty() != arguments.recipientColumn.isEmpty())
        return {std::nullopt,
                QCoreApplication::translate("Cli", "--mail-merge 需要 --passwords 和 --recipient-column")};
    if (arguments.includeOwnerPasswords && arguments.writePasswords.isEmpty())
        return {std::nullopt, QCoreApplication::translate(
                                  "Cli", "--include-owner-passwords 只能和 --write-passwords 一起给出")};
    // A table gives each file its new user password, or for unprotect its current one; with
    // generation, rows without one get it made.
    const bool tableGives = operation == Operation::Unprotect
                                ? !arguments.currentPasswordColumn.isEmpty()
                                : !arguments.userPasswordColumn.isEmpty() || arguments.generatePasswords;
    // For example, protect with a table, a key column and --generate-passwords passes without a
    // user password column, since every row then gets a generated password. Without
    // --generate-passwords the same call is refused, because the table would have nothing to give.
    if (!arguments.passwordTable.isEmpty() && (arguments.keyColumn.isEmpty() || !tableGives))
        return {std::nullopt, operation == Operation::Unprotect
                                  ? QCoreApplication::translate(
                                        "Cli", "--passwords 需要 --key-column 和 --current-password-column")
                                  : QCoreApplication::translate(
                                        "Cli", "--passwords 需要 --key-column 和 --user-password-column")};
    // Without --allow the list is empty and the result is the empty set, not nullopt, so leaving
    // the option out grants no right by name and is no error.
    const std::optional<PermissionSet> rights = RightsFor(rightWords);
    if (!rights)
        return {std::nullopt, QCoreApplication::translate("Cli", "--allow 只能是：%1").arg(RightNames())};
    arguments.rights = *rights;
    // With AES-256 this right is granted whether or not it was named, so --allow cannot withhold
    // it. The step follows the assignment of the typed rights, which would otherwise overwrite it.
    if (arguments.encryption == EncryptionMethod::Aes256)
        arguments.rights |= Permission::ScreenReaders;
    return {arguments, {}};
}

// Gives the whole help as one translatable text with the names of the rights filled in. Defaults
// and ranges, such as the 8 to 32 for a password's length, are written out in the text, so a
// change to those values has to be made here as well.
QString HelpText()
{
    // The raw string ends at the first closing parenthesis followed by a straight quote, so the
    // text must not contain that pair. A percent sign followed by a digit is a place marker for
    // arg(); the one in the list of symbols is harmless because '&' follows it. Translations are
    // found by the entire source text, so any edit here needs its translations updated.
    return QCoreApplication::translate("Cli", R"(用法：sealwright-cli protect [选项] 文件或文件夹...
      sealwright-cli change --current-password-file 文件 [选项] 文件或文件夹...
      sealwright-cli unprotect --current-password-file 文件 [选项] 文件或文件夹...
      sealwright-cli watch --output-folder 文件夹 [选项] 要监视的文件夹

protect   给 PDF 文件加上密码保护，每个文件旁边写出“<文件名>（已加密）.pdf”。
change    用管理员密码打开已加密的文件，换上新的密码、权限和加密方式，
          写出“<文件名>（已改密码）.pdf”。
unprotect 用管理员密码打开已加密的文件，写出不带任何密码的“<文件名>（已解除密码）.pdf”。
watch     一直运行（直到 Ctrl+C 或 SIGTERM），把出现在文件夹（包括子文件夹）中的每个 PDF
          文件完整写好后加密到输出文件夹；已处理的文件记在工作目录中，重新启动后不会重复处理。
副本通过检查后，原文件保留为备份（*.bak），或在 --no-backup 时删除；没有副本会覆盖已有的文件。
文件夹中的 PDF 文件（包括子文件夹）都会处理，本程序写出的副本除外。

选项：
  --owner-password-file 文件   从文件的第一行读取（新的）管理员密码（- 表示标准输入）
  --user-password-file 文件    从文件的第一行读取（新的）用户密码（- 表示标准输入）
  --no-user-password           不设用户密码：副本无需密码即可打开（只有改变权限需要管理员密码）
  --current-password-file 文件 change 和 unprotect：文件现在的密码，每行一个，依次尝试
                               （- 表示标准输入的其余各行）；需要管理员密码
  --allow 权限[,权限...]       读者保留的权限：%1
  --encryption aes128|aes256   加密方式（默认 aes128）
  --no-backup                  成功后删除原文件，不保留备份
  --output-folder 文件夹       副本写到这个文件夹中，用原文件的名称，保持所给文件夹的子文件夹结构；
                               原文件不改名、不移动、不删除（文件夹不存在时会新建）
  --settle 秒数                watch：文件大小和时间这么久不变、且没有程序在写它时才处理（默认 3；
                               网络共享和 FUSE 磁盘上默认 30）
  --rescan 秒数                watch：除了系统的通知，每隔这么久查看一次文件夹（默认 10）
  --failed-folder 文件夹       watch：加密失败的文件移到这里（默认留在原处）
  --remove-originals           watch：副本通过全部检查后删除原文件（默认保留）
  --also-signed                带数字签名的文件也处理（签名将失效；原文件总是保留）
  --keep-dates                 副本使用原文件的修改时间和访问时间
  --null                       每个文件的三项（结果、路径、原因）各以 NUL 结尾，原样输出，
                               供脚本读取（如 find -print0）；默认一行一个文件，以制表符分隔，
                               路径中的制表符显示为 ⇥，换行显示为 ⏎
  --report 文件.csv            把结果写成新的 CSV 文件（- 表示标准输出；watch 接着写自己的报告）
  --passwords 表格             每个文件使用表格中自己的密码（CSV、XLSX 或 ODS）
  --key-column 列              表格中对应文件名的列（列名，或从 1 开始的列号）
  --user-password-column 列    表格中（新的）用户密码所在的列
  --owner-password-column 列   表格中（新的）管理员密码所在的列（不给出时都使用上面的管理员密码）
  --current-password-column 列 表格中文件现在的密码所在的列（change 和 unprotect）
  --others-use-typed-password  表格中没有的文件使用上面给出的密码
  --no-header                  表格没有列名：第一行也是数据（列只能用列号给出）
  --generate-passwords         为没有用户密码的文件各生成一个随机密码（表格中密码为空的行；没有表格时
                               每个文件）；需要 --write-passwords 或 --mail-merge
  --password-length 长度       生成的密码的长度（默认 12，8 到 32）
  --password-characters 字符   letters（字母和数字，不含 0、O、o、1、l、I；默认）、symbols（另加 !#$%&*?）
                               或 digits
  --password-template 模板     按模板生成：{列} 是这一行该列的内容，# 是一位随机数字，? 是一个随机字母或
                               数字，\ 使下一个字符照原样出现（例如 {工号}####）
  --write-passwords 文件.csv   把每个副本的密码写到这个新文件：文件名、键、用户密码、副本（只有自己可读，
                               不覆盖已有的文件）
  --include-owner-passwords    密码表中也写出管理员密码
  --mail-merge 文件.csv        写出邮件合并文件：收件人、附件（副本的路径）、密码、文件名（只有自己可读）
  --recipient-column 列        表格中收件人（电子邮件地址）所在的列
  --require-strong             有弱密码（一年内能猜出）时不运行任务，不改动任何文件（默认只警告）
  -h, --help                   显示本帮助
  --version                    显示版本

密码从不写在命令行或环境变量中：本机的其他用户能从进程列表中读到它们。
没有给出密码文件、而标准输入是终端时，会提示输入密码（不回显）；新密码输入两次。
每个新密码都按拿到副本的人离线猜测来评判：弱密码在标准错误上警告，只写文件名，从不写密码。

标准输出：每个文件一行：protected（或 changed、unprotected）、failed 或 skipped，文件路径，
原因（以制表符分隔）；用哪个当前密码打开了文件只写它的序号或表格行号，从不写密码本身。
按 Ctrl+C 或发送 SIGTERM 会在当前文件完成后停止；其余文件不处理。

退出状态：0 全部完成；1 有文件未完成；2 用法错误或无法运行；3 另一个任务正在进行。)")
        .arg(RightNames());
}

} // namespace Cli
