// The text a spreadsheet shows for a number cell, from the cell's number format: the password a
// clerk reads off the screen, not the number the file stores ("19900517" for a date, not 33010).
#pragma once

#include "PasswordTable.h"

#include <QString>

#include <optional>

namespace NumberFormat {

// A number as a spreadsheet writes it in the General format: a whole number without ".0", others
// with up to 15 significant digits; Rounded when it has more digits than a spreadsheet holds.
TableCell General(const QString& written);

// The format code behind one of the formats every XLSX reader knows by number; nothing for the
// numbers whose look depends on the reader's language and region (short dates, month names,
// currencies), which cannot be shown as the clerk saw them.
std::optional<QString> BuiltIn(int id);

// `written` (a number as the file holds it) shown through `code`, the dates counted from 1904
// when `from1904`. Unshown, with the number's General text so that its row can still be named,
// when the code asks for what depends on the reader's settings (names of months and days, AM/PM,
// thousands separators, conditions, fills), for more than one section, or for scientific and
// fractional forms.
TableCell Show(const QString& written, const QString& code, bool from1904 = false);

} // namespace NumberFormat
