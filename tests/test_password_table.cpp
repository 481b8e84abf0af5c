// Password tables: CSV, XLSX and ODS read as a spreadsheet user wrote them, and each listed file
// matched to its row without a guess.
#include "CsvText.h"
#include "NumberFormat.h"
#include "PasswordTable.h"
#include "TestSupport.h"
#include "Workbook.h"

#include <QStringEncoder>
#include <QTest>

using Status = TableAssignment::Status;
// Checks the way from a table file to the passwords of each listed file. PasswordTable::Read turns
// CSV, XLSX or ODS into numbered rows whose cells may carry a doubt, and NumberFormat decides what
// a stored number shows. PasswordTables::Assign then matches files to rows and gives each file a
// status, and RequestFor turns those into job entries with passwords or a refusal. Most tests
// compare the compact text made by Describe(), so a lost blank, row number or doubt shows as a
// difference. The macro lets Status be used in test columns.
Q_DECLARE_METATYPE(Status)

namespace {

// Rows as "a|b;c|d", the header first when there is one ("header: ...").
QString Describe(const PasswordTable& table)
{
    QStringList rows;
    if (!table.header.isEmpty())
        rows << "header: " + table.header.join('|');
    // A doubtful cell gets a suffix after its text, so an expected cell without a suffix also
    // asserts that it is neither rounded, unshown nor an unsaved formula.
    for (const TableRow& row : table.rows) {
        QStringList cells;
        for (const TableCell& cell : row.cells)
            cells << cell.text + (cell.doubt == TableCell::Doubt::Rounded               ? "(rounded)"
                                  : cell.doubt == TableCell::Doubt::Unshown             ? "(unshown)"
                                  : cell.doubt == TableCell::Doubt::FormulaWithoutValue ? "(formula)"
                                                                                        : "");
        // The row's own number is printed, not its index in the list. Empty rows that were dropped
        // therefore show as gaps in the numbering.
        rows << QString::number(row.number) + ":" + cells.join('|');
    }
    return rows.join(';');
}

TableRow Row(int number, const QStringList& cells)
{
    TableRow row{number, {}};
    // Each cell gets its text alone and keeps the default doubt; a test that needs a doubtful cell
    // sets it afterwards.
    for (const QString& cell : cells)
        row.cells.append({cell});
    return row;
}

} // namespace

class TestPasswordTable : public QObject
{
    Q_OBJECT
private slots:
    void csv_data();
    void csv();
    void xlsx();
    void ods();
    void odsFormatsShownByTheReader();
    void numbers_data();
    void numbers();
    void formats_data();
    void formats();
    void savedByLibreOffice_data();
    void savedByLibreOffice();
    void cellsAsLibreOfficeShowsThem_data();
    void cellsAsLibreOfficeShowsThem();
    void unreadableFiles_data();
    void unreadableFiles();
    void firstRowThatNamesAFileIsData();
    void columnsByNameOrNumber();
    void tokens_data();
    void tokens();
    void matching_data();
    void matching();
    void requestCarriesPasswordsOrReasons();

private:
    // Shared by the tests that write a table, each under its own file name; csv() uses the same
    // table.csv for all its rows. The directory is removed with the test object.
    QTemporaryDir m_dir;
};

void TestPasswordTable::csv_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("rows");
    const QString payslips = "工号,密码\n1001,pw1\n1002,pw2\n";
    // The header takes row number 1, so the data starts at 2, the number a user sees beside the
    // row in a spreadsheet.
    QTest::newRow("UTF-8, comma, a header") << payslips.toUtf8() << "header: 工号|密码;2:1001|pw1;3:1002|pw2";
    // The three mark bytes must not end up in the first column's name, and the carriage returns
    // must not end up in the last cell of a row.
    QTest::newRow("UTF-8 with a byte-order mark, semicolon")
        << QByteArray("\xEF\xBB\xBF") + QString("工号;密码\r\n1001;pw1\r\n").toUtf8()
        << "header: 工号|密码;2:1001|pw1";
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QTest::newRow("UTF-16 with a byte-order mark, tab (a spreadsheet's Unicode text)")
        << QByteArray(utf16.encode(QString("工号\t密码\n1001\t密 码\n"))) << "header: 工号|密码;2:1001|密 码";
    // Asked for by name because QStringConverter's list of encodings has no GB18030; whether the
    // name is known depends on how Qt was built.
    QStringEncoder gb18030("GB18030");
    QTest::newRow("GB18030, as a Chinese spreadsheet saves CSV")
        << QByteArray(gb18030.encode(QString("姓名,密码\n张三,口令一\n")))
        << "header: 姓名|密码;2:张三|口令一";
    // A doubled quote inside quotes stands for one quote. The quoted line break stays in the cell,
    // and the next row is number 3 although it starts on the file's fourth line: records are
    // counted, not lines.
    QTest::newRow("quotes, separators and line breaks inside quotes")
        << QByteArray("key,pw\n\"a,1\",\"p\"\"w\nx\"\nb,plain\n") << "header: key|pw;2:a,1|p\"w\nx;3:b|plain";
    // The number in the first row marks it as data; column names are not expected to be numbers.
    QTest::newRow("no header: the first row is a file's")
        << QByteArray("1001,pw1\n1002,pw2\n") << "1:1001|pw1;2:1002|pw2";
    QTest::newRow("file names are data, not names")
        << QByteArray("a.pdf,secret\nb.pdf,other\n") << "1:a.pdf|secret;2:b.pdf|other";
    // Lone carriage returns end the lines. The empty second line is dropped but still counted, so
    // the data row is number 3.
    QTest::newRow("empty lines and an old Mac's line ends")
        << QByteArray("id,pw\r\r1,x\r\r") << "header: id|pw;3:1|x";
    // Without the WriteBom flag the bytes carry no mark, so the reader has to recognize the
    // encoding from the content.
    QStringEncoder utf16le(QStringEncoder::Utf16LE);
    QTest::newRow("UTF-16 without a byte-order mark")
        << QByteArray(utf16le.encode(QString("工号\t密码\n1001\tpw1\n"))) << "header: 工号|密码;2:1001|pw1";
    // CSV keeps no more than the short form, so the lost digits cannot be restored: the text stays
    // as written and is marked. "1E5x" is not a number and passes as plain text.
    QTest::newRow("a long number a spreadsheet wrote in scientific form")
        << QByteArray("id,pw\n1,1.10101E+17\n2,1E5x\n") << "header: id|pw;2:1|1.10101E+17(rounded);3:2|1E5x";
}

