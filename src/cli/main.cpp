// sealwright-cli: the same protection jobs as the window, for scripts and servers. Qt Core only.
#include "Arguments.h"
#include "Batch.h"
#include "BuildSettings.h"
#include "JobLock.h"
#include "JobTexts.h"
#include "Leftovers.h"
#include "PasswordGenerator.h"
#include "PasswordHandout.h"
#include "PasswordInput.h"
#include "PasswordRules.h"
#include "PasswordStrength.h"
#include "PasswordTable.h"
#include "PdfFiles.h"
#include "ReportFile.h"
#include "Results.h"
#include "Translations.h"
#include "Watch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace {

void Print(std::FILE* stream, const QString& text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// One file's outcome on standard output: a line, or with --null its three NUL-ended fields.
void PrintEntry(const Cli::Arguments& arguments, const EntryReport& entry)
{
    if (!arguments.nullEnded) {
        Print(stdout, Cli::EntryLine(entry));
        return;
    }
    const QByteArray fields = Cli::EntryFields(entry);
    std::fwrite(fields.constData(), 1, size_t(fields.size()), stdout);
    std::fflush(stdout);
}

int Refuse(const QString& text, Cli::ExitStatus status)
{
    Print(stderr, QStringLiteral("sealwright-cli: ") + text);
    return status;
}

// Ctrl+C and SIGTERM end the job after the file in hand, as the window's stop button does.
volatile sig_atomic_t StopRequested = 0;
QByteArray StoppingNote;

void RequestStop(int)
{
    if (!StopRequested)
        (void)!::write(STDERR_FILENO, StoppingNote.constData(), size_t(StoppingNote.size()));
    StopRequested = 1;
}

void StopOnSignals()
{
    StoppingNote = (QCoreApplication::translate("Cli", "正在停止：当前文件完成后结束") + QLatin1Char('\n'))
                       .toLocal8Bit();
    struct sigaction action
    {
    };
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

// The files the job protects, as the window takes them. Every path named gets a line: one that
// names nothing, or no regular file, stays in the list so that the job says why; a regular file
// that is no PDF is listed in `notPdf`, to be refused untouched; a folder's file it must not take
// is in `refused`, with why. With an output folder, a folder's files keep their place below it
// there, and none inside the output folder itself is taken.
QList<JobEntry> EntriesFrom(const QStringList& paths, Operation operation, const QString& outputFolder,
                            QSet<QString>& notPdf, QHash<QString, PdfFiles::Found>& refused)
{
    JobRequest placed;
    QStringList offeredFrom;
    for (const QString& path : paths) {
        const QFileInfo named(path);
        if (named.isDir()) {
            for (const PdfFiles::Found& found : PdfFiles::CollectFound({path}, operation)) {
                placed.entries << JobEntry{found.path};
                offeredFrom << found.offeredFolder;
                if (found.refusal)
                    refused.insert(found.path, found);
            }
            continue;
        }
        const QString absolute = named.absoluteFilePath();
        placed.entries << JobEntry{absolute};
        offeredFrom << QString();
        if (named.isFile() && !PdfFiles::IsPdf(path))
            notPdf.insert(absolute);
    }
    if (!outputFolder.isEmpty())
        PdfFiles::IntoOutputFolder(placed, offeredFrom, outputFolder);
    return placed.entries;
}

// The output folder (or, as `role` names it, the failed folder), made if it is missing (its parent
// must exist); why not, when it cannot take files or is a folder given to be read.
QString OutputFolderProblem(const QString& outputFolder, const QStringList& paths, const QString& role)
{
    const QFileInfo folder(outputFolder);
    if (!folder.exists() && !QDir().mkdir(folder.absoluteFilePath()))
        return QCoreApplication::translate("Cli", "无法新建%1 %2").arg(role, outputFolder);
    if (!QFileInfo(folder.absoluteFilePath()).isDir())
        return QCoreApplication::translate("Cli", "%1 %2 不是文件夹").arg(role, outputFolder);
    if (::access(QFile::encodeName(folder.absoluteFilePath()).constData(), W_OK | X_OK) != 0)
        return QCoreApplication::translate("Cli", "%1 %2 不可写（%3）")
            .arg(role, outputFolder, QString::fromLocal8Bit(std::strerror(errno)));
    const QString key = QFileInfo(outputFolder).canonicalFilePath();
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir() && QFileInfo(path).canonicalFilePath() == key)
            return QCoreApplication::translate("Cli", "%1不能是要处理的文件夹本身：%2").arg(role, path);
    }
    return {};
}

