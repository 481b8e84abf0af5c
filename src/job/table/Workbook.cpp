/*
 * Reads the first sheet of an XLSX or ODS workbook as rows of cell texts, and writes rows of text
 * as a new XLSX workbook. Both formats are zip archives of XML parts: Entry fetches a part under a
 * size limit, and stream readers walk it from start to end. Cells should read as the spreadsheet
 * shows them, so number formats and styles are loaded before the cells; where the shown text
 * cannot be relied on, the cell carries a Doubt for the caller to act on. Writing goes the other
 * way, building the XML parts in memory first and then zipping them into a buffer.
 */
#include "Workbook.h"

#include "JobLog.h"
#include "NumberFormat.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <algorithm>
#include <functional>

#include <QHash>

namespace Workbook {

namespace {

// A worksheet larger than this is no password table: a zip bomb must not take the program's memory.
constexpr qint64 MaxEntryBytes = 64 << 20;
// Repeated empty cells and rows (ODS writes a million of them) are not spelled out past this.
constexpr int MaxRepeat = 1024;

// The ODS reader checks these namespaces, while the XLSX reader goes by local element names and
// needs a namespace only for the relationship id. SpreadsheetNs serves the writer.
const QString SpreadsheetNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString RelationshipsNs =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString TableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString OfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString TextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString StyleNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString NumberNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");

// A function and not a constant, so that the text is looked up in the translation installed when
// the error occurs.
QString Unreadable()
{
    return QCoreApplication::translate("PasswordTable", "文件不是可以读取的表格");
}

// One entry of the zip; nothing when it is missing, too large or damaged.
std::optional<QByteArray> Entry(QuaZip& zip, const QString& name)
{
    if (!zip.setCurrentFile(name))
        return std::nullopt;
    QuaZipFileInfo64 info;
    // The size stated in the archive is checked before anything is unpacked. The read below has
    // its own limit, because the stated size need not be the true one.
    if (!zip.getCurrentFileInfo(&info) || qint64(info.uncompressedSize) > MaxEntryBytes)
        return std::nullopt;
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(MaxEntryBytes + 1);
    if (bytes.size() > MaxEntryBytes || file.getZipError() != UNZ_OK)
        return std::nullopt;
    return bytes;
}

// "AB12" -> 27 (from 0); -1 without letters.
int ColumnOf(QStringView reference)
{
    // Letters count as digits from 1 to 26 with no zero, so "Z" gives 25 and "AA" gives 26. The
    // loop stops at the row number. A missing reference arrives as empty text and gives -1, which
    // ReadXlsx takes to mean the next column.
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference.at(i).isLetter(); ++i)
        column = column * 26 + (reference.at(i).toUpper().unicode() - 'A' + 1);
    return i == 0 ? -1 : column - 1;
}

// Sets a cell by column and fills the gap before it with empty cells, as the file need not write
// blank ones. A second cell for the same column replaces the first.
void Put(Row& row, int column, const TableCell& cell)
{
    // The limit is 1024 * 16 = 16384 columns, the width of an Excel sheet. Without it a single far
    // reference would make the row grow without need.
    if (column < 0 || column >= MaxRepeat * 16)
        return;
    while (row.size() <= column)
        row.append(TableCell{});
    row[column] = cell;
}

// Returns the texts that cells of type "s" refer to by index. Each si element must therefore add
// one string, even an empty one, or later indexes would point to the wrong text. Missing XML gives
// an empty list.
QStringList SharedStrings(const QByteArray& xml)
{
    QStringList strings;
    QXmlStreamReader reader(xml);
    QString current;
    int phonetic = 0; // the reading aid runs (rPh) are not part of the text
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // One string may be split over several formatted runs, each with its own t, so the
            // text is gathered between the start and the end of si.
            if (reader.name() == QLatin1String("si"))
                current.clear();
            else if (reader.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (reader.name() == QLatin1String("t") && phonetic == 0)
                current += reader.readElementText();
        } else if (reader.isEndElement()) {
            if (reader.name() == QLatin1String("si"))
                strings << current;
            else if (reader.name() == QLatin1String("rPh"))
                --phonetic;
        }
    }
    return strings;
}

// The sheet's name as the user sees it, and the path of its XML inside the zip.
struct SheetPart
{
    QString name;
    QString part;
};

