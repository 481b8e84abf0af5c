// The first worksheet of an XLSX or ODS file, read with QuaZip and Qt's XML reader.
#pragma once

#include "PasswordTable.h"

#include <QList>
#include <QString>

#include <optional>

namespace Workbook {

using Row = QList<TableCell>;

struct Sheet
{
    QString name;
    QList<Row> rows;
};

// The rows of the first worksheet, each cell as the spreadsheet shows it (shared and inline
// strings, numbers through their number formats, a formula's cached value), empty cells as empty
// text; nothing, with `error` set, when the file cannot be read.
std::optional<Sheet> ReadXlsx(const QString& path, QString& error);
std::optional<Sheet> ReadOds(const QString& path, QString& error);

// An XLSX workbook of one sheet named `sheetName` holding `rows`, every cell typed text in a
// column formatted as text: a spreadsheet shows each exactly, and never runs one that starts
// with "=", "+", "-" or "@" as a formula, even once edited.
QByteArray XlsxOfText(const QString& sheetName, const QList<QStringList>& rows);

} // namespace Workbook