QString OutputFolderRole()
{
    return QCoreApplication::translate("Cli", "输出文件夹");
}

// The new passwords from the files the options name, else typed at the terminal. With a table, the
// user password is the table's, and the owner password too when it has a column for it.
bool ReadNewPasswords(const Cli::Arguments& arguments, Cli::PasswordSource& source,
                      ProtectionSettings& settings, QString& error)
{
    const bool fromTable = !arguments.passwordTable.isEmpty();
    const auto readInto = [&](const QString& file, QString& password) {
        if (file.isEmpty())
            return true;
        const std::optional<QString> read = source.Read(file, error);
        password = read.value_or(QString());
        return read.has_value();
    };
    // The owner's first: with both from standard input, its line comes first.
    if (!readInto(arguments.ownerPasswordFile, settings.OwnerPassword) ||
        !readInto(arguments.userPasswordFile, settings.UserPassword))
        return false;
    // A user password file that gives none is a mistake, not a wish for copies anyone can open.
    if (!arguments.userPasswordFile.isEmpty() && settings.UserPassword.isEmpty()) {
        error = QCoreApplication::translate(
                    "Cli", "用户密码文件 %1 没有给出密码（第一行是空的）；要让副本不用密码就能打开，请改用 "
                           "--no-user-password")
                    .arg(arguments.userPasswordFile);
        return false;
    }
    if (!arguments.ownerPasswordFile.isEmpty() || (fromTable && !arguments.ownerPasswordColumn.isEmpty())) {
        // Said, never silent: copies that open without a password, unless that was asked for.
        if (arguments.userPasswordFile.isEmpty() && !arguments.noUserPassword &&
            !arguments.generatePasswords && (!fromTable || arguments.othersUseGiven))
            Print(stderr,
                  QStringLiteral("sealwright-cli: ") +
                      (fromTable
                           ? QCoreApplication::translate("Cli",
                                                         "没有给出用户密码：表格中没有的文件，副本不用密码就"
                                                         "能打开（如确是此意，请加 --no-user-password）")
                           : QCoreApplication::translate("Cli", "没有给出用户密码：副本不用密码就能打开（如确"
                                                                "是此意，请加 --no-user-password）")));
        return true;
    }
    if ((!fromTable && !arguments.userPasswordFile.isEmpty()) || !Cli::CanAskAtTerminal()) {
        error = QCoreApplication::translate("Cli", "没有管理员密码：请用 --owner-password-file 给出");
        return false;
    }
    const std::optional<QString> owner =
        Cli::AskTwice(QCoreApplication::translate("Cli", "管理员密码："),
                      QCoreApplication::translate("Cli", "再次输入管理员密码："), error);
    if (!owner)
        return false;
    settings.OwnerPassword = *owner;
    if (fromTable || arguments.noUserPassword)
        return true;
    const std::optional<QString> user =
        Cli::AskTwice(QCoreApplication::translate("Cli", "用户密码（可留空）："),
                      QCoreApplication::translate("Cli", "再次输入用户密码："), error);
    if (!user)
        return false;
    settings.UserPassword = *user;
    return true;
}