// The first sheet's name and part, from the workbook and its relationships.
SheetPart FirstSheet(const QByteArray& workbook, const QByteArray& relationships)
{
    // The usual path stands until a relationship gives another, so a workbook without readable
    // relationships can still be opened.
    SheetPart sheet{QString(), QStringLiteral("xl/worksheets/sheet1.xml")};
    QString id;
    QXmlStreamReader reader(workbook);
    // A false result from readNextStartElement may just mean the end of some element, so the loop
    // goes on until the document ends or a sheet with an id is found.
    while (!reader.atEnd() && id.isEmpty()) {
        if (reader.readNextStartElement() && reader.name() == QLatin1String("sheet")) {
            id = reader.attributes().value(RelationshipsNs, QStringLiteral("id")).toString();
            sheet.name = reader.attributes().value(QStringLiteral("name")).toString();
        }
    }
    QXmlStreamReader rels(relationships);
    while (!rels.atEnd()) {
        if (rels.readNextStartElement() && rels.name() == QLatin1String("Relationship") &&
            rels.attributes().value(QStringLiteral("Id")) == id) {
            const QString target = rels.attributes().value(QStringLiteral("Target")).toString();
            // A target is relative to the xl folder unless it starts with a slash, and zip entries
            // have no leading slash. Both "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml"
            // become "xl/worksheets/sheet1.xml".
            sheet.part = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
            break;
        }
    }
    return sheet;
}

// Dates counted from 1904, as old Mac workbooks count them.
bool From1904(const QByteArray& workbook)
{
    // The flag shifts each date in the workbook, so it goes to NumberFormat::Show with every
    // styled number. A workbook without it counts from 1900.
    QXmlStreamReader reader(workbook);
    while (!reader.atEnd()) {
        if (reader.readNextStartElement() && reader.name() == QLatin1String("workbookPr")) {
            const QStringView value = reader.attributes().value(QStringLiteral("date1904"));
            return value == QLatin1String("1") || value == QLatin1String("true");
        }
    }
    return false;
}

// Each cell style's number format code, by the style's index; nothing for a built-in format
// whose look depends on the reader's settings.
QList<std::optional<QString>> CellFormats(const QByteArray& styles)
{
    // Custom formats are collected on the way, which works because the format puts them ahead of
    // cellXfs in the styles part.
    QHash<int, QString> custom;
    QList<std::optional<QString>> formats;
    QXmlStreamReader reader(styles);
    bool inCellXfs = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("numFmt")) {
            custom.insert(reader.attributes().value(QStringLiteral("numFmtId")).toInt(),
                          reader.attributes().value(QStringLiteral("formatCode")).toString());
        } else if (reader.name() == QLatin1String("cellXfs")) {
            // True between the start and end tags of cellXfs. The xf elements of cellStyleXfs look
            // the same but must not be counted, as a cell's s attribute is an index into cellXfs
            // alone: s="2" is the third xf in it.
            inCellXfs = reader.isStartElement();
        } else if (inCellXfs && reader.isStartElement() && reader.name() == QLatin1String("xf")) {
            const int id = reader.attributes().value(QStringLiteral("numFmtId")).toInt();
            // A format defined in the file wins over a built-in one with the same id.
            formats.append(custom.contains(id) ? std::optional(custom.value(id)) : NumberFormat::BuiltIn(id));
        }
    }
    return formats;
}

