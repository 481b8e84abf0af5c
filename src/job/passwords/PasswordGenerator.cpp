#include "PasswordGenerator.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSet>

#include <cmath>
#include <functional>

namespace PasswordGenerator {

namespace {

// Made again when a password comes out like one already given; a template with little randomness
// over many rows may run out, and then repeats rather than loops for ever.
constexpr int Attempts = 100;

QString Cell(const TableRow& row, int column)
{
    return column >= 0 && column < row.cells.size() ? row.cells.at(column).text.trimmed() : QString();
}

QString Unique(const std::function<QString()>& make, QSet<QString>& taken)
{
    QString password = make();
    for (int attempt = 1; taken.contains(password) && attempt < Attempts; ++attempt)
        password = make();
    taken.insert(password);
    return password;
}

} // namespace

QString Characters(Alphabet alphabet)
{
    static const QString Letters = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789");
    switch (alphabet) {
    case Alphabet::LettersAndDigits:
        return Letters;
    case Alphabet::WithSymbols:
        return Letters + QStringLiteral("!#$%&*?");
    case Alphabet::Digits:
        return QStringLiteral("0123456789");
    }
    return Letters;
}

QString Random(int length, const QString& characters)
{
    QRandomGenerator* source = QRandomGenerator::system();
    // Values past the last whole multiple of the alphabet's size are drawn again, so that every
    // character is equally likely.
    const quint32 size = quint32(characters.size());
    const quint32 limit = quint32((quint64(1) << 32) / size * size - 1);
    QString password;
    password.reserve(length);
    while (password.size() < length) {
        const quint32 value = source->generate();
        if (value <= limit)
            password += characters.at(qsizetype(value % size));
    }
    return password;
}

std::optional<Pattern> Pattern::Parse(const QString& text, const PasswordTable& table, QString& error)
{
    Pattern pattern;
    bool random = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            pattern.m_pieces.append({Piece::Kind::Text, QString(text.at(++i))});
        } else if (c == QLatin1Char('#') || c == QLatin1Char('?')) {
            pattern.m_pieces.append(
                {c == QLatin1Char('#') ? Piece::Kind::Digit : Piece::Kind::Character, {}});
            random = true;
        } else if (c == QLatin1Char('{')) {
            const qsizetype end = text.indexOf(QLatin1Char('}'), i);
            if (end < 0) {
                error = QCoreApplication::translate("PasswordGenerator", "模板中的 { 没有对应的 }");
                return std::nullopt;
            }
            const QString name = text.mid(i + 1, end - i - 1);
            const std::optional<int> column = table.Column(name);
            if (!column) {
                error = QCoreApplication::translate("PasswordGenerator", "表格中没有这一列：%1").arg(name);
                return std::nullopt;
            }
            pattern.m_pieces.append({Piece::Kind::Column, {}, *column});
            i = end;
        } else {
            pattern.m_pieces.append({Piece::Kind::Text, QString(c)});
        }
    }
    if (!random) {
        error = QCoreApplication::translate(
            "PasswordGenerator", "模板中没有随机的部分（# 是一位随机数字，? 是一个随机字母或数字）："
                                 "知道表格内容的人就能得出每个密码");
        return std::nullopt;
    }
    return pattern;
}

QString Pattern::Fill(const TableRow& row) const
{
    static const QString Digits = Characters(Alphabet::Digits);
    static const QString Others = Characters(Alphabet::LettersAndDigits);
    QString password;
    for (const Piece& piece : m_pieces) {
        switch (piece.kind) {
        case Piece::Kind::Text:
            password += piece.text;
            break;
        case Piece::Kind::Column:
            password += Cell(row, piece.column);
            break;
        case Piece::Kind::Digit:
            password += Random(1, Digits);
            break;
        case Piece::Kind::Character:
            password += Random(1, Others);
            break;
        }
    }
    return password;
}

double Pattern::RandomBits() const
{
    double bits = 0;
    for (const Piece& piece : m_pieces) {
        if (piece.kind == Piece::Kind::Digit)
            bits += std::log2(double(Characters(Alphabet::Digits).size()));
        else if (piece.kind == Piece::Kind::Character)
            bits += std::log2(double(Characters(Alphabet::LettersAndDigits).size()));
    }
    return bits;
}

QString Recipe::Make(const TableRow* row) const
{
    if (pattern)
        return pattern->Fill(row ? *row : TableRow{});
    return Random(length, Characters(alphabet));
}

double Recipe::RandomBits() const
{
    if (pattern)
        return pattern->RandomBits();
    return length * std::log2(double(Characters(alphabet).size()));
}

QHash<int, QString> ForRows(const PasswordTable& table, const TableColumns& columns, const Recipe& recipe)
{
    QSet<QString> taken;
    // A password is taken as the cell has it, blanks and all, as the job takes it.
    const auto own = [&columns](const TableRow& row) {
        return columns.userPassword >= 0 && columns.userPassword < row.cells.size()
                   ? row.cells.at(columns.userPassword).text
                   : QString();
    };
    for (const TableRow& row : table.rows) {
        if (!own(row).isEmpty())
            taken.insert(own(row));
    }
    QHash<int, QString> made;
    for (const TableRow& row : table.rows) {
        if (Cell(row, columns.key).isEmpty() || !own(row).isEmpty())
            continue;
        made.insert(row.number, Unique([&] { return recipe.Make(&row); }, taken));
    }
    return made;
}

QStringList Several(int count, const Recipe& recipe)
{
    QSet<QString> taken;
    QStringList made;
    for (int i = 0; i < count; ++i)
        made << Unique([&] { return recipe.Make(nullptr); }, taken);
    return made;
}

} // namespace PasswordGenerator
