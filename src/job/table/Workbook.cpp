#include "Workbook.h"

#include "JobLog.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <cmath>

namespace Workbook {

namespace {

// A worksheet larger than this is no password table: a zip bomb must not take the program's memory.
constexpr qint64 MaxEntryBytes = 64 << 20;
// Repeated empty cells and rows (ODS writes a million of them) are not spelled out past this.
constexpr int MaxRepeat = 1024;

const QString SpreadsheetNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString RelationshipsNs =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString TableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString OfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString TextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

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
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference.at(i).isLetter(); ++i)
        column = column * 26 + (reference.at(i).toUpper().unicode() - 'A' + 1);
    return i == 0 ? -1 : column - 1;
}

void Put(Row& row, int column, const Cell& cell)
{
    if (column < 0 || column >= MaxRepeat * 16)
        return;
    while (row.size() <= column)
        row.append(Cell{});
    row[column] = cell;
}

QStringList SharedStrings(const QByteArray& xml)
{
    QStringList strings;
    QXmlStreamReader reader(xml);
    QString current;
    int phonetic = 0; // the reading aid runs (rPh) are not part of the text
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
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

// The first sheet's part, from the workbook and its relationships.
QString FirstSheetPart(const QByteArray& workbook, const QByteArray& relationships)
{
    QString id;
    QXmlStreamReader reader(workbook);
    while (!reader.atEnd() && id.isEmpty()) {
        if (reader.readNextStartElement() && reader.name() == QLatin1String("sheet"))
            id = reader.attributes().value(RelationshipsNs, QStringLiteral("id")).toString();
    }
    QXmlStreamReader rels(relationships);
    while (!rels.atEnd()) {
        if (rels.readNextStartElement() && rels.name() == QLatin1String("Relationship") &&
            rels.attributes().value(QStringLiteral("Id")) == id) {
            const QString target = rels.attributes().value(QStringLiteral("Target")).toString();
            return target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

} // namespace

Cell NumberCell(const QString& value)
{
    static const QRegularExpression WholeNumber(QStringLiteral("^-?[0-9]+$"));
    const QString trimmed = value.trimmed();
    if (WholeNumber.match(trimmed).hasMatch()) {
        const qsizetype digits = trimmed.size() - (trimmed.startsWith(QLatin1Char('-')) ? 1 : 0);
        return {trimmed, digits > 15};
    }
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    if (!ok)
        return {trimmed, false};
    if (std::fabs(number) >= 1e15)
        return {QString::number(number, 'f', 0), true};
    if (number == std::floor(number))
        return {QString::number(qint64(number)), false};
    return {QString::number(number, 'g', 15), false};
}

std::optional<QList<Row>> ReadXlsx(const QString& path, QString& error)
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
    const QString sheetPart = FirstSheetPart(
        *workbook, Entry(zip, QStringLiteral("xl/_rels/workbook.xml.rels")).value_or(QByteArray()));
    const QStringList shared =
        SharedStrings(Entry(zip, QStringLiteral("xl/sharedStrings.xml")).value_or(QByteArray()));
    const std::optional<QByteArray> sheet = Entry(zip, sheetPart);
    if (!sheet) {
        error = Unreadable();
        return std::nullopt;
    }

    QList<Row> rows;
    QXmlStreamReader reader(*sheet);
    Row row;
    int nextColumn = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("row")) {
            row.clear();
            nextColumn = 0;
            bool numbered = false;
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
            QString value;
            QString inlineText;
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("v")) {
                    value = reader.readElementText();
                } else if (reader.name() == QLatin1String("is")) {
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
                    reader.skipCurrentElement(); // a formula: its cached value is the <v>
                }
            }
            if (type == QLatin1String("s"))
                Put(row, column, {shared.value(value.toInt()), false});
            else if (type == QLatin1String("inlineStr"))
                Put(row, column, {inlineText, false});
            else if (type == QLatin1String("str") || type == QLatin1String("e"))
                Put(row, column, {value, false});
            else if (type == QLatin1String("b"))
                Put(row, column,
                    {value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), false});
            else if (!value.isEmpty())
                Put(row, column, NumberCell(value));
        }
    }
    if (reader.hasError()) {
        qCInfo(lcJob) << "worksheet not read:" << reader.errorString();
        error = Unreadable();
        return std::nullopt;
    }
    return rows;
}

std::optional<QList<Row>> ReadOds(const QString& path, QString& error)
{
    QuaZip zip(path);
    std::optional<QByteArray> content;
    if (zip.open(QuaZip::mdUnzip))
        content = Entry(zip, QStringLiteral("content.xml"));
    if (!content) {
        error = Unreadable();
        return std::nullopt;
    }
    QList<Row> rows;
    QXmlStreamReader reader(*content);
    int tables = 0;
    while (!reader.atEnd() && tables < 2) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.namespaceUri() == TableNs && reader.name() == QLatin1String("table")) {
            ++tables;
            continue;
        }
        if (tables != 1 || reader.namespaceUri() != TableNs || reader.name() != QLatin1String("table-row"))
            continue;
        const int rowRepeat = qBound(
            1, reader.attributes().value(TableNs, QStringLiteral("number-rows-repeated")).toInt(), MaxRepeat);
        Row row;
        while (reader.readNextStartElement()) {
            const QXmlStreamAttributes attributes = reader.attributes();
            const int repeat = qBound(
                1, attributes.value(TableNs, QStringLiteral("number-columns-repeated")).toInt(), MaxRepeat);
            const QString type = attributes.value(OfficeNs, QStringLiteral("value-type")).toString();
            const QString number = attributes.value(OfficeNs, QStringLiteral("value")).toString();
            QString text;
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("p")) {
                    if (!text.isEmpty())
                        text += QLatin1Char('\n');
                    text += reader.readElementText(QXmlStreamReader::IncludeChildElements);
                } else {
                    reader.skipCurrentElement();
                }
            }
            const Cell cell = type == QLatin1String("float") ? NumberCell(number) : Cell{text, false};
            // Trailing empty cells are written as one repeated cell; they add nothing.
            for (int i = 0; i < repeat && !(cell.text.isEmpty() && i > 0); ++i)
                row.append(cell);
        }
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
    return rows;
}

} // namespace Workbook