// A paragraph's text as the spreadsheet shows it: runs of white space in the XML are one space and
// none at the start, while the spaces, tabs and line breaks the file spells out are kept. A blank
// at the end stays: LibreOffice writes a cell's one trailing blank as a plain space, and shows it.
QString ParagraphText(QXmlStreamReader& reader)
{
    QString text;
    // White space is remembered and written only when something follows, which folds a run into
    // one space: "  a \n b" becomes "a b".
    bool pendingSpace = false;
    // Nothing has been written yet while text is empty, so blanks at the start are dropped here.
    const auto add = [&](const QString& kept) {
        if (pendingSpace && !text.isEmpty())
            text += QLatin1Char(' ');
        pendingSpace = false;
        text += kept;
    };
    // Counts the elements still open, beginning with the paragraph whose start tag the caller has
    // read. The function returns once that paragraph's end tag is consumed, so the caller goes on
    // with the next sibling.
    int depth = 1;
    while (depth > 0 && !reader.atEnd()) {
        reader.readNext();
        if (reader.isCharacters()) {
            for (const QChar c : reader.text()) {
                if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
                    c == QLatin1Char('\r'))
                    pendingSpace = true;
                else
                    add(QString(c));
            }
        } else if (reader.isStartElement()) {
            if (reader.namespaceUri() == TextNs && reader.name() == QLatin1String("s")) {
                // The count attribute is left out for a single space; toInt then gives 0, and the
                // lower bound makes it 1. The upper bound keeps a huge count from filling memory.
                const int count =
                    qBound(1, reader.attributes().value(TextNs, QStringLiteral("c")).toInt(), 1024);
                add(QString(count, QLatin1Char(' ')));
                // Skipping consumes the end tag as well, so depth must not be raised for this
                // element.
                reader.skipCurrentElement();
            } else if (reader.namespaceUri() == TextNs && reader.name() == QLatin1String("tab")) {
                add(QStringLiteral("\t"));
                reader.skipCurrentElement();
            } else if (reader.namespaceUri() == TextNs && reader.name() == QLatin1String("line-break")) {
                add(QStringLiteral("\n"));
                reader.skipCurrentElement();
            } else if (reader.namespaceUri() == OfficeNs && reader.name() == QLatin1String("annotation")) {
                reader.skipCurrentElement(); // a comment is not the cell's text
            } else {
                ++depth; // spans and links hold text
            }
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
    if (pendingSpace && !text.isEmpty())
        text += QLatin1Char(' ');
    return text;
}

// Which cell styles show their number by the reader's settings, as an XLSX format with month
// names or thousands separators does: the text saved is then only how this machine showed it.
class OdsStyles
{
public:
    // Reads the data styles and the cell styles that use them, of one part of the file.
    void Read(const QByteArray& xml)
    {
        // May be called for several parts, and the results add up: ReadOds calls it for styles.xml
        // and then for content.xml. A name that occurs again replaces the earlier entry.
        QXmlStreamReader reader(xml);
        QString dataStyle;
        while (!reader.atEnd()) {
            reader.readNext();
            // Forgets the data style at its end tag. Otherwise a map element in a later cell style
            // would be charged to it.
            if (reader.isEndElement() && reader.namespaceUri() == NumberNs &&
                reader.name().endsWith(u"-style"))
                dataStyle.clear();
            if (!reader.isStartElement())
                continue;
            const QXmlStreamAttributes attributes = reader.attributes();
            if (reader.namespaceUri() == NumberNs && reader.name().endsWith(u"-style")) {
                dataStyle = attributes.value(StyleNs, QStringLiteral("name")).toString();
                // Entered as independent first; a child element that depends on the reader turns
                // it to true further on.
                m_readerDependent.insert(dataStyle, false);
            } else if (!dataStyle.isEmpty() && DependsOnReader(reader)) {
                m_readerDependent.insert(dataStyle, true);
            } else if (reader.namespaceUri() == StyleNs && reader.name() == QLatin1String("style") &&
                       attributes.value(StyleNs, QStringLiteral("family")) == QLatin1String("table-cell")) {
                m_dataStyleOf.insert(attributes.value(StyleNs, QStringLiteral("name")).toString(),
                                     attributes.value(StyleNs, QStringLiteral("data-style-name")).toString());
            }
        }
    }

    bool ShownByReader(const QString& cellStyle) const
    {
        // Goes from the cell style to its data style and from there to the flag. A name unknown at
        // either step ends as false, and a cell without a style is looked up as "Default".
        return m_readerDependent.value(
            m_dataStyleOf.value(cellStyle.isEmpty() ? QStringLiteral("Default") : cellStyle));
    }

private:
    // A part of a data style that shows a number in the reader's words or grouping; a style that
    // picks another by the value (negative numbers in red) is not followed and counts so too.
    static bool DependsOnReader(const QXmlStreamReader& reader)
    {
        const QXmlStreamAttributes attributes = reader.attributes();
        if (reader.namespaceUri() == StyleNs)
            return reader.name() == QLatin1String("map");
        if (reader.namespaceUri() != NumberNs)
            return false;
        const auto name = reader.name();
        // A month written as a number reads the same everywhere, and only its name depends on the
        // language. Digit grouping in a number is treated likewise.
        if (name == QLatin1String("month"))
            return attributes.value(NumberNs, QStringLiteral("textual")) == QLatin1String("true");
        if (name == QLatin1String("number"))
            return attributes.value(NumberNs, QStringLiteral("grouping")) == QLatin1String("true");
        return name == QLatin1String("day-of-week") || name == QLatin1String("quarter") ||
               name == QLatin1String("era") || name == QLatin1String("am-pm") ||
               name == QLatin1String("currency-symbol");
    }

    QHash<QString, bool> m_readerDependent; // by data style
    QHash<QString, QString> m_dataStyleOf;  // by cell style
};

// A number cell as the spreadsheet shows it: the text it saved for the cell, which its number
// format made; the number itself only when no text was saved.
TableCell OdsNumber(const QString& value, const QString& shown)
{
    // Matches a text shown with an exponent, such as "1.23457E+11", from which the digits cannot
    // be taken.
    static const QRegularExpression Scientific(QStringLiteral("^-?[0-9.,]+E[-+]?[0-9]+$"),
                                               QRegularExpression::CaseInsensitiveOption);
    // The stored number is judged first. Any doubt about it stands whatever the cell shows, and
    // without a shown text there is nothing else to use.
    const TableCell general = NumberFormat::General(value);
    if (general.doubt != TableCell::Doubt::None || shown.isEmpty())
        return general;
    // The text comes from the stored number, but the cell is still marked Rounded, because the
    // user saw only the short form.
    if (Scientific.match(shown).hasMatch())
        return {general.text, TableCell::Doubt::Rounded};
    // The shown text wins because it keeps what the format added: a 7 formatted with three digits
    // stays "007".
    return {shown};
}

} // namespace

