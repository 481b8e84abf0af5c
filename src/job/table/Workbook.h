// The first worksheet of an XLSX or ODS file, read with QuaZip and Qt's XML reader.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace Workbook {

struct Cell
{
    QString text;
    // A number a spreadsheet can no longer hold exactly: more than 15 digits, as an ID number typed
    // as a number becomes. Its text is what the file holds, not what was typed.
    bool rounded = false;
};
using Row = QList<Cell>;

// A number cell's text as it was written: a whole number without ".0", others with up to 15
// significant digits; `rounded` when it has more than 15 digits.
Cell NumberCell(const QString& value);

// The rows of the first worksheet (shared strings, inline strings, numbers, a formula's cached
// value), empty cells as empty text; nothing, with `error` set, when the file cannot be read.
std::optional<QList<Row>> ReadXlsx(const QString& path, QString& error);
std::optional<QList<Row>> ReadOds(const QString& path, QString& error);

} // namespace Workbook
