// A CSV file's bytes as rows of fields: its encoding and separator found, quotes honoured.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace CsvText {

// The text: UTF-8 with or without a byte-order mark, UTF-16 with one or without (told by its zero
// bytes), and otherwise GB18030, which a spreadsheet program on a Chinese system saves as "CSV".
// Nothing for bytes that are no text: zero bytes or control characters other than line ends and
// tabs (a binary workbook, a zip).
std::optional<QString> Decode(const QByteArray& bytes);

// The separator the text uses: comma, semicolon or tab, whichever splits its first lines into the
// same number of fields, more than one.
QChar DetectSeparator(const QString& text);

// The rows, split as RFC 4180 says: a quoted field may hold quotes (doubled), separators and line
// breaks; lines end in LF, CR LF or CR.
QList<QStringList> Parse(const QString& text, QChar separator);

} // namespace CsvText
