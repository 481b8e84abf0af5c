/*
 * Turns job outcomes, notices and password problems into the texts the user reads, and into CSV.
 * The texts build on each other: a cause goes in brackets inside a notice, notices join an entry's
 * reason, and the reason fills both the detail lines and the report's rows. Report headers can be
 * recognised again later, so the header's source text and byte order mark are shared by the
 * writing and the checking side. Nothing here changes a report; the functions only read what they
 * are given.
 */
#include "JobTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTranslator>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace JobTexts {

QString CompletionText()
{
    return Operations::CompletionText(Operation::Protect);
}

QString CompletionTextFor(const JobReport& report)
{
    const bool protect = report.operation == Operation::Protect;
    QString text = Operations::CompletionText(report.operation);
    // Without backups, an original that stays is news; with them, every original does.
    const int kept = report.backupOriginals ? 0 : report.originalsKeptForAReason();
    // An original still under its own name is news either way: it is not protected.
    const int left = report.originalsLeftInPlace();
    // Each count of zero drops its sentence, so this is empty when no original needs a mention.
    const QString keptText =
        (kept == 0
             ? QString()
             : QCoreApplication::translate("OutcomeTexts", "另有 %1 个原文件已保留为备份。").arg(kept)) +
        (left == 0 ? QString()
                   : QCoreApplication::translate("OutcomeTexts",
                                                 "另有 %1 个原文件无法改名为备份，仍以原名留在原处。")
                         .arg(left));
    // An empty report takes this path too, as 0 equals 0.
    if (report.protectedFiles() == report.entries.size())
        return keptText.isEmpty() ? text : text + QLatin1Char('\n') + keptText;
    // A stop is what the user did; the end message says so first, and what was left.
    if (report.any(EntryOutcome::NotProcessed) && !report.any(EntryOutcome::Interrupted)) {
        const int left = report.count(EntryOutcome::NotProcessed);
        // skippedFiles() includes the entries not processed, which have their own figure here.
        // With 5 skipped in all and 3 of them not processed, 2 are reported as skipped and 3 as
        // left.
        const int skipped = report.skippedFiles() - left;
        // The short form is used only when failures and skips are both zero; otherwise all four
        // figures are given, so they add up to the number of entries.
        const QString stopped =
            report.failedFiles() == 0 && skipped == 0
                ? (protect ? QCoreApplication::translate("OutcomeTexts",
                                                         "加密已停止。已加密 %1 个文件，其余 %2 个未处理。")
                           : QCoreApplication::translate("OutcomeTexts",
                                                         "已停止。已完成 %1 个文件，其余 %2 个未处理。"))
                      .arg(report.protectedFiles())
                      .arg(left)
                : (protect ? QCoreApplication::translate(
                                 "OutcomeTexts",
                                 "加密已停止。已加密 %1 个文件，失败 %2 个，跳过 %3 个，其余 %4 个未处理。")
                           : QCoreApplication::translate(
                                 "OutcomeTexts",
                                 "已停止。已完成 %1 个文件，失败 %2 个，跳过 %3 个，其余 %4 个未处理。"))
                      .arg(report.protectedFiles())
                      .arg(report.failedFiles())
                      .arg(skipped)
                      .arg(left);
        return stopped + keptText;
    }
    text += QLatin1Char('\n');
    // Rank 0 means no headline has been chosen yet. The lowest positive rank wins, and among
    // equals the first entry's stays: ranks 0, 5, 3, 3 end with the headline of the third entry.
    int rank = 0;
    QString headline;
    for (const EntryReport& entry : report.entries) {
        const int entryRank = JobOutcome::HeadlineRank(entry.outcome);
        if (entryRank > 0 && (rank == 0 || entryRank < rank)) {
            rank = entryRank;
            headline = JobOutcome::Headline(entry.outcome);
        }
    }
    text += headline;
    text +=
        (protect ? QCoreApplication::translate("OutcomeTexts", "成功加密 %1 个文件，失败 %2 个，跳过 %3 个。")
                 : QCoreApplication::translate("OutcomeTexts", "已完成 %1 个文件，失败 %2 个，跳过 %3 个。"))
            .arg(report.protectedFiles())
            .arg(report.failedFiles())
            .arg(report.skippedFiles());
    return text + keptText;
}

QString CauseText(const EntryCause& cause)
{
    // A system error number takes precedence over the detail text, which is used only when the
    // number is 0.
    if (cause.error != 0) {
        // In the user's language where the system has one; the GNU call returns its own buffer or ours.
        char buffer[256];
        // The system's message comes in the locale's encoding, hence fromLocal8Bit. Only the
        // returned pointer may be read, since the buffer can be left unfilled.
        return QString::fromLocal8Bit(::strerror_r(cause.error, buffer, sizeof buffer));
    }
    return cause.detail;
}

