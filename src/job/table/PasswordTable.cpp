/*
 * Turns a password table (XLSX, ODS or delimited text) into rows, matches the rows to PDF files by
 * a key column, and builds the job request from the matches. Read loads the cells and hands them
 * to FromRows, which drops blank rows and decides whether the first row holds column names. Assign
 * then pairs files with rows and records a status for each file, and RequestFor turns these
 * statuses into entries or refusals. A row carries its own number beside its place in the list,
 * and messages cite the number, so the two must not be mixed up.
 */
#include "PasswordTable.h"

#include "CsvText.h"
#include "JobLog.h"
#include "JobTexts.h"
#include "PasswordRules.h"
#include "Workbook.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

// A text table larger than this is no password table.
constexpr qint64 MaxTextTableBytes = 256 << 20;
// The start of an old binary Excel workbook (a compound file).
const QByteArray OldExcelMagic = QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");

// Surrounding blanks are ignored, and the text is read by C locale rules whatever the system's
// locale: "1.5" and "1e5" are numbers, "1,5" and an empty text are not.
bool IsNumber(const QString& text)
{
    bool number = false;
    (void)text.trimmed().toDouble(&number);
    return number;
}

// Why the first row is not taken for names on its own, in words for the user; empty when it is:
// every cell filled, none a number or a file name, and none repeated in its column below (a key
// or a password would be). A column named by the user settles it either way.
QString WhyNotNames(const QList<TableRow>& rows)
{
    // An empty table and a first row without cells get the same answer as a single row: with
    // nothing below to compare, the row cannot be told from data.
    if (rows.size() < 2 || rows.first().cells.isEmpty())
        return QCoreApplication::translate("PasswordTable", "表格只有一行");
    const QList<TableCell>& first = rows.first().cells;
    for (qsizetype column = 0; column < first.size(); ++column) {
        const QString name = first.at(column).text.trimmed();
        const int number = int(column) + 1;
        if (name.isEmpty())
            return QCoreApplication::translate("PasswordTable", "第 %1 列是空的").arg(number);
        if (IsNumber(name))
            return QCoreApplication::translate("PasswordTable", "第 %1 列是数字“%2”").arg(number).arg(name);
        if (name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            return QCoreApplication::translate("PasswordTable", "第 %1 列是文件名“%2”").arg(number).arg(name);
        // The comparison is exact after trimming, so "ID" and "id" differ. Rows may be shorter
        // than the first one, hence the size check. The message cites the row's own number,
        // because r no longer fits the file once blank rows are gone.
        for (qsizetype r = 1; r < rows.size(); ++r) {
            if (column < rows.at(r).cells.size() && rows.at(r).cells.at(column).text.trimmed() == name)
                return QCoreApplication::translate("PasswordTable", "第 %1 列的“%2”在第 %3 行又出现")
                    .arg(number)
                    .arg(name)
                    .arg(rows.at(r).number);
        }
    }
    return {};
}

// The kinds of character that decide where one token ends and the next begins.
enum class CharKind
{
    Digit,
    Latin,
    OtherLetter,
    Separator,
};

CharKind KindOf(QChar c)
{
    if (c.isDigit())
        return CharKind::Digit;
    // U+0250 is the first code point after the Latin Extended-B block, so "é" (U+00E9) is Latin
    // while "张" (U+5F20) is OtherLetter. A combining accent is no letter and would count as
    // Separator, which is one reason names and keys are composed before they are compared.
    if (c.isLetter())
        return c.unicode() < 0x0250 ? CharKind::Latin : CharKind::OtherLetter;
    return CharKind::Separator;
}

// True when `a` and `b` side by side are two tokens, not one.
bool Boundary(QChar a, QChar b)
{
    // Two separators side by side are a boundary too, hence the extra test; a separator on one
    // side only already differs in kind. The order of a and b therefore makes no difference, and
    // ContainsAsToken uses it for both ends of a key. "A1" and "张3" split, "12" does not.
    const CharKind kindA = KindOf(a);
    return kindA == CharKind::Separator || kindA != KindOf(b);
}

// A key and a name compared as they read: macOS writes names decomposed (NFD), spreadsheets keep
// what was typed, mostly composed (NFC).
QString Composed(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

// The name of the file at `path`, composed.
QString NameOf(const QString& path)
{
    return Composed(QFileInfo(path).fileName());
}

QString Stem(const QString& fileName)
{
    // Only the PDF suffix goes, in any case: "scan.PDF" gives "scan", while "scan.txt" stays
    // whole.
    return fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? fileName.chopped(4) : fileName;
}

QString CellText(const TableRow& row, int column)
{
    // Rows are ragged and -1 stands for a column that is not in use, so both a negative and a too
    // large index read as an empty cell.
    return column >= 0 && column < row.cells.size() ? row.cells.at(column).text : QString();
}

TableCell::Doubt CellDoubt(const TableRow& row, int column)
{
    return column >= 0 && column < row.cells.size() ? row.cells.at(column).doubt : TableCell::Doubt::None;
}

QString RowDetail(int row, const QString& why)
{
    return QCoreApplication::translate("PasswordTable", "第 %1 行：%2").arg(row).arg(why);
}

// Why a matched row's passwords cannot be used; empty when they can.
QString RowProblem(const TableRow& row, const TableColumns& columns, const ProtectionSettings& settings)
{
    // The key is checked as well as the passwords: a rounded key may have matched the wrong file.
    // Columns not in use become -1, for which CellDoubt reports None. The first doubtful cell in
    // this order gives the reason.
    for (const int column : {columns.key, columns.newPasswords ? columns.userPassword : -1,
                             columns.ownerPassword.value_or(-1), columns.currentPassword.value_or(-1)}) {
        switch (CellDoubt(row, column)) {
        case TableCell::Doubt::None:
            break;
        case TableCell::Doubt::Rounded:
            return RowDetail(
                row.number,
                QCoreApplication::translate(
                    "PasswordTable", "数字超过 15 位，已被表格程序舍入；请把这一列设为文本后重新保存"));
        case TableCell::Doubt::Unshown:
            return RowDetail(
                row.number,
                QCoreApplication::translate(
                    "PasswordTable",
                    "单元格的格式（如日期或月份名称）无法照原样读出；请把这一列设为文本后重新保存"));
        case TableCell::Doubt::FormulaWithoutValue:
            return RowDetail(row.number, QCoreApplication::translate(
                                             "PasswordTable",
                                             "单元格是没有保存结果的公式：请在表格程序中打开并保存这个表格"));
        }
    }
    // The cell is not trimmed here, so a current password made of blanks counts as present.
    if (columns.currentPassword && CellText(row, *columns.currentPassword).isEmpty())
        return RowDetail(row.number, QCoreApplication::translate("PasswordTable", "没有当前密码"));
    if (!columns.newPasswords)
        return {};
    // Tests the settings and not the cell, since Assign may have filled an empty cell with a
    // generated password.
    if (settings.UserPassword.isEmpty())
        return RowDetail(row.number, QCoreApplication::translate("PasswordTable", "没有用户密码"));
    if (const QString refusal = JobTexts::RefusalFor(settings); !refusal.isEmpty())
        return RowDetail(row.number, refusal);
    return {};
}

} // namespace

// The suffix alone picks the reader, and whatever is not xlsx or ods is tried as text. On failure
// error holds the message for the user and nothing is returned.
std::optional<PasswordTable> PasswordTable::Read(const QString& path, QString& error)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    Workbook::Sheet sheet;
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("ods")) {
        std::optional<Workbook::Sheet> read = suffix == QLatin1String("xlsx")
                                                  ? Workbook::ReadXlsx(path, error)
                                                  : Workbook::ReadOds(path, error);
        if (!read)
            return std::nullopt;
        sheet = std::move(*read);
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            error = file.errorString();
            return std::nullopt;
        }
        // One byte more than the limit is asked for, so a file that is too large shows itself
        // without being read to its end.
        const QByteArray bytes = file.read(MaxTextTableBytes + 1);
        if (bytes.size() > MaxTextTableBytes) {
            error = QCoreApplication::translate("PasswordTable", "文件太大，不是密码表格");
            return std::nullopt;
        }
        const std::optional<QString> text = CsvText::Decode(bytes);
        if (!text) {
            // Reached only when the bytes do not decode as text. An old Excel file is told apart
            // by its first bytes or its suffix, so that the user learns which formats to save it
            // in.
            error =
                bytes.startsWith(OldExcelMagic) || suffix == QLatin1String("xls")
                    ? QCoreApplication::translate(
                          "PasswordTable", "不支持旧的 .xls 格式；请在表格程序中另存为 .xlsx、.ods 或 .csv")
                    : QCoreApplication::translate("PasswordTable", "文件不是文本表格（CSV）");
            return std::nullopt;
        }
        // Matches one digit, an optional fraction after a point or comma, and an exponent, in
        // either case: "1.10101E+17" and "1E5" match, "12E5" does not.
        static const QRegularExpression Scientific(
            QStringLiteral("^\\s*[-+]?[0-9]([.,][0-9]+)?E[-+]?[0-9]+\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        for (const QStringList& fields : CsvText::Parse(*text, CsvText::DetectSeparator(*text))) {
            Workbook::Row row;
            // A long number a spreadsheet saved as "1.10101E+17": its digits are gone.
            for (const QString& field : fields)
                row.append({field, Scientific.match(field).hasMatch() ? TableCell::Doubt::Rounded
                                                                      : TableCell::Doubt::None});
            sheet.rows.append(row);
        }
    }
    // The numbers are given here, from 1, before FromRows drops blank rows. With a blank second
    // row the remaining rows are numbered 1, 3, 4, and so on.
    QList<TableRow> rows;
    for (qsizetype i = 0; i < sheet.rows.size(); ++i)
        rows.append(TableRow{int(i) + 1, sheet.rows.at(i)});
    PasswordTable table = FromRows(path, rows);
    table.sheet = sheet.name;
    return table;
}

