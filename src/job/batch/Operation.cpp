/*
 * Keeps all that differs by name between the operations in one table, and answers questions about
 * an operation by reading its row. Rows are found by the operation's number, which a compile-time
 * check ties to the order of the table. File name suffixes, verbs and keywords are returned as
 * they stand, while words for the user are translated at each call, so they follow the language in
 * use.
 */
#include "Operation.h"

#include "OutputNames.h"

#include <QCoreApplication>

#include <array>

namespace {

struct OperationRow
{
    // Must equal the row's own index, as InEnumerationOrder checks.
    Operation operation;
    const char* verb;
    const char* copySuffix;
    const char* backupSuffix;
    const char* failureSuffix;
    const char* name;       // in context "OperationTexts"
    const char* doneWord;   // in context "OperationTexts"
    const char* completion; // in context "OutcomeTexts", where the protect one has always been
    const char* doneKeyword;
};

// The protect row's names are the ones files of earlier versions carry: they never change.
constexpr std::array<OperationRow, Operations::Count> Table{{
    {Operation::Protect, "protect", "（已加密）", "(这个是备份文件,另一个才是加密文件).bak",
     "(加密失败,可能此文件本身已经是加密文件，无法重复加密)", QT_TRANSLATE_NOOP("OperationTexts", "加密"),
     QT_TRANSLATE_NOOP("OperationTexts", "已加密"), QT_TRANSLATE_NOOP("OutcomeTexts", "加密保护完成！"),
     "protected"},
    {Operation::Change, "change", "（已改密码）", "(这个是备份文件,另一个才是改了密码的文件).bak",
     "(更改密码失败)", QT_TRANSLATE_NOOP("OperationTexts", "更改密码"),
     QT_TRANSLATE_NOOP("OperationTexts", "已更改密码"), QT_TRANSLATE_NOOP("OutcomeTexts", "更改密码完成！"),
     "changed"},
    {Operation::Unprotect, "unprotect", "（已解除密码）", "(这个是备份文件,另一个才是解除了密码的文件).bak",
     "(解除密码失败)", QT_TRANSLATE_NOOP("OperationTexts", "解除密码"),
     QT_TRANSLATE_NOOP("OperationTexts", "已解除密码"), QT_TRANSLATE_NOOP("OutcomeTexts", "解除密码完成！"),
     "unprotected"},
}};

// Row() indexes by number without comparing this field, so a row out of place would silently give
// one operation the file names of another. The check stops the build instead.
constexpr bool InEnumerationOrder()
{
    for (int i = 0; i < Operations::Count; ++i) {
        if (int(Table[size_t(i)].operation) != i)
            return false;
    }
    return true;
}
static_assert(InEnumerationOrder(), "one row per operation, in the order of the enumeration");

const OperationRow& Row(Operation operation)
{
    // at() throws for a number outside the table, such as one cast from an unchecked integer.
    return Table.at(size_t(operation));
}

} // namespace

namespace Operations {

QString Verb(Operation operation)
{
    return QString::fromLatin1(Row(operation).verb);
}

// The match is exact, including case: "protect" is found, "Protect" gives nullopt.
std::optional<Operation> FromVerb(const QString& verb)
{
    for (const OperationRow& row : Table) {
        if (verb == QLatin1String(row.verb))
            return row.operation;
    }
    return std::nullopt;
}

QString CopySuffix(Operation operation)
{
    // Not translated: files on disk are recognised by this suffix, and must be whichever language
    // is in use.
    return QString::fromUtf8(Row(operation).copySuffix);
}

QString BackupSuffix(Operation operation)
{
    return QString::fromUtf8(Row(operation).backupSuffix);
}

QString FailureSuffix(Operation operation)
{
    return QString::fromUtf8(Row(operation).failureSuffix);
}

QString Name(Operation operation)
{
    return QCoreApplication::translate("OperationTexts", Row(operation).name);
}

QString DoneWord(Operation operation)
{
    return QCoreApplication::translate("OperationTexts", Row(operation).doneWord);
}

QString CompletionText(Operation operation)
{
    return QCoreApplication::translate("OutcomeTexts", Row(operation).completion);
}

QString DoneKeyword(Operation operation)
{
    return QString::fromLatin1(Row(operation).doneKeyword);
}

// Gives three names per operation. The copy's suffix goes before the extension, the other two
// follow the whole path: "/d/a.pdf" becomes "/d/a（已加密）.pdf", but a failure name starts with
// "/d/a.pdf".
QStringList NamesBeside(const QString& inputPath)
{
    QStringList names;
    for (const OperationRow& row : Table) {
        names << OutputNames::OutputPathFor(inputPath, row.operation)
              << inputPath + BackupSuffix(row.operation) << inputPath + FailureSuffix(row.operation);
    }
    return names;
}

bool OpensWithPassword(Operation operation)
{
    // Change answers true here and in SetsPasswords: it needs the present password and sets new
    // ones.
    return operation != Operation::Protect;
}

bool SetsPasswords(Operation operation)
{
    return operation != Operation::Unprotect;
}

} // namespace Operations