namespace {

QString InBrackets(const QString& words)
{
    // An unknown cause adds nothing, rather than an empty pair of brackets.
    return words.isEmpty() ? QString() : QCoreApplication::translate("OutcomeTexts", "（%1）").arg(words);
}

} // namespace

QString NoticeText(const EntryNotice& notice)
{
    switch (notice.kind) {
    case EntryNotice::Kind::OriginalLeftInPlace:
        // This sentence already names the cause, so the system's own message is not added.
        if (notice.error == EEXIST)
            return QCoreApplication::translate("OutcomeTexts", "备份文件名已被占用，原文件仍在原处");
        // Only the error number is filled in. If it is 0, the cause text is empty and the brackets
        // disappear with it.
        return QCoreApplication::translate("OutcomeTexts", "原文件无法改为备份文件名，仍在原处") +
               InBrackets(CauseText({{}, notice.error, {}}));
    case EntryNotice::Kind::OriginalNotRemoved:
        return QCoreApplication::translate("OutcomeTexts", "原文件无法删除，已保留为备份") +
               InBrackets(CauseText({{}, notice.error, {}}));
    case EntryNotice::Kind::OriginalKeptSigned:
        return QCoreApplication::translate("OutcomeTexts",
                                           "原文件带有数字签名，加密后的文件不再带有有效签名；原文件已保留");
    case EntryNotice::Kind::OriginalKeptPdfA:
        return QCoreApplication::translate(
            "OutcomeTexts", "原文件为 PDF/A 归档文件，加密后的文件不再符合 PDF/A；原文件已保留");
    }
    // The switch has no default, so a compiler that checks enumerations can point out a new kind
    // that has no text. Such a kind would end up here and give an empty notice.
    return {};
}

QString OpenedWithText(const OpenedWith& opened)
{
    const QString who = opened.asOwner ? QCoreApplication::translate("OutcomeTexts", "管理员密码")
                                       : QCoreApplication::translate("OutcomeTexts", "打开密码");
    // The most exact source is named first: a table row, then a line of the password file, then
    // the position among the candidates. Rows and lines count from 1, so 0 means the password did
    // not come from there.
    if (opened.tableRow > 0)
        return QCoreApplication::translate("OutcomeTexts", "表格第 %1 行的密码是它的%2")
            .arg(opened.tableRow)
            .arg(who);
    // By the line an editor shows, not by the count of passwords: blank lines are passed over.
    if (opened.line > 0)
        return QCoreApplication::translate("OutcomeTexts", "密码文件第 %1 行的密码是它的%2")
            .arg(opened.line)
            .arg(who);
    return QCoreApplication::translate("OutcomeTexts", "第 %1 个密码是它的%2").arg(opened.candidate).arg(who);
}

QString ReasonFor(const EntryReport& entry)
{
    // The order is fixed: outcome with its cause in brackets, then the password that opened the
    // file, then each notice, parted by the translated semicolon.
    QString reason =
        JobOutcome::ReasonText(entry.outcome, entry.operation) + InBrackets(CauseText(entry.cause));
    if (entry.openedWith)
        reason += QCoreApplication::translate("OutcomeTexts", "；") + OpenedWithText(*entry.openedWith);
    for (const EntryNotice& notice : entry.notices)
        reason += QCoreApplication::translate("OutcomeTexts", "；") + NoticeText(notice);
    return reason;
}

bool NeedsAttention(const EntryReport& entry)
{
    // A successful entry is listed as well if it carries a notice, for example that its original
    // was kept.
    return JobOutcome::NeedsAttention(entry.outcome) || !entry.notices.isEmpty();
}

QString OneLine(const QString& path)
{
    QString line = path;
    // A file name may contain line breaks, which would split one entry over several lines. Each is
    // replaced by a visible return symbol, so "\r\n" becomes two of them. The result is for
    // display and no longer opens the file.
    return line.replace(QLatin1Char('\r'), QChar(0x23CE)).replace(QLatin1Char('\n'), QChar(0x23CE));
}

QString DetailTextFor(const JobReport& report)
{
    QStringList lines;
    for (const EntryReport& entry : report.entries) {
        if (NeedsAttention(entry))
            lines << OneLine(entry.path) + QCoreApplication::translate("OutcomeTexts", "：") +
                         ReasonFor(entry);
    }
    return lines.join(QLatin1Char('\n'));
}