// Needs two parts, the workbook and its first sheet, and fails without either. Relationships,
// shared strings and styles may be absent and are then read as empty, which leaves the default
// sheet path, no shared texts and General for each number.
std::optional<Sheet> ReadXlsx(const QString& path, QString& error)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        error = Unreadable();
        return std::nullopt;
    }
    const std::optional<QByteArray> workbook = Entry(zip, QStringLiteral("xl/workbook.xml"));
    if (!workbook) {
        error = Unreadable();
        return std::nullopt;
    }
    const SheetPart sheetPart = FirstSheet(
        *workbook, Entry(zip, QStringLiteral("xl/_rels/workbook.xml.rels")).value_or(QByteArray()));
    const QStringList shared =
        SharedStrings(Entry(zip, QStringLiteral("xl/sharedStrings.xml")).value_or(QByteArray()));
    const QList<std::optional<QString>> formats =
        CellFormats(Entry(zip, QStringLiteral("xl/styles.xml")).value_or(QByteArray()));
    const bool from1904 = From1904(*workbook);
    const std::optional<QByteArray> sheet = Entry(zip, sheetPart.part);
    if (!sheet) {
        error = Unreadable();
        return std::nullopt;
    }

    QList<Row> rows;
    QXmlStreamReader reader(*sheet);
    Row row;
    // Where the next cell goes if it has no reference of its own: right after the one before it.
    int nextColumn = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("row")) {
            row.clear();
            nextColumn = 0;
            bool numbered = false;
            // Row numbers count from 1. With two rows read and r="5" next, two empty rows are
            // added and this one lands at index 4. The fill stops at 1024 * 1024 rows, the height
            // of an Excel sheet, so a huge number cannot exhaust memory.
            const int number = reader.attributes().value(QStringLiteral("r")).toInt(&numbered);
            // Rows the file leaves out are empty rows.
            while (numbered && rows.size() < number - 1 && rows.size() < MaxRepeat * 1024)
                rows.append(Row{});
        } else if (reader.isEndElement() && reader.name() == QLatin1String("row")) {
            rows.append(row);
        } else if (reader.isStartElement() && reader.name() == QLatin1String("c")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            const int referenced = ColumnOf(attributes.value(QStringLiteral("r")));
            const int column = referenced >= 0 ? referenced : nextColumn;
            nextColumn = column + 1;
            const QString type = attributes.value(QStringLiteral("t")).toString();
            const qsizetype style = attributes.value(QStringLiteral("s")).toInt();
            QString value;
            QString inlineText;
            bool formula = false;
            bool valueSaved = false;
            // Walks the children of the cell and ends at its closing tag. Each branch must consume
            // its child completely, or the loop would stop at the child's end tag instead.
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("v")) {
                    value = reader.readElementText();
                    // Kept apart from the text, as a formula may have an empty result that was
                    // saved; an empty value alone does not mean that none was.
                    valueSaved = true;
                } else if (reader.name() == QLatin1String("is")) {
                    // Inline text stands either directly in t or split over runs r. Other
                    // children, such as phonetic readings and run formatting, are skipped and do
                    // not get into the text.
                    while (reader.readNextStartElement()) {
                        if (reader.name() == QLatin1String("t"))
                            inlineText += reader.readElementText();
                        else if (reader.name() == QLatin1String("r")) {
                            while (reader.readNextStartElement()) {
                                if (reader.name() == QLatin1String("t"))
                                    inlineText += reader.readElementText();
                                else
                                    reader.skipCurrentElement();
                            }
                        } else {
                            reader.skipCurrentElement();
                        }
                    }
                } else {
                    formula = formula || reader.name() == QLatin1String("f");
                    reader.skipCurrentElement(); // a formula: its cached value is the <v>
                }
            }
            // Programs that write tables without computing them (openpyxl) leave the result out.
            if (formula && !valueSaved) {
                Put(row, column, {QString(), TableCell::Doubt::FormulaWithoutValue});
            } else if (type == QLatin1String("s")) {
                // The value is an index into the shared strings; one past the end gives an empty
                // text.
                Put(row, column, {shared.value(value.toInt())});
            } else if (type == QLatin1String("inlineStr")) {
                Put(row, column, {inlineText});
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                // The text result of a formula, or an error such as "#N/A", is taken as it was
                // saved.
                Put(row, column, {value});
            } else if (type == QLatin1String("b")) {
                Put(row, column,
                    {value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE")});
            } else if (!value.isEmpty()) {
                // A cell without a style is General; a style whose look depends on the reader is
                // shown as nothing can be sure of.
                const std::optional<QString> code =
                    style < formats.size() ? formats.at(style) : std::optional(QStringLiteral("General"));
                // Without a format code the number is still put in plain form with the mark
                // Unshown, so that the row can be found and named in a message while its value is
                // not used as a password.
                Put(row, column,
                    code ? NumberFormat::Show(value, *code, from1904)
                         : TableCell{NumberFormat::General(value).text, TableCell::Doubt::Unshown});
            }
        }
    }
    // A parse error discards the rows already read, since a table cut short would pass for a
    // complete one. The log gets the parser's reason and the user a general message.
    if (reader.hasError()) {
        qCInfo(lcJob) << "worksheet not read:" << reader.errorString();
        error = Unreadable();
        return std::nullopt;
    }
    return Sheet{sheetPart.name, rows};
}