// Blank rows go first, because WhyNotNames looks at the first row left. Its answer is kept in
// firstRowNotNames, and when that is empty the first row becomes the header at once.
PasswordTable PasswordTable::FromRows(const QString& path, QList<TableRow> rows)
{
    rows.removeIf([](const TableRow& row) {
        return std::all_of(row.cells.begin(), row.cells.end(),
                           [](const TableCell& cell) { return cell.text.trimmed().isEmpty(); });
    });
    PasswordTable table;
    table.path = path;
    table.rows = rows;
    table.firstRowNotNames = WhyNotNames(rows);
    return table.firstRowNotNames.isEmpty() ? table.WithFirstRowAsNames() : table;
}

// Works on a copy and changes nothing when a header is already set or there are no rows. The row
// leaves the data but is kept whole in headerRow, so that WithFirstRowAsData can put it back.
PasswordTable PasswordTable::WithFirstRowAsNames() const
{
    PasswordTable table = *this;
    if (!table.headerRow && !table.rows.isEmpty()) {
        table.headerRow = table.rows.takeFirst();
        for (const TableCell& cell : table.headerRow->cells)
            table.header << cell.text.trimmed();
    }
    return table;
}

// True when each given name equals some cell of the first row, blanks around both aside and case
// respected. It is false once a header is taken, since the first row left is then data.
bool PasswordTable::FirstRowNames(const QStringList& names) const
{
    if (headerRow || rows.isEmpty() || names.isEmpty())
        return false;
    for (const QString& name : names) {
        const QString wanted = name.trimmed();
        const QList<TableCell>& first = rows.first().cells;
        if (!std::any_of(first.begin(), first.end(),
                         [&wanted](const TableCell& cell) { return cell.text.trimmed() == wanted; }))
            return false;
    }
    return true;
}