// Change and unprotect: the files' current passwords to try, from a file (after the new ones, when
// both come from standard input), else typed at the terminal; none where a table gives each its own.
bool ReadCurrentPasswords(const Cli::Arguments& arguments, Cli::PasswordSource& source,
                          QStringList& passwords, QList<int>& lines, QString& error)
{
    if (!arguments.currentPasswordFile.isEmpty()) {
        const std::optional<QStringList> read = source.ReadAll(arguments.currentPasswordFile, error, &lines);
        passwords = read.value_or(QStringList());
        return read.has_value();
    }
    if (!arguments.currentPasswordColumn.isEmpty() && !arguments.othersUseGiven)
        return true;
    if (!Cli::CanAskAtTerminal()) {
        error = QCoreApplication::translate("Cli", "没有文件现在的密码：请用 --current-password-file 给出");
        return false;
    }
    const std::optional<QString> current =
        Cli::AskOnce(QCoreApplication::translate("Cli", "文件现在的管理员密码："));
    if (!current || current->isEmpty()) {
        error = QCoreApplication::translate("Cli", "没有输入密码");
        return false;
    }
    passwords = {*current};
    return true;
}

// How passwords are made for files without one, from the options; a template is read against the
// table's columns.
std::optional<PasswordGenerator::Recipe> RecipeFor(const Cli::Arguments& arguments,
                                                   const PasswordTable* table, QString& error)
{
    PasswordGenerator::Recipe recipe;
    recipe.length = arguments.passwordLength;
    recipe.alphabet = arguments.passwordCharacters;
    if (!arguments.passwordTemplate.isEmpty()) {
        recipe.pattern = PasswordGenerator::Pattern::Parse(arguments.passwordTemplate, *table, error);
        if (!recipe.pattern) {
            error = QCoreApplication::translate("Cli", "--password-template：%1").arg(error);
            return std::nullopt;
        }
    }
    return recipe;
}

// The job's entries from the table, or why there are none; `assignments` in the entries' order,
// and the guesses a password made for a row takes.
bool ApplyTable(const Cli::Arguments& arguments, const FileList& files, JobRequest& request,
                QList<TableAssignment>& assignments, double& madeGuessesLog2, QString& error)
{
    std::optional<PasswordTable> table = PasswordTable::Read(arguments.passwordTable, error);
    if (!table) {
        error = QCoreApplication::translate("Cli", "无法读取密码表格：%1（%2）")
                    .arg(arguments.passwordTable, error);
        return false;
    }
    if (arguments.noHeader) {
        table = table->WithFirstRowAsData();
    } else {
        // A column named by its name settles whether the first row holds the names.
        QStringList named;
        for (const QString& given :
             {arguments.keyColumn, arguments.userPasswordColumn, arguments.recipientColumn,
              arguments.currentPasswordColumn, arguments.ownerPasswordColumn}) {
            bool isNumber = false;
            (void)given.toInt(&isNumber);
            if (!given.trimmed().isEmpty() && !isNumber)
                named << given;
        }
        if (table->FirstRowNames(named))
            table = table->WithFirstRowAsNames();
    }
    TableColumns columns;
    const auto column = [&](const QString& given, int& into) {
        const std::optional<int> found = table->Column(given);
        if (!found) {
            const QString names = table->ColumnNames().join(QStringLiteral(", "));
            error =
                table->sheet.isEmpty()
                    ? QCoreApplication::translate("Cli", "表格中没有这一列：%1（有：%2）").arg(given, names)
                    : QCoreApplication::translate(
                          "Cli", "表格中没有这一列：%1（读取的是第一张工作表“%2”，它有：%3）")
                          .arg(given, table->sheet, names);
            // Why the first row was not read as names, so the user sees what to change.
            if (!table->headerRow && !arguments.noHeader && !table->firstRowNotNames.isEmpty())
                error += QCoreApplication::translate("Cli", "；第一行没有当作列名，因为%1，且其中也没有“%2”")
                             .arg(table->firstRowNotNames, given);
        }
        into = found.value_or(-1);
        return found.has_value();
    };
    columns.newPasswords = Operations::SetsPasswords(arguments.operation);
    if (arguments.userPasswordColumn.isEmpty())
        columns.userPassword = -1; // every row's is made
    if (!column(arguments.keyColumn, columns.key) ||
        (columns.newPasswords && !arguments.userPasswordColumn.isEmpty() &&
         !column(arguments.userPasswordColumn, columns.userPassword)))
        return false;
    if (!arguments.recipientColumn.isEmpty()) {
        int recipient = -1;
        if (!column(arguments.recipientColumn, recipient))
            return false;
        columns.recipient = recipient;
    }
    if (!arguments.currentPasswordColumn.isEmpty()) {
        int current = -1;
        if (!column(arguments.currentPasswordColumn, current))
            return false;
        columns.currentPassword = current;
    }
    if (!arguments.ownerPasswordColumn.isEmpty()) {
        int owner = -1;
        if (!column(arguments.ownerPasswordColumn, owner))
            return false;
        columns.ownerPassword = owner;
    }
    // The first row is never dropped unseen: a file's row is read as one, names are said to be names.
    if (table->headerRow && PasswordTables::HeaderNamesAFile(*table, columns.key, files)) {
        table = table->WithFirstRowAsData();
        Print(stderr, QStringLiteral("sealwright-cli: ") +
                          QCoreApplication::translate("Cli", "表格的第一行对应列出的文件，按数据读取"));
    } else if (table->headerRow) {
        Print(stderr, QStringLiteral("sealwright-cli: ") +
                          QCoreApplication::translate(
                              "Cli", "表格的第一行是列名：%1（如果它是数据，请加 --no-header）")
                              .arg(table->header.join(QStringLiteral(", "))));
    }
    QHash<int, QString> generated;
    if (arguments.generatePasswords) {
        const std::optional<PasswordGenerator::Recipe> recipe = RecipeFor(arguments, &*table, error);
        if (!recipe)
            return false;
        generated = PasswordGenerator::ForRows(*table, columns, *recipe);
        madeGuessesLog2 = recipe->RandomBits();
    }
    assignments =
        PasswordTables::Assign(*table, columns, files, request.settings, arguments.othersUseGiven, generated);
    request.entries = PasswordTables::RequestFor(request.settings, assignments).entries;
    return true;
}