void TestPasswordTable::csv()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, rows);
    const QString path = m_dir.filePath("table.csv");
    WriteFile(path, bytes);
    QString error;
    // A failure gives no table and puts the reason in error, which is why the next line prints
    // error when the check fails.
    const std::optional<PasswordTable> table = PasswordTable::Read(path, error);
    QVERIFY2(table, qPrintable(error));
    QCOMPARE(Describe(*table), rows);
}

void TestPasswordTable::xlsx()
{
    const QString path = m_dir.filePath("table.xlsx");
    // Shared strings (one with a reading aid that is not text), an inline string, whole numbers,
    // a formula's cached value, a cell left out, an ID number typed as a number, and a formula
    // saved without its result, as openpyxl writes one.
    WriteXlsx(path,
              R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)"
              R"(<row r="2"><c r="A2"><v>1001</v></c><c r="B2" t="inlineStr"><is><t>pw-1</t></is></c></row>)"
              R"(<row r="4"><c r="A4" t="str"><f>A2+1</f><v>1002</v></c><c r="B4" t="s"><v>2</v></c></row>)"
              R"(<row r="5"><c r="A5"><v>1.10101199003071E+17</v></c><c r="C5" t="s"><v>2</v></c></row>)"
              R"(<row r="6"><c r="A6"><v>1003</v></c><c r="B6"><f>CONCAT("pw-",A6)</f></c></row>)",
              {"<t>工号</t>", "<r><t>密</t></r><r><t>码</t></r><rPh><t>mi ma</t></rPh>", "<t>口令</t>"});
    QString error;
    const std::optional<PasswordTable> table = PasswordTable::Read(path, error);
    QVERIFY2(table, qPrintable(error));
    // Row 3 is absent from the sheet and stays a gap. C5 names its column, so the missing B5
    // becomes an empty cell instead of shifting the text left. In A5 doubles lie 16 apart, so
    // 1.10101199003071E+17 is held as 110101199003071008, and the mark says that these last digits
    // are not to be relied on. The reading aid "mi ma" does not reach the second name.
    QCOMPARE(Describe(*table),
             QString("header: 工号|密码;2:1001|pw-1;4:1002|口令;5:110101199003071008(rounded)||口令;"
                     "6:1003|(formula)"));
}

void TestPasswordTable::ods()
{
    const QString path = m_dir.filePath("table.ods");
    // The empty cells repeated 16000 times and the empty rows repeated 1048000 times stand for the
    // unused rest of the sheet. The expected result has no trace of them; expanding them would
    // produce a huge table.
    WriteOds(
        path,
        R"(<table:table-row><table:table-cell><text:p>工号</text:p></table:table-cell>)"
        R"(<table:table-cell><text:p>密码</text:p></table:table-cell></table:table-row>)"
        R"(<table:table-row><table:table-cell office:value-type="float" office:value="1001"><text:p>1001</text:p>)"
        R"(</table:table-cell><table:table-cell><text:p>pw1</text:p></table:table-cell>)"
        R"(<table:table-cell table:number-columns-repeated="16000"/></table:table-row>)"
        // Blanks as LibreOffice writes them: one trailing blank as a plain space, a leading one and
        // the second of two as <text:s/>, and a trailing run of text.
        R"(<table:table-row><table:table-cell><text:p>1002</text:p></table:table-cell>)"
        R"(<table:table-cell><text:p>Trail-9x7Q </text:p></table:table-cell></table:table-row>)"
        R"(<table:table-row><table:table-cell><text:p>1003</text:p></table:table-cell>)"
        R"(<table:table-cell><text:p><text:s/>Lead <text:s/></text:p></table:table-cell></table:table-row>)"
        R"(<table:table-row><table:table-cell><text:p>1004</text:p></table:table-cell>)"
        R"(<table:table-cell><text:p>Run<text:span text:style-name="T1">-end </text:span></text:p>)"
        R"(</table:table-cell></table:table-row>)"
        R"(<table:table-row table:number-rows-repeated="1048000"><table:table-cell/></table:table-row>)");
    QString error;
    const std::optional<PasswordTable> table = PasswordTable::Read(path, error);
    QVERIFY2(table, qPrintable(error));
    // Blanks are part of a password, so each one counts: row 4 has one before "Lead" and two after
    // it, the first a plain space and the second a <text:s/>. Row 5 joins the paragraph's own text
    // with that of the span inside it.
    QCOMPARE(Describe(*table),
             QString("header: 工号|密码;2:1001|pw1;3:1002|Trail-9x7Q ;4:1003| Lead  ;5:1004|Run-end "));
}

