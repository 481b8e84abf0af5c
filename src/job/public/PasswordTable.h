// Each file its own passwords, from a table: which row belongs to which listed file, and the job
// request that follows. Passwords read here are never stored, logged or shown by the job.
#pragma once

#include "JobRequest.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct TableCell
{
    // Why a cell's text may not be what the clerk sees in the spreadsheet.
    enum class Doubt
    {
        None,
        Rounded,             // a number the spreadsheet could not hold exactly (more than 15 digits)
        Unshown,             // a number whose format shows it in a way that cannot be rendered faithfully
        FormulaWithoutValue, // a formula saved without its result (openpyxl): nothing to read
    };
    QString text;
    Doubt doubt = Doubt::None;
};

struct TableRow
{
    int number = 0; // as the spreadsheet counts rows, from 1
    QList<TableCell> cells;
};

struct PasswordTable
{
    QString path;
    QString sheet;                     // the worksheet read, in a workbook; else empty
    QStringList header;                // the first row's names, when it is a row of names; else empty
    QList<TableRow> rows;              // the rows below the header, empty rows left out
    std::optional<TableRow> headerRow; // the row the header was taken from
    QString firstRowNotNames;          // why the first row was not taken for names by its look

    // CSV, XLSX (the first worksheet) or ODS, by the file's ending. Nothing, with `error` set, when
    // the file cannot be read.
    static std::optional<PasswordTable> Read(const QString& path, QString& error);
    // The same from rows already read (tests, and the readers themselves).
    static PasswordTable FromRows(const QString& path, QList<TableRow> rows);

    // The same table with the row taken for names read as data: for a table that has no names.
    PasswordTable WithFirstRowAsData() const;
    // The same table with its first row taken for names after all: a column the user named is there.
    PasswordTable WithFirstRowAsNames() const;
    // True when the first row, read as data, holds every one of `names` (the columns named by name):
    // a blank, a number or a repeat in another column made it look like data, but it is names.
    bool FirstRowNames(const QStringList& names) const;

    int columnCount() const;
    // A column by its header's name, else by its number from 1; nothing when neither names one.
    std::optional<int> Column(const QString& nameOrNumber) const;
    // The names the columns are shown with: the header's, else "第 N 列".
    QStringList ColumnNames() const;
};

// Which columns hold what, from 0.
struct TableColumns
{
    int key = 0;
    int userPassword = 1;             // -1: none; the passwords are generated
    std::optional<int> ownerPassword; // none: every file gets the owner password typed
    // Change and unprotect: each file's current password; none: the passwords given serve.
    std::optional<int> currentPassword = std::nullopt;
    // False for unprotect: no new passwords are read, so the user-password column is not used.
    bool newPasswords = true;
    // Whose address the mail-merge file gives for each file; none: no mail-merge file.
    std::optional<int> recipient = std::nullopt;
};

// What the table says for one listed file.
struct TableAssignment
{
    enum class Status
    {
        Matched,        // one row, with passwords the rules take
        TypedPasswords, // no row, and the user chose the typed passwords for such files
        NoRow,          // no row names the file
        SeveralRows,    // two or more rows name it
        RowForSeveral,  // its row names other listed files too
        RowRefused,     // its row's passwords, or a number in it, cannot be used
    };
    QString path;
    Status status = Status::NoRow;
    int rowNumber = 0;     // the matched row's number, or 0
    QList<int> rowNumbers; // for SeveralRows: the rows that name the file
    QString key;           // the matched row's key
    std::optional<QString> ownerPassword;
    std::optional<QString> userPassword;
    std::optional<QString> currentPassword;
    QString detail;         // for RowRefused: which row and why; never a password
    bool generated = false; // the user password was made for the row, which had none
    QString recipient;      // the matched row's text in the recipient column
    QStringList known;      // the matched row's other texts: words an outsider may know
};

namespace PasswordTables {

// Matches each listed file to a row by its key: the whole file name, else the name without
// ".pdf", else a key that stands in the name as a whole token ("工资条_1001_张三.pdf" has 1001, not
// 10011). Nothing is guessed: a file two rows name, a row two files share, or a file no row names
// is not matched. Each row's passwords go through the rules for the encryption method. A row with
// no user password takes the one `generated` holds for its number, if any.
QList<TableAssignment> Assign(const PasswordTable& table, const TableColumns& columns,
                              const QStringList& files, const ProtectionSettings& typed, bool othersUseTyped,
                              const QHash<int, QString>& generated = {});

// True when the row taken for the header names a listed file in the key column: a table without
// names whose first row would otherwise be lost.
bool HeaderNamesAFile(const PasswordTable& table, int keyColumn, const QStringList& files);

// True when `key` stands in `name` as a whole token: the characters on each side of it are of
// another kind (digit, Latin letter, other letter) or are not letters or digits at all.
bool ContainsAsToken(const QString& name, const QString& key);

// The job: the typed choices, each file with its row's passwords, and the files the table cannot
// serve refused with their reasons, untouched.
JobRequest RequestFor(const ProtectionSettings& typed, const QList<TableAssignment>& assignments);

// How many of the assignments give a file passwords.
int UsableCount(const QList<TableAssignment>& assignments);

// The rows with a key that no listed file took, by their numbers: a typo in a key shows here.
QList<TableRow> RowsNoFileTook(const PasswordTable& table, const TableColumns& columns,
                               const QList<TableAssignment>& assignments);

} // namespace PasswordTables