QStringList ResultFields(const EntryReport& entry)
{
    const QFileInfo file(entry.path);
    // The order must match the first four columns of CsvHeaderSource; Csv() adds the fifth, the
    // full path.
    return {OneLine(file.fileName()), OneLine(QDir::toNativeSeparators(file.path())),
            JobOutcome::ResultWord(entry.outcome, entry.operation), ReasonFor(entry)};
}

namespace {

QString CsvField(const QString& field, bool exact)
{
    // A spreadsheet may run a cell that starts with one of these characters as a formula, even
    // when the field is quoted.
    static const QString FormulaStarts = QStringLiteral("=+-@\t\r");
    QString quoted = field;
    // Only the first character counts: "=1.pdf" becomes "'=1.pdf", while "a=1.pdf" stays as it is.
    // With `exact` the text is kept unchanged, for values that must be read back as they were.
    if (!exact && !quoted.isEmpty() && FormulaStarts.contains(quoted.front()))
        quoted.prepend(QLatin1Char('\''));
    // Inner quotes are doubled and every field is enclosed, so commas and line breaks inside it do
    // not end it: a"b is written as "a""b".
    return QLatin1Char('"') + quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

namespace {

// Stored untranslated, so that it can be compared as well as translated. The quotes are part of
// the text, so the header does not pass through CsvField, and a translation has to keep them.
const char* const CsvHeaderSource =
    QT_TRANSLATE_NOOP("OutcomeTexts", "\"文件名\",\"所在文件夹\",\"结果\",\"原因\",\"完整路径\"");
constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

} // namespace

bool IsReportHeader(QByteArrayView firstLine)
{
    // Csv() puts the mark first, so a line without it is not taken for a report's header, even if
    // the words match.
    if (!firstLine.startsWith(ByteOrderMark))
        return false;
    // The mark is 3 bytes long. Trimming removes the line ending, which the caller may leave on
    // the line.
    const QString header = QString::fromUtf8(firstLine.sliced(3)).trimmed();
    // The English one too: a report is replaced whichever language wrote it.
    QTranslator english;
    // This translator is loaded but not installed, so the program's own language stays as it is.
    // If loading fails, only the source text is recognised.
    const bool hasEnglish = english.load(QStringLiteral(":/i18n/sealwright_en.qm"));
    return header == QString::fromUtf8(CsvHeaderSource) ||
           (hasEnglish && header == english.translate("OutcomeTexts", CsvHeaderSource));
}

QByteArray Csv(const JobReport& report)
{
    // The header is written in the current language. IsReportHeader knows the source text and the
    // English one, so a further language would have to be added there.
    QStringList lines{QCoreApplication::translate("OutcomeTexts", CsvHeaderSource)};
    for (const EntryReport& entry : report.entries) {
        QStringList fields = ResultFields(entry);
        // The path is added without OneLine, so line breaks in it are kept inside the quoted
        // field, unlike in the first two columns.
        fields << entry.path;
        for (QString& field : fields)
            field = CsvField(field, false);
        lines << fields.join(QLatin1Char(','));
    }
    // Rows are parted by CRLF and the last one is ended by it too, so a report without entries is
    // still a complete header line.
    return ByteOrderMark + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

// Writes the rows as given, with no header of its own; the caller supplies one as the first row if
// it wants it. `exact` holds column indexes counted from 0: with {1}, "=abc" in the second column
// stays "=abc", while in the first it gains an apostrophe.
QByteArray CsvDocument(const QList<QStringList>& rows, const QList<int>& exact)
{
    QStringList lines;
    for (const QStringList& row : rows) {
        QStringList fields;
        for (qsizetype i = 0; i < row.size(); ++i)
            fields << CsvField(row.at(i), exact.contains(int(i)));
        lines << fields.join(QLatin1Char(','));
    }
    return ByteOrderMark + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

QString NoFilesRefusal()
{
    return QCoreApplication::translate("JobTexts", "请选择要保护的pdf文档");
}

QString NoCurrentPasswordRefusal()
{
    return QCoreApplication::translate("JobTexts",
                                       "请输入文件现在的管理员密码：更改或解除密码要先用它打开文件");
}

QString AnotherJobRefusal()
{
    return QCoreApplication::translate("JobTexts", "另一个加密任务正在进行，请等它结束后再试");
}

QString PreparedPasswordNote()
{
    return QCoreApplication::translate("JobTexts", "密码中的全角字符按 PDF 标准视为半角（例如 １２３ 视为 "
                                                   "123）；打开加密后的文件时，输入半角字符即可。");
}

QString LongPasswordNote()
{
    return QCoreApplication::translate(
        "JobTexts", "密码超过 32 个字节：qpdf、MuPDF 以及用 poppler 的阅读器（Evince、Okular）都能打开，"
                    "但 poppler 的命令行工具（pdfinfo、pdftotext 等）打不开这样的文件。");
}

QString ScreenReadersNote()
{
    return QCoreApplication::translate(
        "JobTexts", "加密后的文件总是允许屏幕朗读（供视障人士使用）：这些文件由本程序自己的"
                    "加密引擎按 PDF 2.0 标准写入，该标准不允许禁止这项权限。");
}

QString RefusalFor(PasswordProblem problem)
{
    switch (problem) {
    case PasswordProblem::EmptyOwner:
        return QCoreApplication::translate("JobTexts", "管理员密码不能为空");
    case PasswordProblem::InvalidCharacters:
        return QCoreApplication::translate(
            "JobTexts",
            "使用 AES-128 时，密码只能使用西文字母、数字、空格和西文符号；中文等其他文字请选用 AES-256");
    case PasswordProblem::TooLongForAes128:
        return QCoreApplication::translate(
            "JobTexts", "使用 AES-128 时，密码只有前 32 个字符起作用；请用较短的密码，或选用 AES-256");
    case PasswordProblem::ControlCharacters:
        return QCoreApplication::translate("JobTexts", "密码不能包含制表符、换行等控制字符");
    case PasswordProblem::Emoji:
        return QCoreApplication::translate("JobTexts", "PDF 密码不能包含表情符号（emoji）");
    case PasswordProblem::NotAllowedInPdf20:
        return QCoreApplication::translate(
            "JobTexts", "密码含有 PDF 2.0 不允许的字符（未分配的字符、专用字符或左右方向混排的文字）");
    case PasswordProblem::TooLong:
        return QCoreApplication::translate(
            "JobTexts",
            "使用 AES-256 时，密码不能超过 127 个字节（一个汉字占 3 个字节）：PDF 2.0 只读取这么多");
    case PasswordProblem::SameAsUser:
        return QCoreApplication::translate("JobTexts", "管理员密码不能与用户密码相同");
    case PasswordProblem::None:
        break;
    }
    // Reached for None: an empty text means there is nothing to refuse.
    return {};
}

// Says which of the two passwords is at fault, and for AES-128 which character, around the plain
// text for the problem.
QString RefusalFor(const ProtectionSettings& settings)
{
    const PasswordProblem problem = PasswordRules::Check(settings);
    // These need no prefix: None has no text, and the other two already name the passwords
    // concerned.
    if (problem == PasswordProblem::None || problem == PasswordProblem::EmptyOwner ||
        problem == PasswordProblem::SameAsUser)
        return RefusalFor(problem);
    const bool owners = PasswordRules::ProblemIsOwners(settings);
    // AES-128 takes Latin-1 alone: the character refused is named, as a reader cannot guess it (€).
    if (problem == PasswordProblem::InvalidCharacters) {
        const QString password = owners ? settings.OwnerPassword : settings.UserPassword;
        // Looks for the first refused character, using the same test that made Check() report the
        // problem.
        const auto refused = std::find_if(password.begin(), password.end(),
                                          [](QChar c) { return !PasswordRules::IsEngineCharacter(c); });
        if (refused != password.end()) {
            // QString holds UTF-16, so a character beyond U+FFFF takes two units. They are joined
            // here, or the message would show half a character.
            const uint code = QChar::isHighSurrogate(refused->unicode()) && refused + 1 != password.end()
                                  ? QChar::surrogateToUcs4(*refused, *(refused + 1))
                                  : refused->unicode();
            // At least four digits, padded with zeros: a tab gives U+0009, the euro sign U+20AC,
            // and longer codes keep all their digits.
            const QString codePoint = QStringLiteral("U+%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
            // A control character has no visible form, so only its code is given; others are shown
            // together with their code.
            const QString which =
                refused->category() == QChar::Other_Control
                    ? QCoreApplication::translate("JobTexts", "控制字符 %1（如制表符、换行）").arg(codePoint)
                    : QCoreApplication::translate("JobTexts", "“%1”（%2，不在 Latin-1 字符集中）")
                          .arg(QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1), codePoint);
            // Both values go into one arg() call, so a percent sign and digit inside the first
            // could not be taken for the second's place.
            return (owners ? QCoreApplication::translate("JobTexts", "管理员密码中的%1不能使用：%2")
                           : QCoreApplication::translate("JobTexts", "用户密码中的%1不能使用：%2"))
                .arg(which, RefusalFor(problem));
        }
    }
    return (owners ? QCoreApplication::translate("JobTexts", "管理员密码：%1")
                   : QCoreApplication::translate("JobTexts", "用户密码：%1"))
        .arg(RefusalFor(problem));
}

} // namespace JobTexts