// Every file its own new password, where no table gives them; each entry's assignment says so.
bool GenerateForEach(const Cli::Arguments& arguments, JobRequest& request,
                     QList<TableAssignment>& assignments, double& madeGuessesLog2, QString& error)
{
    const std::optional<PasswordGenerator::Recipe> recipe = RecipeFor(arguments, nullptr, error);
    if (!recipe)
        return false;
    madeGuessesLog2 = recipe->RandomBits();
    const QStringList made = PasswordGenerator::Several(int(request.entries.size()), *recipe);
    for (qsizetype i = 0; i < request.entries.size(); ++i) {
        request.entries[i].userPassword = made.at(i);
        TableAssignment assignment;
        assignment.path = request.entries.at(i).path;
        assignment.status = TableAssignment::Status::TypedPasswords;
        assignment.generated = true;
        assignments << assignment;
    }
    return true;
}

// Each weak password said on standard error, by the file's name, never the password; true when
// there is one.
bool WarnOfWeakPasswords(const JobRequest& request, const QList<TableAssignment>& assignments,
                         double madeGuessesLog2 = 0)
{
    const QList<PasswordStrength::Weakness> weak =
        PasswordStrength::WeakIn(request, assignments, madeGuessesLog2);
    for (const PasswordStrength::Weakness& w : weak) {
        const QString which = w.owner
                                  ? QCoreApplication::translate("Cli", "管理员密码弱（%1）：猜出它的人能打开"
                                                                       "文件并取得全部权限")
                                  : QCoreApplication::translate("Cli", "用户密码弱（%1）：拿到副本的人能猜出"
                                                                       "它并打开文件");
        const QString text = which.arg(PasswordStrength::Words(w.judgement));
        Print(stderr,
              QStringLiteral("sealwright-cli: ") +
                  (w.entry < 0 ? text
                               : JobTexts::OneLine(QFileInfo(request.entries.at(w.entry).path).fileName()) +
                                     QStringLiteral(": ") + text));
    }
    return !weak.isEmpty();
}

