#include "NumberFormat.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <utility>

namespace NumberFormat {

namespace {

using Doubt = TableCell::Doubt;

// A spreadsheet keeps 15 significant digits; what lies beyond is the binary number's noise.
constexpr int HeldDigits = 15;

TableCell Unshown()
{
    return {QString(), Doubt::Unshown};
}

struct Token
{
    enum Kind
    {
        Literal,
        Digit,   // 0, # or ?
        Point,   // the decimal point
        Percent, // shown and multiplies by 100
        Year,
        MonthOrMinute,
        Day,
        Hour,
        Second,
    };
    Kind kind;
    QString text;  // a literal's text, a placeholder's character
    int count = 1; // how many letters a date part has (yyyy: 4)
};

// The code's tokens; nothing when it holds a part that cannot be shown faithfully.
std::optional<QList<Token>> Tokens(const QString& code)
{
    static const QStringList Colours{
        QStringLiteral("black"),   QStringLiteral("blue"), QStringLiteral("cyan"),  QStringLiteral("green"),
        QStringLiteral("magenta"), QStringLiteral("red"),  QStringLiteral("white"), QStringLiteral("yellow")};
    QList<Token> tokens;
    const auto literal = [&](const QString& text) {
        if (!tokens.isEmpty() && tokens.last().kind == Token::Literal)
            tokens.last().text += text;
        else
            tokens.append({Token::Literal, text});
    };
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        const QChar lower = c.toLower();
        if (c == QLatin1Char('"')) {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                return std::nullopt;
            literal(code.mid(i + 1, end - i - 1));
            i = end;
        } else if (c == QLatin1Char('\\') && i + 1 < code.size()) {
            literal(code.at(++i));
        } else if (c == QLatin1Char('_') && i + 1 < code.size()) {
            literal(QStringLiteral(" ")); // room the width of the next character
            ++i;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                return std::nullopt;
            const QString inside = code.mid(i + 1, end - i - 1);
            if (inside.startsWith(QLatin1Char('$'))) {
                // [$-804] names a locale; [$¥-804] shows its symbol.
                literal(inside.mid(1).section(QLatin1Char('-'), 0, 0));
            } else if (!Colours.contains(inside.toLower()) &&
                       !inside.startsWith(QLatin1String("color"), Qt::CaseInsensitive)) {
                return std::nullopt; // elapsed hours, conditions
            }
            i = end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?')) {
            tokens.append({Token::Digit, c});
        } else if (c == QLatin1Char('.')) {
            tokens.append({Token::Point, c});
        } else if (c == QLatin1Char('%')) {
            tokens.append({Token::Percent, c});
        } else if (lower == QLatin1Char('y') || lower == QLatin1Char('m') || lower == QLatin1Char('d') ||
                   lower == QLatin1Char('h') || lower == QLatin1Char('s')) {
            qsizetype end = i;
            while (end < code.size() && code.at(end).toLower() == lower)
                ++end;
            const Token::Kind kind = lower == QLatin1Char('y')   ? Token::Year
                                     : lower == QLatin1Char('m') ? Token::MonthOrMinute
                                     : lower == QLatin1Char('d') ? Token::Day
                                     : lower == QLatin1Char('h') ? Token::Hour
                                                                 : Token::Second;
            tokens.append({kind, QString(lower), int(end - i)});
            i = end - 1;
        } else if (QStringLiteral(" -+/():!^&'~{}<>=$").contains(c)) {
            literal(c);
        } else {
            // Thousands separators, scientific and fractional forms, fills, AM/PM, era years and
            // any letter a format gives a meaning of its own.
            return std::nullopt;
        }
    }
    return tokens;
}

// |value|'s decimal digits as a spreadsheet holds them: the integer part and `decimals` fraction
// digits, rounded half away from zero on the 15 held digits. Nothing when the number needs more.
std::optional<std::pair<QString, QString>> Decimal(double value, int decimals)
{
    if (std::fabs(value) >= 1e15)
        return std::nullopt;
    // "d.dddddddddddddde±x": the held digits and where the point goes.
    const QString scientific = QString::number(std::fabs(value), 'e', HeldDigits - 1);
    QString digits = scientific.left(1) + scientific.mid(2, HeldDigits - 1);
    const int exponent = scientific.mid(scientific.indexOf(QLatin1Char('e')) + 1).toInt();
    int pointAt = exponent + 1; // digits before the point
    if (pointAt < 0) {
        digits = QString(-pointAt, QLatin1Char('0')) + digits;
        pointAt = 0;
    }
    if (digits.size() < pointAt + decimals + 1)
        digits += QString(pointAt + decimals + 1 - digits.size(), QLatin1Char('0'));
    QString kept = digits.left(pointAt + decimals);
    if (digits.at(pointAt + decimals) >= QLatin1Char('5')) {
        qsizetype at = kept.size() - 1;
        for (; at >= 0 && kept.at(at) == QLatin1Char('9'); --at)
            kept[at] = QLatin1Char('0');
        if (at >= 0)
            kept[at] = QChar(kept.at(at).unicode() + 1);
        else {
            kept.prepend(QLatin1Char('1'));
            ++pointAt;
        }
    }
    QString whole = kept.left(pointAt);
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    return std::pair{whole, kept.mid(pointAt)};
}

TableCell ShowNumber(double value, const QList<Token>& tokens)
{
    qsizetype point = -1;
    int decimals = 0;
    bool percent = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens.at(i).kind == Token::Point) {
            if (point >= 0)
                return Unshown();
            point = i;
        } else if (tokens.at(i).kind == Token::Digit && point >= 0) {
            ++decimals;
        } else if (tokens.at(i).kind == Token::Percent) {
            percent = true;
        }
    }
    if (percent)
        value *= 100;
    const std::optional<std::pair<QString, QString>> decimal = Decimal(value, decimals);
    if (!decimal)
        return {QString(), Doubt::Rounded};
    const auto& [whole, fraction] = *decimal;
    const bool negative = value < 0 && (!whole.isEmpty() || fraction.contains(QRegularExpression("[1-9]")));

    // The whole part fills its placeholders from the right; the leftmost takes what remains.
    const qsizetype end = point >= 0 ? point : tokens.size();
    qsizetype leftmost = -1;
    for (qsizetype i = 0; i < end && leftmost < 0; ++i) {
        if (tokens.at(i).kind == Token::Digit)
            leftmost = i;
    }
    QString left;
    qsizetype next = whole.size(); // whole's digits not yet placed are [0, next)
    for (qsizetype i = end - 1; i >= 0; --i) {
        const Token& token = tokens.at(i);
        if (token.kind != Token::Digit)
            left.prepend(token.text);
        else if (i == leftmost && next > 1)
            left.prepend(whole.left(std::exchange(next, 0)));
        else if (next > 0)
            left.prepend(whole.at(--next));
        else if (token.text == QLatin1String("0"))
            left.prepend(QLatin1Char('0'));
        else if (token.text == QLatin1String("?"))
            left.prepend(QLatin1Char(' '));
    }
    if (leftmost < 0 && !whole.isEmpty())
        return Unshown(); // a number with no place for its whole part
    QString right;
    if (point >= 0) {
        QString places;
        for (qsizetype i = point + 1; i < tokens.size(); ++i) {
            if (tokens.at(i).kind == Token::Digit)
                places += tokens.at(i).text;
        }
        // Trailing zeros in '#' and '?' places are left out, those in '0' places kept.
        qsizetype kept = places.size();
        while (kept > 0 && places.at(kept - 1) != QLatin1Char('0') &&
               fraction.at(kept - 1) == QLatin1Char('0'))
            --kept;
        qsizetype digit = 0;
        right = QStringLiteral(".");
        for (qsizetype i = point + 1; i < tokens.size(); ++i) {
            const Token& token = tokens.at(i);
            if (token.kind != Token::Digit)
                right += token.text;
            else if (digit < kept)
                right += fraction.at(digit++);
            else
                right += token.text == QLatin1String("?") ? QStringLiteral(" ") : QString();
        }
    }
    return {(negative ? QStringLiteral("-") : QString()) + left + right, Doubt::None};
}

