/*
 * Turns a CSV file's bytes into rows of text fields in three steps that share no state. Decode
 * settles the encoding and refuses what does not read as text. DetectSeparator then runs Parse
 * over the start of that text once per candidate and scores how even the rows are. Parse itself
 * walks the characters once, tracking whether it is inside quotes.
 */
#include "CsvText.h"

#include <QStringDecoder>

#include <array>

namespace CsvText {

namespace {

// UTF-16 without a mark: most of the characters of a table are ASCII, so one byte of each pair is
// zero, the second for little-endian.
std::optional<QStringDecoder::Encoding> Utf16Without(const QByteArray& bytes)
{
    if (bytes.size() < 4 || bytes.size() % 2 != 0)
        return std::nullopt;
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        evenZeros += bytes.at(i) == 0 ? 1 : 0;
        oddZeros += bytes.at(i + 1) == 0 ? 1 : 0;
    }
    const qsizetype pairs = bytes.size() / 2;
    // "A,1" and a line feed in little-endian are 41 00 2C 00 31 00 0A 00: four odd zeros in four
    // pairs, none even. One zero on the other side rules the order out.
    if (oddZeros * 2 > pairs && evenZeros == 0)
        return QStringDecoder::Utf16LE;
    if (evenZeros * 2 > pairs && oddZeros == 0)
        return QStringDecoder::Utf16BE;
    return std::nullopt;
}

bool IsText(const QString& text)
{
    // Decoders put the replacement character where bytes do not fit the encoding, so a failed
    // decoding is refused here too.
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
                c != QLatin1Char('\r')) ||
               c == QChar::ReplacementCharacter;
    });
}

} // namespace

std::optional<QString> Decode(const QByteArray& bytes)
{
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16); // the mark says which order, and goes
        text = utf16.decode(bytes);
    } else if (const std::optional<QStringDecoder::Encoding> order = Utf16Without(bytes)) {
        QStringDecoder utf16(*order);
        text = utf16.decode(bytes);
    } else {
        // Stateless makes a sequence cut off at the end count as an error instead of waiting for
        // more bytes, so the fallback below sees it.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        // Qt reaches GB18030 through ICU; GBK and GB2312 files are GB18030 too.
        if (QStringDecoder gb18030("GB18030"); utf8.hasError() && gb18030.isValid())
            text = gb18030.decode(bytes);
    }
    if (!IsText(text))
        return std::nullopt;
    return text;
}

QList<QStringList> Parse(const QString& text, QChar separator)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // Set once a field has content or an opening quote: a later quote is then plain text (ab"c
    // stays as it is), and a quoted empty field still counts at the end of the text.
    bool fieldStarted = false;
    const auto endField = [&] {
        row << field;
        field.clear();
        fieldStarted = false;
    };
    const auto endRow = [&] {
        endField();
        rows << row;
        row.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == separator) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRow();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // Keeps a last line that has no line end; after a final line break nothing is pending, so no
    // empty row is added.
    if (fieldStarted || !field.isEmpty() || !row.isEmpty())
        endRow();
    return rows;
}

QChar DetectSeparator(const QString& text)
{
    // The first lines only: a long table says nothing more about its separator.
    const QString head = text.left(64 * 1024);
    QChar best = QLatin1Char(',');
    int bestScore = -1;
    for (const QChar candidate : {QLatin1Char('\t'), QLatin1Char(';'), QLatin1Char(',')}) {
        const QList<QStringList> rows = Parse(head, candidate).mid(0, 20);
        if (rows.isEmpty() || rows.first().size() < 2)
            continue;
        int score = 0;
        for (const QStringList& row : rows)
            score += row.size() == rows.first().size() ? 1 : 0;
        // Ties keep the earlier candidate: in "a;b,c" above "1;2,3" semicolon and comma both score
        // 2, and semicolon wins.
        if (score > bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

} // namespace CsvText
