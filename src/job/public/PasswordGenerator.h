// Passwords made for files that have none: random ones from the system's secure source, or a
// template an office must follow, filled from a table's row.
#pragma once

#include "PasswordTable.h"

#include <QHash>
#include <QString>

#include <optional>

namespace PasswordGenerator {

enum class Alphabet
{
    LettersAndDigits, // without look-alikes: no 0/O/o, 1/l/I
    WithSymbols, // the same and symbols every keyboard types alike, none a spreadsheet reads as a formula
    Digits,
};

// The characters of `alphabet`.
QString Characters(Alphabet alphabet);

// A template: "{column}" is the row's text in that column (by name, or number from 1), "#" a
// random digit, "?" a random letter or digit without look-alikes, "\" takes the next character as
// it is; anything else stands as written. "{工号}####" gives 1001 and four random digits.
class Pattern
{
public:
    // Nothing, with `error` set, for a column the table lacks, an unclosed brace or a template with
    // nothing random in it (every file would get a password the table already shows).
    static std::optional<Pattern> Parse(const QString& text, const PasswordTable& table, QString& error);
    QString Fill(const TableRow& row) const;
    // How many guesses its random part alone takes, as a power of two: what an outsider who knows
    // the columns' texts has to find.
    double RandomBits() const;

private:
    struct Piece
    {
        enum class Kind
        {
            Text,
            Column,
            Digit,
            Character,
        } kind;
        QString text;
        int column = -1;
    };
    QList<Piece> m_pieces;
};

// How passwords are made: a template when there is one, else random ones of this length.
struct Recipe
{
    int length = 12;
    Alphabet alphabet = Alphabet::LettersAndDigits;
    std::optional<Pattern> pattern;

    // One password; `row` is used by a template, and may be null without one.
    QString Make(const TableRow* row) const;
    // The guesses its random part takes, as a power of two.
    double RandomBits() const;
};

// `length` characters drawn evenly from `characters` with the system's secure random source.
QString Random(int length, const QString& characters);

// A password for each row of the table that names a file (has a key) but gives it no user
// password, by the row's number; no two alike, nor like a password the table already holds.
QHash<int, QString> ForRows(const PasswordTable& table, const TableColumns& columns, const Recipe& recipe);

// `count` passwords, no two alike: for files listed without a table.
QStringList Several(int count, const Recipe& recipe);

} // namespace PasswordGenerator