TableCell ShowDate(double value, QList<Token> tokens, bool from1904)
{
    if (value < 0 || value >= 2958466) // after 9999-12-31
        return Unshown();
    const qint64 seconds = std::llround(value * 86400);
    qint64 days = seconds / 86400;
    const int inDay = int(seconds % 86400);
    // "m" is minutes right after hours or right before seconds, else the month.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens.at(i).kind != Token::MonthOrMinute)
            continue;
        const auto neighbour = [&](qsizetype from, int step) {
            for (qsizetype j = from + step; j >= 0 && j < tokens.size(); j += step) {
                if (tokens.at(j).kind != Token::Literal)
                    return tokens.at(j).kind;
            }
            return Token::Literal;
        };
        if (neighbour(i, -1) == Token::Hour || neighbour(i, 1) == Token::Second)
            tokens[i].text = QStringLiteral("minute");
    }
    const bool showsDate = std::any_of(tokens.begin(), tokens.end(), [](const Token& token) {
        return token.kind == Token::Year || token.kind == Token::Day ||
               (token.kind == Token::MonthOrMinute && token.text != QLatin1String("minute"));
    });
    QDate date;
    if (from1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else {
        // Day 60 is the 29 February 1900 that never was, kept for an old program's sake.
        if ((days == 60 || days == 0) && showsDate)
            return Unshown();
        date = days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
    }
    QString shown;
    const auto padded = [](int number, int count) {
        return QString::number(number).rightJustified(count >= 2 ? 2 : 1, QLatin1Char('0'));
    };
    for (const Token& token : tokens) {
        switch (token.kind) {
        case Token::Literal:
            shown += token.text;
            break;
        case Token::Year:
            shown += token.count <= 2 ? padded(date.year() % 100, 2) : QString::number(date.year());
            break;
        case Token::MonthOrMinute:
            if (token.count > 2)
                return Unshown(); // a month's name, in the reader's language
            shown +=
                padded(token.text == QLatin1String("minute") ? inDay / 60 % 60 : date.month(), token.count);
            break;
        case Token::Day:
            if (token.count > 2)
                return Unshown(); // a weekday's name
            shown += padded(date.day(), token.count);
            break;
        case Token::Hour:
            shown += padded(inDay / 3600, token.count);
            break;
        case Token::Second:
            shown += padded(inDay % 60, token.count);
            break;
        default:
            return Unshown(); // digits or a point among a date's parts: fractions of a second
        }
    }
    return {shown, Doubt::None};
}

} // namespace