// Only content.xml is required; an archive that does not open ends in the same error as one
// without that part. Styles come from two parts, the common ones from styles.xml and the automatic
// ones from content.xml.
std::optional<Sheet> ReadOds(const QString& path, QString& error)
{
    QuaZip zip(path);
    std::optional<QByteArray> content;
    OdsStyles styles;
    if (zip.open(QuaZip::mdUnzip)) {
        if (const std::optional<QByteArray> common = Entry(zip, QStringLiteral("styles.xml")))
            styles.Read(*common);
        content = Entry(zip, QStringLiteral("content.xml"));
    }
    if (!content) {
        error = Unreadable();
        return std::nullopt;
    }
    // Goes over the content once just for styles, before the second reader below starts on the
    // cells that refer to them.
    styles.Read(*content);
    QList<Row> rows;
    QString name;
    QStringList columnStyles;
    QXmlStreamReader reader(*content);
    int tables = 0;
    // The start of a second table ends the loop, so later sheets are not read.
    while (!reader.atEnd() && tables < 2) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.namespaceUri() == TableNs && reader.name() == QLatin1String("table")) {
            if (++tables == 1)
                name = reader.attributes().value(TableNs, QStringLiteral("name")).toString();
            continue;
        }
        // A column's cells without a style of their own take the column's.
        if (tables == 1 && reader.namespaceUri() == TableNs &&
            reader.name() == QLatin1String("table-column")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            // A missing repeat attribute gives 0 and is raised to 1, while a column run that
            // reaches to the sheet's edge is cut to MaxRepeat.
            const int repeat = qBound(
                1, attributes.value(TableNs, QStringLiteral("number-columns-repeated")).toInt(), MaxRepeat);
            for (int i = 0; i < repeat && columnStyles.size() < MaxRepeat; ++i)
                columnStyles
                    << attributes.value(TableNs, QStringLiteral("default-cell-style-name")).toString();
            continue;
        }
        // Each start tag is looked at, however deep, so rows inside header or group elements are
        // found as well as direct children of the table.
        if (tables != 1 || reader.namespaceUri() != TableNs || reader.name() != QLatin1String("table-row"))
            continue;
        const int rowRepeat = qBound(
            1, reader.attributes().value(TableNs, QStringLiteral("number-rows-repeated")).toInt(), MaxRepeat);
        Row row;
        // Every child element is taken as a cell whatever its name, so a cell covered by a merge
        // takes a place in the row too.
        while (reader.readNextStartElement()) {
            // Copied before the children are read, because the reader holds the attributes of its
            // current element only.
            const QXmlStreamAttributes attributes = reader.attributes();
            const int repeat = qBound(
                1, attributes.value(TableNs, QStringLiteral("number-columns-repeated")).toInt(), MaxRepeat);
            const QString type = attributes.value(OfficeNs, QStringLiteral("value-type")).toString();
            const QString number = attributes.value(OfficeNs, QStringLiteral("value")).toString();
            QString text;
            // Each paragraph is one line of the cell, and lines are joined by a line break.
            // Comments, drawings and other children are skipped.
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("p")) {
                    if (!text.isEmpty())
                        text += QLatin1Char('\n');
                    text += ParagraphText(reader);
                } else {
                    reader.skipCurrentElement();
                }
            }
            // Percentages and amounts of money are stored as plain numbers like floats, so all
            // three types go through OdsNumber.
            const bool isNumber = type == QLatin1String("float") || type == QLatin1String("percentage") ||
                                  type == QLatin1String("currency");
            // Dates and times keep their shown text, but that text may hold a month's name, so
            // they take part in the style check below. Text cells do not, as no number format made
            // their text. A cell already marked Rounded keeps that mark.
            const bool isValue = isNumber || type == QLatin1String("date") || type == QLatin1String("time");
            QString style = attributes.value(TableNs, QStringLiteral("style-name")).toString();
            if (style.isEmpty())
                style = columnStyles.value(row.size());
            TableCell cell = isNumber ? OdsNumber(number, text) : TableCell{text};
            // Shown in the reader's words (a month's name, thousands separators): refused as an
            // XLSX cell of that format is, but still found and named by what was saved.
            if (isValue && cell.doubt == TableCell::Doubt::None && styles.ShownByReader(style))
                cell.doubt = TableCell::Doubt::Unshown;
            // Trailing empty cells are written as one repeated cell; they add nothing.
            for (int i = 0; i < repeat && !(cell.text.isEmpty() && i > 0); ++i)
                row.append(cell);
        }
        // Cells that carry only formatting leave no text, and without this they would make the
        // table look wider than its data.
        while (!row.isEmpty() && row.last().text.isEmpty())
            row.removeLast();
        const bool empty = row.isEmpty();
        for (int i = 0; i < rowRepeat && !(empty && i > 0); ++i)
            rows.append(row);
    }
    if (reader.hasError()) {
        qCInfo(lcJob) << "spreadsheet not read:" << reader.errorString();
        error = Unreadable();
        return std::nullopt;
    }
    return Sheet{name, rows};
}