// As LibreOffice writes them: a number with thousands separators and a date with a month's name
// show what the reader's settings say, and are refused as the same XLSX cells are; a plain number
// and an ISO date, by a cell's style or its column's, are read as shown.
void TestPasswordTable::odsFormatsShownByTheReader()
{
    const QString path = m_dir.filePath("formats.ods");
    // A cell reaches its format in two steps: the cell style, such as ceGroup, names a data style,
    // here N3, and that one holds the parts of the format. N3 is doubtful through its grouping and
    // N37 through its textual month, while N49 has numeric parts in a fixed order.
    const QString styles =
        R"(<number:number-style style:name="N3"><number:number number:decimal-places="0" )"
        R"(number:min-integer-digits="1" number:grouping="true"/></number:number-style>)"
        R"(<number:date-style style:name="N37"><number:day/><number:text> </number:text>)"
        R"(<number:month number:textual="true"/><number:text> </number:text><number:year number:style="long"/>)"
        R"(</number:date-style>)"
        R"(<number:date-style style:name="N49"><number:year number:style="long"/><number:text>-</number:text>)"
        R"(<number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/>)"
        R"(</number:date-style>)"
        R"(<style:style style:name="ceGroup" style:family="table-cell" style:data-style-name="N3"/>)"
        R"(<style:style style:name="ceMonth" style:family="table-cell" style:data-style-name="N37"/>)"
        R"(<style:style style:name="ceIso" style:family="table-cell" style:data-style-name="N49"/>)";
    // Wraps a plain text key and a ready-made second cell into one row, so that the rows below
    // differ only in the cell under test.
    const auto row = [](const QString& key, const QString& cell) {
        return "<table:table-row><table:table-cell><text:p>" + key + "</text:p></table:table-cell>" + cell +
               "</table:table-row>";
    };
    // The second column's default style is ceGroup. The cell of 1005 names no style and takes the
    // column's, so it is refused. The cell of 1004 names Default, which overrides the column's, so
    // it is read. The heading in that column has no style either, but it is text and a number
    // format does not touch it.
    WriteOds(
        path,
        R"(<table:table-column/><table:table-column table:default-cell-style-name="ceGroup"/>)" +
            row("工号", "<table:table-cell><text:p>密码</text:p></table:table-cell>") +
            row("1001", R"(<table:table-cell table:style-name="ceGroup" office:value-type="float" )"
                        R"(office:value="1234567"><text:p>1,234,567</text:p></table:table-cell>)") +
            row("1002", R"(<table:table-cell table:style-name="ceMonth" office:value-type="date" )"
                        R"(office:date-value="1990-05-17"><text:p>17 May 1990</text:p></table:table-cell>)") +
            row("1003", R"(<table:table-cell table:style-name="ceIso" office:value-type="date" )"
                        R"(office:date-value="1990-05-17"><text:p>1990-05-17</text:p></table:table-cell>)") +
            row("1004", R"(<table:table-cell table:style-name="Default" office:value-type="float" )"
                        R"(office:value="1234567"><text:p>1234567</text:p></table:table-cell>)") +
            row("1005", R"(<table:table-cell office:value-type="float" office:value="7654321">)"
                        R"(<text:p>7,654,321</text:p></table:table-cell>)"),
        styles);
    QString error;
    const std::optional<PasswordTable> table = PasswordTable::Read(path, error);
    QVERIFY2(table, qPrintable(error));
    // Refused cells keep the text that was saved as shown, here "1,234,567", with the doubt beside
    // it.
    QCOMPARE(Describe(*table),
             QString("header: 工号|密码;2:1001|1,234,567(unshown);3:1002|17 May 1990(unshown);"
                     "4:1003|1990-05-17;5:1004|1234567;6:1005|7,654,321(unshown)"));
}

void TestPasswordTable::numbers_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rounded");
    QTest::newRow("a whole number") << "1001"
                                    << "1001" << false;
    // The trailing ".0" is a way of writing the number, not something the user typed, so a key
    // such as 1001 still matches its file.
    QTest::newRow("a whole number written with .0") << "1001.0"
                                                    << "1001" << false;
    QTest::newRow("a fraction") << "3.25"
                                << "3.25" << false;
    // Spreadsheets keep 15 significant digits, so this is the longest whole number that carries no
    // doubt.
    QTest::newRow("15 digits still exact") << "123456789012345"
                                           << "123456789012345" << false;
    // Near this size doubles are 16 apart, so the nearest one to 110101199003071000 is
    // 110101199003071008. The text is that held value in full, without an exponent.
    QTest::newRow("an 18-digit ID number, rounded by the spreadsheet") << "1.10101199003071E+17"
                                                                       << "110101199003071008" << true;
    // The digits come out as written; passing them through a double would give 110101199003071232.
    // With 18 digits the cell is still marked, since it has more than the 15 a spreadsheet keeps.
    QTest::newRow("an 18-digit number written out") << "110101199003071234"
                                                    << "110101199003071234" << true;
}