QString WeakRefusal()
{
    return QCoreApplication::translate("Cli", "有弱密码，按 --require-strong 不运行任务；没有改动任何文件");
}

// True when two paths given name one file, however they are written; never for an empty one.
bool SamePath(const QString& one, const QString& other)
{
    return !one.isEmpty() && !other.isEmpty() &&
           QFileInfo(one).absoluteFilePath() == QFileInfo(other).absoluteFilePath();
}

// Passwords a reader may type otherwise than they were given are taken, and said: blanks at an
// edge, which a reader cannot see, and AES-256 passwords that preparing changes (full-width digits
// open the file typed as ordinary ones). Once for the passwords given, and for each file whose row
// in a table has one.
void WarnOfPasswordsReadersMayMistype(const JobRequest& request)
{
    const QString blankText =
        QCoreApplication::translate("Cli", "密码以空格开头或结尾：读者输入密码时看不到这些空格，很可能漏掉");
    const QString preparedText = JobTexts::PreparedPasswordNote();
    const QString longText = JobTexts::LongPasswordNote();
    QSet<QString> givenWarned;
    for (const JobEntry& entry : request.entries) {
        const ProtectionSettings settings = request.SettingsFor(entry);
        if (entry.refusal)
            continue;
        const bool own = entry.ownerPassword || entry.userPassword;
        for (const QString& text :
             {PasswordRules::BlankAtEdge(settings) ? blankText : QString(),
              PasswordRules::PreparingChanges(settings) ? preparedText : QString(),
              PasswordRules::LongerThanPopplerToolsOpen(settings) ? longText : QString()}) {
            if (text.isEmpty() || (!own && givenWarned.contains(text)))
                continue;
            givenWarned.insert(own ? QString() : text);
            Print(stderr,
                  QStringLiteral("sealwright-cli: ") +
                      (own ? JobTexts::OneLine(QFileInfo(entry.path).fileName()) + QStringLiteral(": ") + text
                           : text));
        }
    }
}

bool WriteReport(const QString& path, const JobReport& report)
{
    const QByteArray csv = JobTexts::Csv(report);
    if (path == QLatin1String("-")) {
        QFile out;
        return out.open(stdout, QIODevice::WriteOnly, QFileDevice::DontCloseHandle) &&
               out.write(csv) == csv.size() && out.flush();
    }
    QString error;
    if (Cli::PlaceReport(path, csv, error))
        return true;
    Print(stderr, QStringLiteral("sealwright-cli: ") +
                      QCoreApplication::translate("Cli", "无法写入报告：%1（%2）").arg(path, error));
    return false;
}