TableCell General(const QString& written)
{
    static const QRegularExpression WholeNumber(QStringLiteral("^-?[0-9]+$"));
    const QString trimmed = written.trimmed();
    if (WholeNumber.match(trimmed).hasMatch()) {
        const qsizetype digits = trimmed.size() - (trimmed.startsWith(QLatin1Char('-')) ? 1 : 0);
        return {trimmed, digits > HeldDigits ? Doubt::Rounded : Doubt::None};
    }
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    if (!ok)
        return {trimmed};
    if (std::fabs(number) >= 1e15)
        return {QString::number(number, 'f', 0), Doubt::Rounded};
    if (number == std::floor(number))
        return {QString::number(qint64(number))};
    return {QString::number(number, 'g', HeldDigits)};
}

std::optional<QString> BuiltIn(int id)
{
    static const QHash<int, QString> Codes{
        {0, QStringLiteral("General")},  {1, QStringLiteral("0")},      {2, QStringLiteral("0.00")},
        {9, QStringLiteral("0%")},       {10, QStringLiteral("0.00%")}, {20, QStringLiteral("h:mm")},
        {21, QStringLiteral("h:mm:ss")}, {45, QStringLiteral("mm:ss")}, {49, QStringLiteral("@")},
    };
    const auto found = Codes.constFind(id);
    return found == Codes.cend() ? std::nullopt : std::optional(*found);
}

TableCell Show(const QString& written, const QString& code, bool from1904)
{
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 ||
        code == QLatin1String("@"))
        return General(written);
    bool ok = false;
    const double value = written.trimmed().toDouble(&ok);
    if (!ok)
        return General(written);
    // More sections (negative; zero; text) choose by sign: a password column has no use for them.
    if (code.contains(QLatin1Char(';')))
        return {General(written).text, Doubt::Unshown};
    const std::optional<QList<Token>> tokens = Tokens(code);
    if (!tokens)
        return {General(written).text, Doubt::Unshown};
    const bool date = std::any_of(tokens->begin(), tokens->end(),
                                  [](const Token& token) { return token.kind >= Token::Year; });
    TableCell shown = date ? ShowDate(value, *tokens, from1904) : ShowNumber(value, *tokens);
    if (shown.doubt != Doubt::None)
        shown.text = General(written).text; // a row with it is refused, but still found and named
    return shown;
}

} // namespace NumberFormat