void TestPasswordTable::numbers()
{
    QFETCH(QString, written);
    QFETCH(QString, text);
    QFETCH(bool, rounded);
    const TableCell cell = NumberFormat::General(written);
    QCOMPARE(cell.text, text);
    // Compares one doubt with a flag, so false here means "not rounded"; the doubts about formats
    // are left to formats().
    QCOMPARE(cell.doubt == TableCell::Doubt::Rounded, rounded);
}

// What the spreadsheet shows for a number through its format; "(unshown)" where that depends on
// the reader's settings and the row must be refused.
void TestPasswordTable::formats_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("from1904");
    QTest::addColumn<QString>("shown");
    // Day 32874 is 1 January 1990 and 17 May is 136 days later, so 32874 + 136 = 33010.
    QTest::newRow("a date of birth as yyyymmdd") << "33010"
                                                 << "yyyymmdd" << false << "19900517";
    // The two calendars are 1462 days apart: 33010 - 1462 = 31548. Reading a workbook with the
    // wrong one would move every date by about four years.
    QTest::newRow("the same date counted from 1904") << "31548"
                                                     << "yyyymmdd" << true << "19900517";
    QTest::newRow("an ISO date, dashes escaped") << "31382"
                                                 << "yyyy\\-mm\\-dd" << false << "1985-12-01";
    // The bracketed locale tag prints nothing and the quoted characters are copied. Single m and d
    // add no leading zero, so May is 5 and not 05.
    QTest::newRow("a Chinese date in quotes, a locale tag")
        << "33010"
        << "[$-804]yyyy\"年\"m\"月\"d\"日\"" << false << "1990年5月17日";
    // Day 59 is 28 February 1900. The spreadsheet calendar also counts a 29 February 1900 as day
    // 60, so dates before and after that day need different offsets.
    QTest::newRow("a date before March 1900") << "59"
                                              << "yyyy-mm-dd" << false << "1900-02-28";
    // The same letters mean the month after yyyy and the minutes after hh. The fraction
    // 0.5104166667 of 24 hours is 12.25 hours, or 12:15:00 once rounded to whole seconds.
    QTest::newRow("a date and a time, minutes after hours")
        << "33010.5104166667"
        << "yyyy-mm-dd hh:mm:ss" << false << "1990-05-17 12:15:00";
    QTest::newRow("a time alone") << "0.75"
                                  << "h:mm" << false << "18:00";
    QTest::newRow("fixed digits keep the leading zero") << "12345"
                                                        << "000000" << false << "012345";
    // Digits fill the placeholders from the right, so the last four of 1234567 go behind the dash
    // and 123 stays before it.
    QTest::newRow("placeholders around a literal") << "1234567"
                                                   << "000-0000" << false << "123-4567";
    // Placeholders without a digit show 0, including those on the far side of the dash.
    QTest::newRow("a short number in a long pattern") << "5"
                                                      << "000-0000" << false << "000-0005";
    QTest::newRow("two decimals") << "12.5"
                                  << "0.00" << false << "12.50";
    // The third decimal is exactly 5 in the digits as written, and the result goes up to 12.35
    // rather than to the even 12.34.
    QTest::newRow("rounded half away from zero on the held digits") << "12.345"
                                                                    << "0.00" << false << "12.35";
    // Rounding up the last 9 carries through the decimals and into the whole part, which gains a
    // digit.
    QTest::newRow("a carry through every digit") << "9.999"
                                                 << "0.00" << false << "10.00";
    // Rounding leaves nothing but zeros, so the minus sign has to go as well.
    QTest::newRow("no negative zero") << "-0.004"
                                      << "0.00" << false << "0.00";
    QTest::newRow("a negative number") << "-7.5"
                                       << "0.0" << false << "-7.5";
    // # shows a digit only where there is one, so the result is 3.1; with 0.00 it would be 3.10.
    QTest::newRow("optional decimals drop their zeros") << "3.1"
                                                        << "#.##" << false << "3.1";
    QTest::newRow("a percentage") << "0.5"
                                  << "0%" << false << "50%";
    QTest::newRow("a colour changes nothing") << "5"
                                              << "[Red]0" << false << "5";
    QTest::newRow("General, and text") << "3.25"
                                       << "General" << false << "3.25";
    // The text format has no digit pattern of its own, so the number appears as General would show
    // it.
    QTest::newRow("a number in a text-formatted cell") << "1001"
                                                       << "@" << false << "1001";
    // From here on a refused number keeps its stored value as text, with no attempt at the format,
    // so the cell can still be named in a message.
    QTest::newRow("a month's name") << "31382"
                                    << "dd\\-mmm\\-yy" << false << "31382(unshown)";
    QTest::newRow("a weekday's name") << "31382"
                                      << "dddd" << false << "31382(unshown)";
    QTest::newRow("AM/PM") << "0.75"
                           << "h:mm AM/PM" << false << "0.75(unshown)";
    QTest::newRow("thousands separators") << "1234567"
                                          << "#,##0" << false << "1234567(unshown)";
    QTest::newRow("scientific form") << "12345"
                                     << "0.00E+00" << false << "12345(unshown)";
    // Refused although the first section alone would show 5 as "5": a code with several sections
    // is not read at all.
    QTest::newRow("sections by sign") << "5"
                                      << "0;-0;\"zero\"" << false << "5(unshown)";
    // Day 60 is the 29 February 1900 that no real calendar has, so there is no date to give.
    QTest::newRow("the day that never was") << "60"
                                            << "yyyymmdd" << false << "60(unshown)";
    // The format itself is one that can be shown, so the doubt is about the digits: 21 of them,
    // where 15 are kept.
    QTest::newRow("a number too long to hold") << "1.5E+20"
                                               << "0" << false << "150000000000000000000(rounded)";
}