// Undoes WithFirstRowAsNames: the header row returns to the front with its number and cells, and
// the names are cleared so that Column finds columns by number alone.
PasswordTable PasswordTable::WithFirstRowAsData() const
{
    PasswordTable table = *this;
    if (table.headerRow) {
        table.rows.prepend(*table.headerRow);
        table.headerRow.reset();
        table.header.clear();
    }
    return table;
}

int PasswordTable::columnCount() const
{
    // The widest row counts, not the header, since a data row may have more cells than there are
    // names.
    qsizetype count = header.size();
    for (const TableRow& row : rows)
        count = qMax(count, row.cells.size());
    return int(count);
}

std::optional<int> PasswordTable::Column(const QString& nameOrNumber) const
{
    // A name wins over a number: with a column named "3", the text "3" finds that column wherever
    // it stands. Otherwise the number counts from 1, so "3" gives index 2, provided the table has
    // three columns.
    if (const qsizetype named = header.indexOf(nameOrNumber.trimmed()); named >= 0)
        return int(named);
    bool isNumber = false;
    const int number = nameOrNumber.toInt(&isNumber);
    if (isNumber && number >= 1 && number <= columnCount())
        return number - 1;
    return std::nullopt;
}

QStringList PasswordTable::ColumnNames() const
{
    QStringList names;
    // Columns past the end of the header, and those with an empty name, are shown by their number
    // from 1.
    for (int column = 0; column < columnCount(); ++column) {
        const QString name = header.value(column);
        names << (name.isEmpty() ? QCoreApplication::translate("PasswordTable", "第 %1 列").arg(column + 1)
                                 : name);
    }
    return names;
}