namespace {

// "A", "B", ... "Z", "AA": a column's letters in a cell reference.
QString ColumnLetters(int column)
{
    // The inverse of ColumnOf, again without a zero digit, which is why 1 is taken off before each
    // division. For column 27, n is 28: 27 % 26 = 1 gives "B", then n = 27 / 26 = 1 gives "A" in
    // front, so "AB".
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

// Runs body between the XML declaration and the document's end and returns the bytes. The body
// writes the root element with all that is in it.
QByteArray Xml(const std::function<void(QXmlStreamWriter&)>& body)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.writeStartDocument(QStringLiteral("1.0"), true);
    body(writer);
    writer.writeEndDocument();
    return bytes;
}

// The namespace of the relationship files themselves; RelationshipsNs names the kinds of
// relationship listed in them.
const QString PackageRelationshipsNs =
    QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");

// Ids follow the order of the list: the first pair becomes rId1, the second rId2. The order
// matters to the caller, because other parts refer to these ids.
QByteArray Relationships(const QList<std::pair<QString, QString>>& typeAndTarget)
{
    return Xml([&](QXmlStreamWriter& xml) {
        xml.writeDefaultNamespace(PackageRelationshipsNs);
        xml.writeStartElement(PackageRelationshipsNs, QStringLiteral("Relationships"));
        for (qsizetype i = 0; i < typeAndTarget.size(); ++i) {
            xml.writeStartElement(PackageRelationshipsNs, QStringLiteral("Relationship"));
            xml.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId%1").arg(i + 1));
            xml.writeAttribute(QStringLiteral("Type"),
                               RelationshipsNs + QLatin1Char('/') + typeAndTarget[i].first);
            xml.writeAttribute(QStringLiteral("Target"), typeAndTarget[i].second);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    });
}

} // namespace

// Builds a workbook with one sheet in which each cell is text, so that values such as "007" or
// long digit strings are not turned into numbers. Returns the file's bytes, or an empty array when
// the zip cannot be written.
QByteArray XlsxOfText(const QString& sheetName, const QList<QStringList>& rows)
{
    // The common start of the content types below: with "styles+xml" added it gives the full type
    // of the styles part.
    const QString sheetType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.");
    const QByteArray contentTypes = Xml([&](QXmlStreamWriter& xml) {
        const QString ns = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
        xml.writeDefaultNamespace(ns);
        xml.writeStartElement(ns, QStringLiteral("Types"));
        // Defaults go by file extension, and the overrides after them name the exact type of
        // single parts. A new part needs an override here, a relationship, and an entry in the
        // list of parts at the end.
        for (const auto& [extension, type] :
             {std::pair{QStringLiteral("rels"),
                        QStringLiteral("application/vnd.openxmlformats-package.relationships+xml")},
              std::pair{QStringLiteral("xml"), QStringLiteral("application/xml")}}) {
            xml.writeStartElement(ns, QStringLiteral("Default"));
            xml.writeAttribute(QStringLiteral("Extension"), extension);
            xml.writeAttribute(QStringLiteral("ContentType"), type);
            xml.writeEndElement();
        }
        for (const auto& [part, type] :
             {std::pair{QStringLiteral("/xl/workbook.xml"), QStringLiteral("sheet.main+xml")},
              std::pair{QStringLiteral("/xl/worksheets/sheet1.xml"), QStringLiteral("worksheet+xml")},
              std::pair{QStringLiteral("/xl/styles.xml"), QStringLiteral("styles+xml")}}) {
            xml.writeStartElement(ns, QStringLiteral("Override"));
            xml.writeAttribute(QStringLiteral("PartName"), part);
            xml.writeAttribute(QStringLiteral("ContentType"), sheetType + type);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    });
    const QByteArray workbook = Xml([&](QXmlStreamWriter& xml) {
        xml.writeDefaultNamespace(SpreadsheetNs);
        // Declares the prefix r up front, so that the sheet's id attribute is written as r:id.
        xml.writeNamespace(RelationshipsNs, QStringLiteral("r"));
        xml.writeStartElement(SpreadsheetNs, QStringLiteral("workbook"));
        xml.writeStartElement(SpreadsheetNs, QStringLiteral("sheets"));
        xml.writeStartElement(SpreadsheetNs, QStringLiteral("sheet"));
        xml.writeAttribute(QStringLiteral("name"), sheetName);
        xml.writeAttribute(QStringLiteral("sheetId"), QStringLiteral("1"));
        // Must be the id that Relationships gives the worksheet, which is why the worksheet stands
        // first in the list for workbook.xml.rels.
        xml.writeAttribute(RelationshipsNs, QStringLiteral("id"), QStringLiteral("rId1"));
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
    });
    // Style 1: the text format (@), so that a cell typed over stays text. The rest is the least a
    // workbook must hold for Excel to open it without repairs.
    const QByteArray styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
        "<xf numFmtId=\"49\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
        "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
        "builtinId=\"0\"/></cellStyles>"
        "</styleSheet>";
    const QByteArray sheet = Xml([&](QXmlStreamWriter& xml) {
        xml.writeDefaultNamespace(SpreadsheetNs);
        xml.writeStartElement(SpreadsheetNs, QStringLiteral("worksheet"));
        qsizetype columns = 0;
        for (const QStringList& row : rows)
            columns = std::max(columns, row.size());
        // Without any cell the cols element is left out, as it may not be empty.
        if (columns > 0) {
            xml.writeStartElement(SpreadsheetNs, QStringLiteral("cols"));
            // An empty element closes itself, and the attributes written next still belong to it.
            // The single writeEndElement that follows closes cols.
            xml.writeEmptyElement(SpreadsheetNs, QStringLiteral("col"));
            xml.writeAttribute(QStringLiteral("min"), QStringLiteral("1"));
            xml.writeAttribute(QStringLiteral("max"), QString::number(columns));
            xml.writeAttribute(QStringLiteral("width"), QStringLiteral("24"));
            // Gives the whole column the text format, so that what a user types below the last
            // written row stays text too.
            xml.writeAttribute(QStringLiteral("style"), QStringLiteral("1"));
            xml.writeEndElement();
        }
        // Written even when there are no rows, since a worksheet must have this element.
        xml.writeStartElement(SpreadsheetNs, QStringLiteral("sheetData"));
        for (qsizetype r = 0; r < rows.size(); ++r) {
            xml.writeStartElement(SpreadsheetNs, QStringLiteral("row"));
            xml.writeAttribute(QStringLiteral("r"), QString::number(r + 1));
            for (qsizetype c = 0; c < rows[r].size(); ++c) {
                xml.writeStartElement(SpreadsheetNs, QStringLiteral("c"));
                // Rows and columns count from 0 here and from 1 in the reference: r = 1 and c = 2
                // give "C2".
                xml.writeAttribute(QStringLiteral("r"), ColumnLetters(int(c)) + QString::number(r + 1));
                // Index 1 is the second xf of cellXfs in the styles above, the one with the text
                // format.
                xml.writeAttribute(QStringLiteral("s"), QStringLiteral("1"));
                // The text stands in the cell itself, so no shared strings part has to be written.
                // ReadXlsx reads this type back.
                xml.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                xml.writeStartElement(SpreadsheetNs, QStringLiteral("is"));
                xml.writeStartElement(SpreadsheetNs, QStringLiteral("t"));
                // Without this, blanks at the start or end of the text may be lost when the file
                // is opened, which would change a password.
                xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                xml.writeCharacters(rows[r][c]);
                xml.writeEndElement();
                xml.writeEndElement();
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndElement();
    });

    // The archive is built in memory. The buffer is declared before the zip so that it outlives
    // it.
    QBuffer buffer;
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate)) {
        qCWarning(lcJob) << "workbook not made:" << zip.getZipError();
        return {};
    }
    // The content types come first, as is usual in such packages. The names here must agree with
    // the part names and relationship targets used above.
    const QList<std::pair<QString, QByteArray>> parts{
        {QStringLiteral("[Content_Types].xml"), contentTypes},
        {QStringLiteral("_rels/.rels"),
         Relationships({{QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml")}})},
        {QStringLiteral("xl/workbook.xml"), workbook},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         Relationships({{QStringLiteral("worksheet"), QStringLiteral("worksheets/sheet1.xml")},
                        {QStringLiteral("styles"), QStringLiteral("styles.xml")}})},
        {QStringLiteral("xl/styles.xml"), styles},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet},
    };
    for (const auto& [name, bytes] : parts) {
        QuaZipFile part(&zip);
        // A short write counts as a failure, and the half-built archive is dropped in favour of an
        // empty result.
        if (!part.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || part.write(bytes) != bytes.size()) {
            qCWarning(lcJob) << "workbook part not written:" << name;
            return {};
        }
        // The zip can have one entry open for writing at a time, so this one is finished before
        // the next begins.
        part.close();
    }
    // Closing writes the archive's directory. It has to happen before the bytes are taken, as
    // leaving it to the destructor would return a file that cannot be opened.
    zip.close();
    return buffer.data();
}

} // namespace Workbook