void TestPasswordTable::formats()
{
    QFETCH(QString, written);
    QFETCH(QString, code);
    QFETCH(bool, from1904);
    QFETCH(QString, shown);
    // The one cell is wrapped in a table so that Describe() can print its doubt, which is where
    // the "1:" before the expected text comes from. A cell taken for a column name would print as
    // a header and fail.
    QCOMPARE(
        Describe(PasswordTable::FromRows("t", {TableRow{1, {NumberFormat::Show(written, code, from1904)}}})),
        "1:" + shown);
}

// Each row's password as the clerk sees it in the program that saved the table.
void TestPasswordTable::savedByLibreOffice_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("passwords"); // rows 1001 to 1010
    // Ten cells parted by bars. %1 stands for the date with a month's name, which each kind of
    // file saves differently. The two blanks in "two  spaces" and the one before "lead" are meant.
    const QString common =
        "19900517|012345|1985-12-01|two  spaces| lead|110101199001011008(rounded)|12.50|%1|3.25|0042";
    // XLSX stores the number and its format, so the refused cell can be named by nothing better
    // than 31382.
    QTest::newRow("xlsx") << "pay.xlsx" << common.arg("31382(unshown)");
    // A month's name is in the reader's language, in ODS as in XLSX.
    QTest::newRow("ods") << "pay.ods" << common.arg("01-Dec-85(unshown)");
    // CSV holds the text alone. The month's name is therefore ordinary text without a doubt, and
    // the ID number has already been cut to scientific form by the program that saved it.
    QTest::newRow("csv") << "pay.csv"
                         << QString(common)
                                .replace("110101199001011008(rounded)", "1.10101199001011E+017(rounded)")
                                .arg("01-Dec-85");
}

void TestPasswordTable::savedByLibreOffice()
{
    QFETCH(QString, file);
    QFETCH(QString, passwords);
    QString error;
    // TABLE_FIXTURES has to be defined by the build as a string literal, because it is joined to
    // "/" at compile time.
    const std::optional<PasswordTable> table = PasswordTable::Read(TABLE_FIXTURES "/" + file, error);
    QVERIFY2(table, qPrintable(error));
    QCOMPARE(table->header, (QStringList{"工号", "密码"}));
    QStringList got;
    // Wraps each password cell in a table of its own for Describe() and cuts off the leading "1:".
    // A row too short to have a second cell would give an empty one, not a crash.
    for (const TableRow& row : table->rows)
        got << Describe(PasswordTable::FromRows("t", {TableRow{1, {row.cells.value(1)}}})).mid(2);
    QCOMPARE(got.join('|'), passwords);
    // A workbook gives the name of the sheet that was read; CSV has no sheets, so the name is
    // empty.
    QCOMPARE(table->sheet, file.endsWith(".csv") ? QString() : QString("工资"));

    // The row whose password cannot be read as shown is refused with a reason; its neighbours serve.
    const QList<TableAssignment> assigned = PasswordTables::Assign(
        *table, {0, 1, std::nullopt}, {"/d/1006.pdf", "/d/1004.pdf"}, Settings("owner", ""), false);
    // File 1006 comes first in the list but sixth in the table, so the results follow the order of
    // the files, not of the rows.
    QCOMPARE(assigned[0].status, Status::RowRefused);
    // With the header as row 1 and 1001 in row 2, the row of 1006 is row 7. The reason has to name
    // that row and mention the text format as the way out.
    QVERIFY2(assigned[0].detail.contains("第 7 行") && assigned[0].detail.contains("文本"),
             qPrintable(assigned[0].detail));
    // Both blanks inside the password survive from the file to the assignment.
    QCOMPARE(assigned[1].userPassword, std::optional<QString>("two  spaces"));
}

void TestPasswordTable::cellsAsLibreOfficeShowsThem_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("ods") << "cells.ods";
    QTest::newRow("xlsx") << "cells.xlsx";
}