namespace PasswordTables {

bool ContainsAsToken(const QString& name, const QString& key)
{
    if (key.isEmpty())
        return false;
    // Each occurrence is tried, moving on by one character, as an early one may sit inside a
    // longer token. For key "12" in "a123-12" the hit at 1 fails because "3" continues the digits,
    // and the hit at 5 succeeds. Case counts.
    for (qsizetype at = name.indexOf(key); at >= 0; at = name.indexOf(key, at + 1)) {
        const qsizetype end = at + key.size();
        const bool startsToken = at == 0 || Boundary(name.at(at - 1), key.front());
        const bool endsToken = end == name.size() || Boundary(name.at(end), key.back());
        if (startsToken && endsToken)
            return true;
    }
    return false;
}

// Tells whether the row taken for names looks like data, because its key cell fits one of the
// files. The three tests are those of Assign, whole name, stem and token, and the two must stay in
// step.
bool HeaderNamesAFile(const PasswordTable& table, int keyColumn, const QStringList& files)
{
    if (!table.headerRow)
        return false;
    const QString key = Composed(CellText(*table.headerRow, keyColumn).trimmed());
    return std::any_of(files.begin(), files.end(), [&](const QString& path) {
        const QString name = NameOf(path);
        return key == name || key == Stem(name) || ContainsAsToken(Stem(name), key);
    });
}

// Works in two passes: the first finds rows for each file, the second fills in passwords. They
// cannot be merged, since a row is known to be shared only after the last file has been looked up.
// The result keeps the order of files.
QList<TableAssignment> Assign(const PasswordTable& table, const TableColumns& columns,
                              const QStringList& files, const ProtectionSettings& typed, bool othersUseTyped,
                              const QHash<int, QString>& generated)
{
    // Keys by the whole name and by the stem, found at once; tokens need a look at each key.
    QHash<QString, QList<int>> byKey;
    // Rows with equal keys share one list, so a file that fits the key ends as SeveralRows. Rows
    // without a key are left out and match no file.
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const QString key = Composed(CellText(table.rows.at(r), columns.key).trimmed());
        if (!key.isEmpty())
            byKey[key].append(int(r));
    }
    QList<TableAssignment> assignments;
    QHash<int, QSet<QString>> filesOfRow;
    for (const QString& path : files) {
        TableAssignment assignment;
        assignment.path = path;
        const QString name = NameOf(path);
        // The lookups go from strict to loose, and a looser one runs only when the stricter found
        // nothing. For "12-13.pdf" a key "12-13" wins by stem; without it, the keys "12" and "13"
        // both fit as tokens and the file gets SeveralRows.
        QList<int> rows = byKey.value(name);
        if (rows.isEmpty())
            rows = byKey.value(Stem(name));
        if (rows.isEmpty()) {
            const QString stem = Stem(name);
            for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
                if (ContainsAsToken(stem, it.key()))
                    rows += it.value();
            }
        }
        if (rows.size() > 1) {
            assignment.status = TableAssignment::Status::SeveralRows;
            for (const int r : rows)
                assignment.rowNumbers << table.rows.at(r).number;
            // The token search walks a hash in no fixed order, so the numbers are sorted for
            // display.
            std::sort(assignment.rowNumbers.begin(), assignment.rowNumbers.end());
        } else if (rows.size() == 1) {
            assignment.status = TableAssignment::Status::Matched;
            // Holds an index into table.rows for now; the second pass replaces it with the row's
            // own number.
            assignment.rowNumber = rows.first();
            // Absolute paths in a set make the same file listed twice count once, so it does not
            // share the row with itself.
            filesOfRow[rows.first()].insert(QFileInfo(path).absoluteFilePath());
        }
        assignments.append(assignment);
    }
    for (TableAssignment& assignment : assignments) {
        if (assignment.status == TableAssignment::Status::Matched) {
            const int index = assignment.rowNumber;
            const TableRow& row = table.rows.at(index);
            assignment.rowNumber = row.number;
            assignment.key = CellText(row, columns.key).trimmed();
            // None of the files sharing a row gets its passwords. The key and row number are
            // already set, so the clash can still be reported.
            if (filesOfRow.value(index).size() > 1) {
                assignment.status = TableAssignment::Status::RowForSeveral;
                continue;
            }
            // A fresh copy of the typed settings for each row keeps one row's passwords out of the
            // next.
            ProtectionSettings settings = typed;
            if (columns.newPasswords)
                settings.UserPassword = CellText(row, columns.userPassword);
            // A generated password only fills an empty cell, and it is looked up by the row's own
            // number, not by its index.
            if (columns.newPasswords && settings.UserPassword.isEmpty() && generated.contains(row.number)) {
                settings.UserPassword = generated.value(row.number);
                assignment.generated = true;
            }
            if (columns.recipient)
                assignment.recipient = CellText(row, *columns.recipient).trimmed();
            // Collects the texts of the row's other cells. An optional column that is not set
            // compares unequal to each index, so it excludes nothing.
            for (int column = 0; column < row.cells.size(); ++column) {
                if (column != columns.userPassword && column != columns.ownerPassword &&
                    column != columns.currentPassword)
                    assignment.known << CellText(row, column).trimmed();
            }
            if (columns.ownerPassword)
                settings.OwnerPassword = CellText(row, *columns.ownerPassword);
            // Runs after both passwords are in settings, so that the values judged are the ones to
            // be used. A refused row leaves the loop before any password is copied into the
            // assignment.
            if (const QString problem = RowProblem(row, columns, settings); !problem.isEmpty()) {
                assignment.status = TableAssignment::Status::RowRefused;
                assignment.detail = problem;
                continue;
            }
            if (columns.newPasswords) {
                assignment.userPassword = settings.UserPassword;
                assignment.ownerPassword = settings.OwnerPassword;
            }
            if (columns.currentPassword)
                assignment.currentPassword = CellText(row, *columns.currentPassword);
        } else if (assignment.status == TableAssignment::Status::NoRow && othersUseTyped) {
            // No password is copied here; RequestFor passes the typed settings along for the
            // request as a whole.
            assignment.status = TableAssignment::Status::TypedPasswords;
        }
    }
    return assignments;
}

