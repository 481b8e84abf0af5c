#include "PasswordHandout.h"

#include "FileOps.h"
#include "JobLog.h"
#include "JobOutcome.h"
#include "JobTexts.h"
#include "Workbook.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace PasswordHandout {

namespace {

QString ErrorText(const QString& path, int error)
{
    return QStringLiteral("%1（%2）").arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

// `path` made new with `bytes` whole, or why not.
bool Make(FileOps::OwnFile& file, const QString& path, const QByteArray& bytes, QString& error)
{
    if (const int failed = file.Create(path)) {
        error =
            failed == EEXIST
                ? QCoreApplication::translate("PasswordHandout", "%1 已经存在，不会覆盖它").arg(path)
                : QCoreApplication::translate("PasswordHandout", "无法新建 %1").arg(ErrorText(path, failed));
        return false;
    }
    if (const int failed = file.WriteWhole(bytes)) {
        error = QCoreApplication::translate("PasswordHandout", "无法写入 %1").arg(ErrorText(path, failed));
        return false;
    }
    return true;
}

// The file given `bytes` whole: a failure at any point leaves what it held, and anything that has
// taken its name meanwhile is left alone.
bool ReplaceOwn(FileOps::OwnFile& file, const QByteArray& bytes, QString& error)
{
    int failed = 0;
    switch (file.Replace(bytes, failed)) {
    case FileOps::OwnFile::Replaced::Done:
        return true;
    case FileOps::OwnFile::Replaced::NotOurs:
        error = QCoreApplication::translate("PasswordHandout", "%1 已不是本程序所写的文件，不会覆盖它")
                    .arg(file.path());
        return false;
    case FileOps::OwnFile::Replaced::Failed:
        break;
    }
    error = QCoreApplication::translate("PasswordHandout", "无法写入 %1").arg(ErrorText(file.path(), failed));
    return false;
}

} // namespace

QList<Row> Planned(const JobRequest& request, const QList<TableAssignment>& assignments)
{
    QList<Row> rows;
    if (!Operations::SetsPasswords(request.operation))
        return rows;
    for (qsizetype i = 0; i < request.entries.size(); ++i) {
        const JobEntry& entry = request.entries.at(i);
        if (entry.refusal)
            continue;
        const ProtectionSettings settings = request.SettingsFor(entry);
        Row row{
            int(i), entry.path, request.CopyPathFor(entry), {}, settings.UserPassword, settings.OwnerPassword,
            {}};
        if (i < assignments.size() && assignments.at(i).status == TableAssignment::Status::Matched) {
            row.key = assignments.at(i).key;
            row.recipient = assignments.at(i).recipient;
        } else {
            row.key = QFileInfo(entry.path).completeBaseName();
        }
        rows << row;
    }
    return rows;
}

QList<Row> Done(const QList<Row>& rows, const JobReport& report)
{
    QList<Row> done;
    for (const Row& row : rows) {
        if (row.entry < report.entries.size() &&
            JobOutcome::IsProtected(report.entries.at(row.entry).outcome))
            done << row;
    }
    return done;
}

namespace {

bool AsWorkbook(const QString& path)
{
    return path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}

// A spreadsheet by the file's name: typed-text cells where it ends in ".xlsx", else CSV.
QByteArray Document(const QString& path, const QString& sheet, const QList<QStringList>& lines,
                    const QList<int>& passwordColumns)
{
    // A password is written exactly as it opens the copy, whatever it starts with.
    return AsWorkbook(path) ? Workbook::XlsxOfText(sheet, lines)
                            : JobTexts::CsvDocument(lines, passwordColumns);
}

// Cells a spreadsheet opening a CSV runs as a formula.
bool ReadAsFormula(const QString& cell)
{
    return !cell.isEmpty() && QStringLiteral("=+-@").contains(cell.front());
}

} // namespace

QList<QStringList> PasswordsLines(const QList<Row>& rows, bool withOwner)
{
    QStringList header{QCoreApplication::translate("PasswordHandout", "文件名"),
                       QCoreApplication::translate("PasswordHandout", "键"),
                       QCoreApplication::translate("PasswordHandout", "用户密码")};
    if (withOwner)
        header << QCoreApplication::translate("PasswordHandout", "管理员密码");
    header << QCoreApplication::translate("PasswordHandout", "副本");
    QList<QStringList> lines{header};
    for (const Row& row : rows) {
        QStringList fields{QFileInfo(row.path).fileName(), row.key, row.userPassword};
        if (withOwner)
            fields << row.ownerPassword;
        lines << (fields << row.copyPath);
    }
    return lines;
}

QByteArray PasswordsDocument(const QString& path, const QList<Row>& rows, bool withOwner)
{
    return Document(path, QCoreApplication::translate("PasswordHandout", "密码表"),
                    PasswordsLines(rows, withOwner), withOwner ? QList<int>{2, 3} : QList<int>{2});
}

QList<QStringList> MailMergeLines(const QList<Row>& rows)
{
    QList<QStringList> lines{{QCoreApplication::translate("PasswordHandout", "收件人"),
                              QCoreApplication::translate("PasswordHandout", "附件"),
                              QCoreApplication::translate("PasswordHandout", "密码"),
                              QCoreApplication::translate("PasswordHandout", "文件名")}};
    for (const Row& row : rows)
        lines << QStringList{row.recipient, row.copyPath, row.userPassword, QFileInfo(row.path).fileName()};
    return lines;
}

QByteArray MailMergeDocument(const QString& path, const QList<Row>& rows)
{
    return Document(path, QCoreApplication::translate("PasswordHandout", "邮件合并"), MailMergeLines(rows),
                    {2});
}

QString FormulaWarning(const Targets& targets, const QList<Row>& planned)
{
    int count = 0;
    for (const Row& row : planned) {
        const bool user = ReadAsFormula(row.userPassword);
        const bool owner = targets.withOwner && ReadAsFormula(row.ownerPassword);
        if ((!targets.passwordsPath.isEmpty() && !AsWorkbook(targets.passwordsPath) && (user || owner)) ||
            (!targets.mailMergePath.isEmpty() && !AsWorkbook(targets.mailMergePath) && user))
            ++count;
    }
    if (count == 0)
        return {};
    return QCoreApplication::translate(
        "PasswordHandout",
        "有 %n 个文件的密码以 =、+、- 或 @ 开头：表格程序打开 CSV 文件时会把它当作公式，"
        "显示的就不是密码了；要原样保存，请把文件名改为以 .xlsx 结尾",
        nullptr, count);
}

Files::Files()
    : m_passwords(std::make_unique<FileOps::OwnFile>()), m_mailMerge(std::make_unique<FileOps::OwnFile>())
{
}

Files::~Files() = default;

bool Files::Begin(const Targets& targets, const QList<Row>& planned, QString& error)
{
    m_targets = targets;
    m_planned = planned;
    if ((targets.passwordsPath.isEmpty() ||
         Make(*m_passwords, targets.passwordsPath,
              PasswordsDocument(targets.passwordsPath, planned, targets.withOwner), error)) &&
        (targets.mailMergePath.isEmpty() ||
         Make(*m_mailMerge, targets.mailMergePath, MailMergeDocument(targets.mailMergePath, planned), error)))
        return true;
    // The job does not run: what was made a moment ago holds nothing anyone needs.
    for (FileOps::OwnFile* file : {m_passwords.get(), m_mailMerge.get()}) {
        if (file->open() && file->Remove() != 0)
            qCWarning(lcJob) << "could not remove the password file just made:" << file->path();
    }
    return false;
}

bool Files::Finish(const JobReport& report, QString& error)
{
    const QList<Row> done = Done(m_planned, report);
    bool written = true;
    if (m_passwords->open())
        written = ReplaceOwn(*m_passwords,
                             PasswordsDocument(m_targets.passwordsPath, done, m_targets.withOwner), error);
    if (m_mailMerge->open())
        written =
            ReplaceOwn(*m_mailMerge, MailMergeDocument(m_targets.mailMergePath, done), error) && written;
    return written;
}

QString FinishFailedText(const QString& error)
{
    return QCoreApplication::translate("PasswordHandout", "%1；其中仍列出本次计划处理的每个文件和它的密码")
        .arg(error);
}

} // namespace PasswordHandout