// Saved by LibreOffice Calc 7.4 from cells.fods: a first row of names with a number, a repeated
// word and an empty cell among them; a trailing and a leading blank; a number with thousands
// separators and a date with a month's name. Both kinds of file say the same of each.
void TestPasswordTable::cellsAsLibreOfficeShowsThem()
{
    QFETCH(QString, file);
    QString error;
    const std::optional<PasswordTable> read = PasswordTable::Read(TABLE_FIXTURES "/" + file, error);
    QVERIFY2(read, qPrintable(error));
    // By its look the first row is data, and says why; the named columns say it holds names.
    QVERIFY(read->header.isEmpty());
    // The reason names the column counted from 1 and the number found there, so a user can see why
    // the row was not taken for names.
    QCOMPARE(read->firstRowNotNames, QString("第 3 列是数字“2026”"));
    // All the asked names must be in the first row: with 密码 it holds them, while in the next line
    // one missing name is enough for a no.
    QVERIFY(read->FirstRowNames({"工号", "密码"}));
    QVERIFY(!read->FirstRowNames({"工号", "口令"}));
    // Gives a new table whose first row has become the header; the table that was read is const
    // and stays as it was.
    const PasswordTable table = read->WithFirstRowAsNames();
    QCOMPARE(table.header, (QStringList{"工号", "密码", "2026", "部门"}));
    QStringList got;
    for (const TableRow& row : table.rows)
        got << Describe(PasswordTable::FromRows("t", {TableRow{1, {row.cells.value(1)}}})).mid(2);
    // Refused cells are still named by what was saved: the shown text (ODS), or the number (XLSX).
    const bool ods = file.endsWith(".ods");
    // The same two cells differ by file type because ODS saves the shown text and XLSX the number:
    // 17 May 1990 is day 33010. The blanks around the first two passwords are the same in both.
    QCOMPARE(got.join('|'), QString("Trail-9x7Q | Lead|%1(unshown)|%2(unshown)")
                                .arg(ods ? "1,234,567" : "1234567", ods ? "17 May 1990" : "33010"));
}

void TestPasswordTable::unreadableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a broken workbook") << "broken.xlsx" << QByteArray("PK not really a zip") << "表格";
    // Empty bytes mean that the file is not written at all. The empty reason is contained in any
    // text, so the check comes down to there being some message.
    QTest::newRow("no such file") << "missing.csv" << QByteArray() << "";
    // The length is given because the bytes include a zero, where a QByteArray made from a plain
    // string would stop.
    QTest::newRow("an old binary workbook")
        << "pay.xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00\x01", 10) << ".xls";
    // The same content under another name must lead to the same advice, so the content decides and
    // not the ending.
    QTest::newRow("the same, named .csv")
        << "pay.csv" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00\x01", 10) << ".xls";
    QTest::newRow("a zip named .csv")
        << "zip.csv" << QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) << "CSV";
}

void TestPasswordTable::unreadableFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    // A new directory for each row, so that "missing.csv" is really missing and no earlier file
    // can take its place.
    QTemporaryDir dir;
    if (!bytes.isEmpty())
        WriteFile(dir.filePath(name), bytes);
    QString error;
    QVERIFY(!PasswordTable::Read(dir.filePath(name), error));
    QVERIFY2(!error.isEmpty() && error.contains(reason), qPrintable(error));
}

// A table without names whose first row looks like names: a row of names, unless it names a file.
void TestPasswordTable::firstRowThatNamesAFileIsData()
{
    const PasswordTable table =
        PasswordTable::FromRows("t.csv", {Row(1, {"张三", "abc"}), Row(2, {"李四", "xyz"})});
    // Both cells are plain text with no number or file name, so by its look the row is taken for
    // column names.
    QCOMPARE(table.header, (QStringList{"张三", "abc"}));
    const QStringList files{"/d/工资_张三.pdf", "/d/工资_李四.pdf"};
    // The header cell of the key column is looked for in the file names: 张三 stands between a
    // separator and the end in the first file's name. The two checks below fail for want of that
    // file, and because column 1 holds "abc", which is in neither name.
    QVERIFY(PasswordTables::HeaderNamesAFile(table, 0, files));
    QVERIFY(!PasswordTables::HeaderNamesAFile(table, 0, {"/d/工资_李四.pdf"}));
    QVERIFY(!PasswordTables::HeaderNamesAFile(table, 1, files));

    // Puts the header back among the rows. Both the names and the stored header row must be
    // cleared, or the same row would count twice.
    const PasswordTable asData = table.WithFirstRowAsData();
    QVERIFY(asData.header.isEmpty() && !asData.headerRow);
    const QList<TableAssignment> assigned =
        PasswordTables::Assign(asData, {0, 1, std::nullopt}, files, Settings("owner", ""), false);
    QCOMPARE(assigned[0].status, Status::Matched);
    // The row returns with its original number 1, so messages still point to the right place in
    // the table.
    QCOMPARE(assigned[0].rowNumber, 1);
    QCOMPARE(assigned[0].userPassword, std::optional<QString>("abc"));
    QCOMPARE(assigned[1].userPassword, std::optional<QString>("xyz"));
}

void TestPasswordTable::columnsByNameOrNumber()
{
    const PasswordTable named =
        PasswordTable::FromRows("t.csv", {Row(1, {"工号", "密码", "备注"}), Row(2, {"1", "x", "y"})});
    // Columns are counted from 0 in the result, but from 1 when the user gives a number: "3" gives
    // 2, and "4" gives nothing because there are three columns.
    QCOMPARE(named.Column("密码"), std::optional<int>(1));
    QCOMPARE(named.Column("1"), std::optional<int>(0));
    QCOMPARE(named.Column("3"), std::optional<int>(2));
    QCOMPARE(named.Column("4"), std::nullopt);
    QCOMPARE(named.Column("姓名"), std::nullopt);
    const PasswordTable bare = PasswordTable::FromRows("t.csv", {Row(1, {"1", "x"})});
    // Without a header the columns get names made from their numbers, counted from 1.
    QCOMPARE(bare.ColumnNames(), (QStringList{"第 1 列", "第 2 列"}));
}