// Protects what appears in a folder until Ctrl+C or SIGTERM; each file's line as it is done, and
// the report grown by one line each.
int RunWatch(const Cli::Arguments& arguments)
{
    WatchRequest watch;
    watch.inputFolder = QFileInfo(arguments.paths.first()).absoluteFilePath();
    JobRequest& job = watch.job;
    job.operation = Operation::Protect;
    job.settings.Permissions = arguments.rights;
    job.settings.Encryption = arguments.encryption;
    job.settings.AlsoSigned = arguments.alsoSigned;
    job.settings.KeepDates = arguments.keepDates;
    if (const QString problem =
            OutputFolderProblem(arguments.outputFolder, arguments.paths, OutputFolderRole());
        !problem.isEmpty())
        return Refuse(problem, Cli::UsageOrNothingRan);
    watch.outputFolder = QFileInfo(arguments.outputFolder).absoluteFilePath();
    if (!arguments.failedFolder.isEmpty()) {
        if (const QString problem = OutputFolderProblem(arguments.failedFolder, arguments.paths,
                                                        QCoreApplication::translate("Cli", "失败文件夹"));
            !problem.isEmpty())
            return Refuse(problem, Cli::UsageOrNothingRan);
        watch.failedFolder = QFileInfo(arguments.failedFolder).absoluteFilePath();
    }
    watch.removeOriginals = arguments.removeOriginals;
    watch.settle = std::chrono::milliseconds(qint64(arguments.settleSeconds * 1000));
    watch.settleChosen = arguments.settleChosen;
    watch.rescan = std::chrono::milliseconds(qint64(arguments.rescanSeconds * 1000));
    if (arguments.reportPath == QLatin1String("-"))
        return Refuse(
            QCoreApplication::translate("Cli", "watch 的报告只能写到文件：标准输出上已有每个文件的一行"),
            Cli::UsageOrNothingRan);
    // A watch goes on with the report it wrote before it was stopped, a line a file.
    if (const QString problem = Cli::ReportPathProblem(arguments.reportPath, job, true); !problem.isEmpty())
        return Refuse(problem, Cli::UsageOrNothingRan);
    QString error;
    Cli::PasswordSource source;
    if (!ReadNewPasswords(arguments, source, job.settings, error))
        return Refuse(error, Cli::UsageOrNothingRan);
    if (PasswordRules::Check(job.settings) != PasswordProblem::None)
        return Refuse(JobTexts::RefusalFor(job.settings), Cli::UsageOrNothingRan);
    job.entries = {JobEntry{watch.inputFolder}};
    WarnOfPasswordsReadersMayMistype(job);
    const bool weak = WarnOfWeakPasswords(job, {});
    job.entries.clear();
    if (weak && arguments.requireStrong)
        return Refuse(WeakRefusal(), Cli::UsageOrNothingRan);

    Leftovers::RemoveThoseOfKilledJobs();
    StopOnSignals();
    WatchHooks hooks;
    hooks.stopRequested = [] { return StopRequested != 0; };
    hooks.entryDone = [&arguments](const EntryReport& entry, const QString&) {
        PrintEntry(arguments, entry);
        if (QString failed;
            !arguments.reportPath.isEmpty() && !Cli::AppendToReport(arguments.reportPath, entry, failed))
            Print(stderr, QStringLiteral("sealwright-cli: ") +
                              QCoreApplication::translate("Cli", "无法写入报告：%1（%2）")
                                  .arg(arguments.reportPath, failed));
    };
    hooks.note = [](const QString& text) { Print(stderr, QStringLiteral("sealwright-cli: ") + text); };
    if (!Watch::Run(watch, hooks, error))
        return Refuse(error, Cli::UsageOrNothingRan);
    return Cli::AllProtected;
}

