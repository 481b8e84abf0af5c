// Handing passwords out: the file→password table a job used, and a mail-merge file that sends each
// recipient their copy and its password. Both are made new before the job starts, readable by the
// user alone, so that no password a copy is written with can be lost; once the job ends they hold
// only the files whose copies were written. Passwords never go anywhere else: not the report, not
// the log.
#pragma once

#include "JobReport.h"
#include "JobRequest.h"
#include "PasswordTable.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace FileOps {
class OwnFile;
}

namespace PasswordHandout {

struct Row
{
    int entry = 0; // the job entry's place in the list
    QString path;
    QString copyPath;
    QString key; // the table's key for the file; without a table, its name without ".pdf"
    QString userPassword;
    QString ownerPassword;
    QString recipient;
};

// A row for each entry the job will try that gets new passwords. `assignments`, when a table gave
// the passwords, stand in the entries' order.
QList<Row> Planned(const JobRequest& request, const QList<TableAssignment>& assignments);
// Those of `rows` whose copy the job wrote.
QList<Row> Done(const QList<Row>& rows, const JobReport& report);

// The file→password table: file name, key, user password, and the owner password when asked for.
QList<QStringList> PasswordsLines(const QList<Row>& rows, bool withOwner);
// The mail-merge source: recipient, the copy to attach, its password, the file's name.
QList<QStringList> MailMergeLines(const QList<Row>& rows);
// Each as the file at `path` holds it: an XLSX workbook of typed-text cells where the name ends in
// ".xlsx", else CSV; passwords exactly as they open the copies either way.
QByteArray PasswordsDocument(const QString& path, const QList<Row>& rows, bool withOwner);
QByteArray MailMergeDocument(const QString& path, const QList<Row>& rows);

// Where the two go; an empty path: not written.
struct Targets
{
    QString passwordsPath;
    bool withOwner = false;
    QString mailMergePath;

    bool any() const { return !passwordsPath.isEmpty() || !mailMergePath.isEmpty(); }
};

// The two files over one job. Begin makes them, never over an existing file, mode 0600, and
// writes every planned row to disk before the job touches a file; Finish puts in their place the
// rows whose copies were written, whole or not at all. A program killed between the two, or a
// Finish that fails, leaves the planned rows: more than were used, never fewer.
class Files
{
public:
    Files();
    ~Files();
    Q_DISABLE_COPY_MOVE(Files)

    bool Begin(const Targets& targets, const QList<Row>& planned, QString& error);
    bool Finish(const JobReport& report, QString& error);

private:
    Targets m_targets;
    QList<Row> m_planned;
    std::unique_ptr<FileOps::OwnFile> m_passwords;
    std::unique_ptr<FileOps::OwnFile> m_mailMerge;
};

// What the user must know before a CSV hand-out holds passwords a spreadsheet runs as formulas
// (starting with "=", "+", "-" or "@"); empty when none does.
QString FormulaWarning(const Targets& targets, const QList<Row>& planned);

// What a failed Finish means for the user: `error`, and that every planned password is still there.
QString FinishFailedText(const QString& error);

} // namespace PasswordHandout
