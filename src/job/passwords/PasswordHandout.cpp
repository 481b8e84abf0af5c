#include "PasswordHandout.h"

#include "JobLog.h"
#include "JobOutcome.h"
#include "JobTexts.h"
#include "Workbook.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace PasswordHandout {

namespace {

QString ErrorText(const QString& path)
{
    return QStringLiteral("%1（%2）").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
}

// A new file only its owner reads: nothing already there is replaced or followed.
int CreatePrivate(const QString& path, QString& error)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno == EEXIST
                    ? QCoreApplication::translate("PasswordHandout", "%1 已经存在，不会覆盖它").arg(path)
                    : QCoreApplication::translate("PasswordHandout", "无法新建 %1").arg(ErrorText(path));
        return -1;
    }
    // The umask may have taken more away; never less than the owner's reading and writing.
    if (::fchmod(fd, 0600) != 0) {
        error = QCoreApplication::translate("PasswordHandout", "无法设置 %1 的权限").arg(ErrorText(path));
        ::close(fd);
        ::unlink(QFile::encodeName(path).constData());
        return -1;
    }
    return fd;
}

// The whole of `bytes` into a file just made, and on the disk.
bool WriteWhole(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + written, size_t(bytes.size() - written), written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return ::fsync(fd) == 0;
}

// `path`, still the file `fd` made, given `bytes` whole: written beside it and moved over it, so
// that a failure at any point leaves what it held. Anything that has taken its name meanwhile is
// left alone.
bool ReplaceOwn(int fd, const QString& path, const QByteArray& bytes, QString& error)
{
    QTemporaryFile beside(QFileInfo(path).absolutePath() + QStringLiteral("/.sealwright-passwords-XXXXXX"));
    struct stat made
    {
    };
    struct stat named
    {
    };
    const QByteArray name = QFile::encodeName(path);
    if (!beside.open() || ::fchmod(beside.handle(), 0600) != 0 || !WriteWhole(beside.handle(), bytes)) {
        error = QCoreApplication::translate("PasswordHandout", "无法写入 %1").arg(ErrorText(path));
        return false;
    }
    if (::fstat(fd, &made) != 0 || ::lstat(name.constData(), &named) != 0 || made.st_dev != named.st_dev ||
        made.st_ino != named.st_ino) {
        error =
            QCoreApplication::translate("PasswordHandout", "%1 已不是本程序所写的文件，不会覆盖它").arg(path);
        return false;
    }
    if (::rename(QFile::encodeName(beside.fileName()).constData(), name.constData()) != 0) {
        error = QCoreApplication::translate("PasswordHandout", "无法写入 %1").arg(ErrorText(path));
        return false;
    }
    beside.setAutoRemove(false); // it is the file now
    return true;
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

Files::~Files()
{
    for (const int fd : {m_passwords, m_mailMerge}) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool Files::Begin(const Targets& targets, const QList<Row>& planned, QString& error)
{
    m_targets = targets;
    m_planned = planned;
    const auto make = [&](const QString& path, const QByteArray& bytes, int& fd) {
        if (path.isEmpty())
            return true;
        fd = CreatePrivate(path, error);
        if (fd < 0)
            return false;
        if (!WriteWhole(fd, bytes)) {
            error = QCoreApplication::translate("PasswordHandout", "无法写入 %1").arg(ErrorText(path));
            return false;
        }
        return true;
    };
    if (make(targets.passwordsPath, PasswordsDocument(targets.passwordsPath, planned, targets.withOwner),
             m_passwords) &&
        make(targets.mailMergePath, MailMergeDocument(targets.mailMergePath, planned), m_mailMerge))
        return true;
    // The job does not run: what was made a moment ago holds nothing anyone needs.
    for (auto [fd, path] :
         {std::pair{&m_passwords, targets.passwordsPath}, std::pair{&m_mailMerge, targets.mailMergePath}}) {
        if (*fd < 0)
            continue;
        ::close(std::exchange(*fd, -1));
        if (::unlink(QFile::encodeName(path).constData()) != 0)
            qCWarning(lcJob) << "could not remove the password file just made:" << ErrorText(path);
    }
    return false;
}

bool Files::Finish(const JobReport& report, QString& error)
{
    const QList<Row> done = Done(m_planned, report);
    bool written = true;
    if (m_passwords >= 0)
        written = ReplaceOwn(m_passwords, m_targets.passwordsPath,
                             PasswordsDocument(m_targets.passwordsPath, done, m_targets.withOwner), error);
    if (m_mailMerge >= 0)
        written = ReplaceOwn(m_mailMerge, m_targets.mailMergePath,
                             MailMergeDocument(m_targets.mailMergePath, done), error) &&
                  written;
    return written;
}

QString FinishFailedText(const QString& error)
{
    return QCoreApplication::translate("PasswordHandout", "%1；其中仍列出本次计划处理的每个文件和它的密码")
        .arg(error);
}

} // namespace PasswordHandout