int Run(const QStringList& words)
{
    const Cli::Parsed parsed = Cli::Parse(words);
    if (!parsed.arguments)
        return Refuse(parsed.error + QLatin1Char('\n') +
                          QCoreApplication::translate("Cli", "用 sealwright-cli --help 查看用法"),
                      Cli::UsageOrNothingRan);
    const Cli::Arguments& arguments = *parsed.arguments;
    switch (arguments.command) {
    case Cli::Arguments::Command::Help:
        Print(stdout, Cli::HelpText());
        return Cli::AllProtected;
    case Cli::Arguments::Command::Version:
        Print(stdout, QStringLiteral("sealwright-cli ") + QLatin1String(BuildSettings::Version));
        return Cli::AllProtected;
    case Cli::Arguments::Command::Watch:
        return RunWatch(arguments);
    case Cli::Arguments::Command::Run:
        break;
    }

    // Said before anything is made, the output folder included; the files are made new all the same.
    for (const QString& handOut : {arguments.writePasswords, arguments.mailMerge}) {
        if (!handOut.isEmpty() && (QFileInfo::exists(handOut) || QFileInfo(handOut).isSymLink()))
            return Refuse(
                QCoreApplication::translate("PasswordHandout", "%1 已经存在，不会覆盖它").arg(handOut),
                Cli::UsageOrNothingRan);
    }
    JobRequest request;
    request.operation = arguments.operation;
    request.settings.Permissions = arguments.rights;
    request.settings.Encryption = arguments.encryption;
    request.settings.BackupOriginals = arguments.backupOriginals;
    request.settings.AlsoSigned = arguments.alsoSigned;
    request.settings.KeepDates = arguments.keepDates;
    if (!arguments.outputFolder.isEmpty()) {
        if (const QString problem =
                OutputFolderProblem(arguments.outputFolder, arguments.paths, OutputFolderRole());
            !problem.isEmpty())
            return Refuse(problem, Cli::UsageOrNothingRan);
        request.outputFolder = QFileInfo(arguments.outputFolder).absoluteFilePath();
    }
    QSet<QString> notPdf;
    QHash<QString, PdfFiles::Found> refused;
    request.entries =
        EntriesFrom(arguments.paths, arguments.operation, request.outputFolder, notPdf, refused);
    FileList files;
    for (const JobEntry& entry : request.entries)
        files << entry.path;
    if (files.isEmpty())
        return Refuse(QCoreApplication::translate("Cli", "没有找到 PDF 文档"), Cli::UsageOrNothingRan);
    // Judged before anything is touched: the report may replace nothing but an earlier report.
    if (const QString problem = Cli::ReportPathProblem(arguments.reportPath, request); !problem.isEmpty())
        return Refuse(problem, Cli::UsageOrNothingRan);
    if (JobLock::AnotherJobIsRunning())
        return Refuse(JobTexts::AnotherJobRefusal(), Cli::AnotherJob);
    QString error;
    Cli::PasswordSource source;
    const bool setsPasswords = Operations::SetsPasswords(arguments.operation);
    if (setsPasswords && !ReadNewPasswords(arguments, source, request.settings, error))
        return Refuse(error, Cli::UsageOrNothingRan);
    if (Operations::OpensWithPassword(arguments.operation) &&
        !ReadCurrentPasswords(arguments, source, request.currentPasswords, request.currentPasswordLines,
                              error))
        return Refuse(error, Cli::UsageOrNothingRan);
    QList<TableAssignment> assignments;
    double madeGuessesLog2 = 0;
    if (!arguments.passwordTable.isEmpty() &&
        !ApplyTable(arguments, files, request, assignments, madeGuessesLog2, error))
        return Refuse(error, Cli::UsageOrNothingRan);
    if (arguments.passwordTable.isEmpty() && arguments.generatePasswords &&
        !GenerateForEach(arguments, request, assignments, madeGuessesLog2, error))
        return Refuse(error, Cli::UsageOrNothingRan);
    for (JobEntry& entry : request.entries) {
        if (notPdf.contains(entry.path) && !entry.refusal)
            entry.refusal = EntryOutcome::NotPdf;
        // Before any table's word: such a file is never taken, whatever its row.
        if (const auto found = refused.constFind(entry.path); found != refused.constEnd()) {
            entry.refusal = found->refusal;
            entry.refusalDetail = found->detail;
        }
    }
    if (Batch::AddsScreenReaders(request))
        Print(stderr, QStringLiteral("sealwright-cli: ") + JobTexts::ScreenReadersNote());
    if (setsPasswords) {
        WarnOfPasswordsReadersMayMistype(request);
        if (WarnOfWeakPasswords(request, assignments, madeGuessesLog2) && arguments.requireStrong)
            return Refuse(WeakRefusal(), Cli::UsageOrNothingRan);
    }
    // The passwords given serve every file, or with a table those it has no column or no row for;
    // the table's rows are judged one by one.
    const bool givenServe = arguments.passwordTable.isEmpty() || arguments.ownerPasswordColumn.isEmpty() ||
                            arguments.othersUseGiven;
    if (const Batch::Refusal refusal = Batch::RefusalBeforeRun(request, givenServe);
        refusal.kind != Batch::Refusal::Kind::None)
        return Refuse(refusal.text, refusal.kind == Batch::Refusal::Kind::AnotherJob
                                        ? Cli::AnotherJob
                                        : Cli::UsageOrNothingRan);

    // The passwords' files are made, and hold every password the job may use, before any copy is
    // written with one.
    const PasswordHandout::Targets handOut{arguments.writePasswords, arguments.includeOwnerPasswords,
                                           arguments.mailMerge};
    if (SamePath(handOut.passwordsPath, handOut.mailMergePath))
        return Refuse(
            QCoreApplication::translate("Cli", "--write-passwords 和 --mail-merge 不能是同一个文件"),
            Cli::UsageOrNothingRan);
    if (SamePath(arguments.reportPath, handOut.passwordsPath) ||
        SamePath(arguments.reportPath, handOut.mailMergePath))
        return Refuse(
            QCoreApplication::translate("Cli", "报告从不写出密码：--report 不能是密码表或邮件合并文件"),
            Cli::UsageOrNothingRan);
    PasswordHandout::Files handOutFiles;
    const QList<PasswordHandout::Row> planned =
        handOut.any() ? PasswordHandout::Planned(request, assignments) : QList<PasswordHandout::Row>{};
    if (const QString warning = PasswordHandout::FormulaWarning(handOut, planned); !warning.isEmpty())
        Print(stderr, QStringLiteral("sealwright-cli: ") + warning);
    if (handOut.any() && !handOutFiles.Begin(handOut, planned, error))
        return Refuse(error, Cli::UsageOrNothingRan);

    // What a killed job left beside the user's files the job itself removes first, under its lock.
    StopOnSignals();
    Batch::Hooks hooks;
    hooks.stopRequested = [] { return StopRequested != 0; };
    if (::isatty(STDERR_FILENO) == 1) {
        hooks.entryStarting = [](int index, int count, const QString& path) {
            Print(stderr, QStringLiteral("%1/%2 %3")
                              .arg(index + 1)
                              .arg(count)
                              .arg(JobTexts::OneLine(QFileInfo(path).fileName())));
        };
    }
    // Each line as soon as its outcome is known, so that a job killed halfway has said what it did;
    // the CSV on standard output stands alone there.
    const bool lines = arguments.reportPath != QLatin1String("-");
    qsizetype printed = 0;
    if (lines) {
        hooks.entryDone = [&printed, &arguments](const EntryReport& entry) {
            PrintEntry(arguments, entry);
            ++printed;
        };
    }
    const JobReport report = Batch::RunBatch(request, {}, hooks);
    for (qsizetype i = printed; lines && i < report.entries.size(); ++i)
        PrintEntry(arguments, report.entries.at(i));
    const bool reported = arguments.reportPath.isEmpty() || WriteReport(arguments.reportPath, report);
    bool handedOut = true;
    if (handOut.any() && !handOutFiles.Finish(report, error)) {
        handedOut = false;
        Print(stderr, QStringLiteral("sealwright-cli: ") + PasswordHandout::FinishFailedText(error));
    }
    // A person at a terminal gets the window's summary too; scripts read the lines above.
    if (::isatty(STDERR_FILENO) == 1)
        Print(stderr, JobTexts::CompletionTextFor(report));
    const Cli::ExitStatus status = Cli::ExitStatusFor(report);
    // A job whose report was asked for and not written did not do all it was asked.
    return (!reported || !handedOut) && status == Cli::AllProtected ? Cli::NotAllProtected : status;
}

// Cron jobs and services run without a runtime folder; Qt's note that it uses one of its own is no
// news to a script, and would stand among the job's own errors on every run.
QtMessageHandler PreviousHandler = nullptr;

void WithoutRuntimeFolderNote(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        PreviousHandler(type, context, message);
}

} // namespace

int main(int argc, char* argv[])
{
    PreviousHandler = qInstallMessageHandler(WithoutRuntimeFolderNote);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Sealwright"));
    // Chinese under a Chinese locale, English otherwise: scripts run under C.
    if (!QLocale::system().uiLanguages().value(0).startsWith(QLatin1String("zh")))
        (void)Translations::InstallEnglish(app);
    return Run(QCoreApplication::arguments().mid(1));
}