void TestPasswordTable::tokens_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::newRow("between separators") << "工资条_1001_张三"
                                        << "1001" << true;
    // In 10011 the key is followed by another digit, so it is part of a longer number. The next
    // row has the digit in front instead, so both sides must be looked at.
    QTest::newRow("part of a longer number") << "工资条_10011_张三"
                                             << "1001" << false;
    QTest::newRow("a number ending in it") << "工资条_21001"
                                           << "1001" << false;
    // A digit beside a Chinese character is a boundary even without a separator, since the two
    // belong to different kinds of character.
    QTest::newRow("beside Chinese") << "1001张三"
                                    << "1001" << true;
    // Chinese characters on both sides of the edge continue the name, so 张三 must not receive the
    // payslip of 张三丰.
    QTest::newRow("a name inside a longer name") << "张三丰"
                                                 << "张三" << false;
    QTest::newRow("a name between separators") << "工资-张三-2024"
                                               << "张三" << true;
    // The first hit, inside 10011, fails at its end. The search has to go on to the second one
    // instead of giving up.
    QTest::newRow("a later occurrence") << "10011-1001"
                                        << "1001" << true;
    // A1 has a letter directly before it and a digit directly after it, so neither edge is a
    // boundary.
    QTest::newRow("Latin letters run on") << "reportA12"
                                          << "A1" << false;
}

void TestPasswordTable::tokens()
{
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(bool, found);
    QCOMPARE(PasswordTables::ContainsAsToken(name, key), found);
}

void TestPasswordTable::matching_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<QStringList>>("rows"); // key, user password
    // Handed to Assign as its last argument: when true, a file without a row gets TypedPasswords
    // instead of NoRow.
    QTest::addColumn<bool>("othersUseTyped");
    QTest::addColumn<QList<Status>>("statuses");
    QTest::addColumn<QStringList>("users"); // each file's user password, "-" for none
    using S = Status;
    // Three ways to match in one table: "a.pdf" is the full name, "b" is the name without its
    // ending, which may be in capitals, and 1001 is a token between underscores.
    QTest::newRow("the whole name, the stem, a token")
        << QStringList{"/d/a.pdf", "/d/b.PDF", "/d/工资条_1001_张三.pdf"}
        << QList<QStringList>{{"a.pdf", "pa"}, {"b", "pb"}, {"1001", "p1001"}} << false
        << QList<Status>{S::Matched, S::Matched, S::Matched} << QStringList{"pa", "pb", "p1001"};
    // The whole name says more than a token, so the token row is not counted against it.
    QTest::newRow("an exact match wins over a token")
        << QStringList{"/d/1001.pdf"} << QList<QStringList>{{"1001.pdf", "exact"}, {"1001", "token"}} << false
        << QList<Status>{S::Matched} << QStringList{"exact"};
    // Both keys are tokens of the one name. Neither row is preferred, not even the first, and the
    // file gets no password.
    QTest::newRow("two rows name one file")
        << QStringList{"/d/工资条_1001_张三.pdf"} << QList<QStringList>{{"1001", "x"}, {"张三", "y"}} << false
        << QList<Status>{S::SeveralRows} << QStringList{"-"};
    // The row would fit either file, so both are turned down instead of the first one taking it.
    QTest::newRow("one row names two files")
        << QStringList{"/d/1001_一月.pdf", "/d/1001_二月.pdf"} << QList<QStringList>{{"1001", "x"}} << false
        << QList<Status>{S::RowForSeveral, S::RowForSeveral} << QStringList{"-", "-"};
    QTest::newRow("no row, and no 10011 for 1001")
        << QStringList{"/d/工资条_10011.pdf"} << QList<QStringList>{{"1001", "x"}} << false
        << QList<Status>{S::NoRow} << QStringList{"-"};
    // The user password stays empty in the assignment; the status alone says that the typed ones
    // apply.
    QTest::newRow("no row, the typed passwords chosen for such files")
        << QStringList{"/d/other.pdf"} << QList<QStringList>{{"1001", "x"}} << true
        << QList<Status>{S::TypedPasswords} << QStringList{"-"};
    // Three different causes: characters the method does not take, no user password at all, and a
    // user password equal to the typed owner password "owner".
    QTest::newRow("a row whose password the engine cannot take")
        << QStringList{"/d/1001.pdf", "/d/1002.pdf", "/d/1003.pdf"}
        << QList<QStringList>{{"1001", "密码"}, {"1002", ""}, {"1003", "owner"}} << false
        << QList<Status>{S::RowRefused, S::RowRefused, S::RowRefused} << QStringList{"-", "-", "-"};
    // As macOS names files (decomposed) and a spreadsheet keeps a typed key (composed), both ways.
    const QString composed = QString::fromUtf8("Jos\u00e9 N\u00fa\u00f1ez");
    // Form D splits an accented letter into the letter and a separate mark, so the two strings
    // look alike but compare as different until both are normalized.
    const QString decomposed = composed.normalized(QString::NormalizationForm_D);
    // The row 1000 keeps the first row from passing as column names, which a row of plain text
    // would. The second file contains the name as a token too, but its full-name row wins, so the
    // row of the name alone is left with one file.
    QTest::newRow("a decomposed name, a composed key")
        << QStringList{"/d/" + decomposed + ".pdf", "/d/工资_" + decomposed + ".pdf"}
        << QList<QStringList>{{"1000", "x"}, {composed, "pj"}, {"工资_" + composed + ".pdf", "pw"}} << false
        << QList<Status>{S::Matched, S::Matched} << QStringList{"pj", "pw"};
    QTest::newRow("a composed name, a decomposed key")
        << QStringList{"/d/" + composed + ".pdf"} << QList<QStringList>{{"1000", "x"}, {decomposed, "pj"}}
        << false << QList<Status>{S::Matched} << QStringList{"pj"};
    // The same path twice must not count as one row for two files; both entries get the same
    // password.
    QTest::newRow("the same file listed twice is one file")
        << QStringList{"/d/1001.pdf", "/d/1001.pdf"} << QList<QStringList>{{"1001", "x"}} << false
        << QList<Status>{S::Matched, S::Matched} << QStringList{"x", "x"};
}