// Each assignment becomes one entry, in order. Files that cannot be handled stay in the request
// with a refusal, instead of dropping out of it.
JobRequest RequestFor(const ProtectionSettings& typed, const QList<TableAssignment>& assignments)
{
    JobRequest request;
    request.settings = typed;
    for (const TableAssignment& a : assignments) {
        // The fields are filled by position, owner password before user password, and swapping the
        // two would not be noticed by the compiler. The row number goes along only with a current
        // password, otherwise 0.
        JobEntry entry{a.path,
                       a.ownerPassword,
                       a.userPassword,
                       std::nullopt,
                       {},
                       a.currentPassword,
                       a.currentPassword ? a.rowNumber : 0};
        switch (a.status) {
        case TableAssignment::Status::Matched:
        case TableAssignment::Status::TypedPasswords:
            break;
        case TableAssignment::Status::NoRow:
            entry.refusal = EntryOutcome::NoPasswordRow;
            break;
        case TableAssignment::Status::SeveralRows:
            entry.refusal = EntryOutcome::SeveralPasswordRows;
            break;
        case TableAssignment::Status::RowForSeveral:
            entry.refusal = EntryOutcome::PasswordRowShared;
            entry.refusalDetail = QCoreApplication::translate("PasswordTable", "第 %1 行").arg(a.rowNumber);
            break;
        case TableAssignment::Status::RowRefused:
            entry.refusal = EntryOutcome::PasswordRowRefused;
            entry.refusalDetail = a.detail;
            break;
        }
        request.entries.append(entry);
    }
    return request;
}

int UsableCount(const QList<TableAssignment>& assignments)
{
    // These are the two statuses for which RequestFor sets no refusal, and the two lists must
    // agree.
    return int(std::count_if(assignments.begin(), assignments.end(), [](const TableAssignment& a) {
        return a.status == TableAssignment::Status::Matched ||
               a.status == TableAssignment::Status::TypedPasswords;
    }));
}

// A row counts as taken even if its passwords were not used: refused rows, shared rows and those
// in a SeveralRows clash are all left out. Rows with a blank key are left out too, as they could
// not match a file.
QList<TableRow> RowsNoFileTook(const PasswordTable& table, const TableColumns& columns,
                               const QList<TableAssignment>& assignments)
{
    QSet<int> taken;
    for (const TableAssignment& a : assignments) {
        taken.insert(a.rowNumber);
        for (const int number : a.rowNumbers)
            taken.insert(number);
    }
    QList<TableRow> rows;
    for (const TableRow& row : table.rows) {
        if (!taken.contains(row.number) && !CellText(row, columns.key).trimmed().isEmpty())
            rows << row;
    }
    return rows;
}

} // namespace PasswordTables