void TestPasswordTable::matching()
{
    QFETCH(QStringList, files);
    QFETCH(QList<QStringList>, rows);
    QFETCH(bool, othersUseTyped);
    QFETCH(QList<Status>, statuses);
    QFETCH(QStringList, users);
    QList<TableRow> tableRows;
    // The size is read before the row is added, so the numbers run from 1.
    for (const QStringList& row : rows)
        tableRows << Row(int(tableRows.size()) + 1, row);
    const PasswordTable table = PasswordTable::FromRows("t.csv", tableRows);
    // If the first row were taken for a header it would be missing from the matching, and the
    // expected statuses would be about a different table.
    QVERIFY(table.header.isEmpty());
    const QList<TableAssignment> assigned =
        PasswordTables::Assign(table, {0, 1, std::nullopt}, files, Settings("owner", ""), othersUseTyped);
    QList<Status> got;
    QStringList gotUsers;
    for (const TableAssignment& a : assigned) {
        got << a.status;
        gotUsers << a.userPassword.value_or("-");
        // There is no owner column here, so a matched file has to take the typed owner password.
        if (a.status == Status::Matched)
            QCOMPARE(a.ownerPassword, std::optional<QString>("owner"));
        // The reason starts with the row's place in the table. For the row without a password it
        // must not be the general message that a password cannot be empty.
        if (a.status == Status::RowRefused)
            QVERIFY2(a.detail.startsWith("第 ") && !a.detail.contains("密码不能为空"), qPrintable(a.detail));
    }
    QCOMPARE(got, statuses);
    QCOMPARE(gotUsers, users);
}

void TestPasswordTable::requestCarriesPasswordsOrReasons()
{
    // The doubt sits on the key this time. The second file's name has exactly these digits, yet
    // the row must be refused, since the number the user typed may have been another one.
    TableRow rounded = Row(3, {"120000000000000000", "x"});
    rounded.cells[0].doubt = TableCell::Doubt::Rounded;
    // The text is empty, just as for a cell with no password; the doubt is all that tells the two
    // cases apart.
    TableRow formula = Row(4, {"1002", "", "o2"});
    formula.cells[1].doubt = TableCell::Doubt::FormulaWithoutValue;
    const PasswordTable table = PasswordTable::FromRows(
        "t.csv", {Row(1, {"工号", "用户", "管理员"}), Row(2, {"1001", "u1", "o1"}), rounded, formula});
    const QStringList files{"/d/1001.pdf", "/d/120000000000000000.pdf", "/d/9.pdf", "/d/1002.pdf"};
    // Both typed passwords are empty, so whatever the usable entry carries must come from columns
    // 1 and 2 of its row.
    const QList<TableAssignment> assigned =
        PasswordTables::Assign(table, {0, 1, 2}, files, Settings("", ""), false);
    QCOMPARE(PasswordTables::UsableCount(assigned), 1);
    const JobRequest request = PasswordTables::RequestFor(Settings("", ""), assigned);
    // Refused files stay in the request, in the order of the list, so that each of them can be
    // reported with its reason.
    QCOMPARE(request.entries.size(), 4);
    // The row's own owner password, from its column.
    QCOMPARE(request.SettingsFor(request.entries[0]).OwnerPassword, QString("o1"));
    QCOMPARE(request.SettingsFor(request.entries[0]).UserPassword, QString("u1"));
    QCOMPARE(request.entries[0].refusal, std::nullopt);
    QCOMPARE(request.entries[1].refusal, std::optional<EntryOutcome>(EntryOutcome::PasswordRowRefused));
    // The reason mentions the limit of 15 digits, so the user learns why an 18-digit key cannot be
    // relied on.
    QVERIFY2(request.entries[1].refusalDetail.contains("15 位"),
             qPrintable(request.entries[1].refusalDetail));
    // No row has the key 9, and typed passwords were not chosen for such files, so this is a
    // missing row and not a refused one.
    QCOMPARE(request.entries[2].refusal, std::optional<EntryOutcome>(EntryOutcome::NoPasswordRow));
    // A formula without its result is not "no user password": the way out is to save it again.
    QCOMPARE(request.entries[3].refusal, std::optional<EntryOutcome>(EntryOutcome::PasswordRowRefused));
    QCOMPARE(request.entries[3].refusalDetail,
             QString("第 4 行：单元格是没有保存结果的公式：请在表格程序中打开并保存这个表格"));
    // No reason names a password.
    for (const JobEntry& entry : request.entries)
        QVERIFY(!entry.refusalDetail.contains("u1") && !entry.refusalDetail.contains("o1"));
}

// Creates a QCoreApplication without any GUI, so these tests run where there is no display.
QTEST_GUILESS_MAIN(TestPasswordTable)
#include "test_password_table.moc"
