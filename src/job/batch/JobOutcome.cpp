#include "JobOutcome.h"

#include <QCoreApplication>

#include <array>

namespace {

// What each outcome means, in one place; in the order of the enumeration.
struct OutcomeRow
{
    EntryOutcome outcome;
    OutcomeKind kind;
    bool failureName;               // the original gets the failure name
    bool attention;                 // listed in the end message's details
    const char* reason;             // in context "OutcomeTexts"; the operation's words for Protected
    const char* headline = nullptr; // the end message's first words when any entry ended so
    int headlineRank = 0;           // of several such, the lowest rank speaks
};

using K = OutcomeKind;
using O = EntryOutcome;

constexpr std::array<OutcomeRow, JobOutcome::Count> Table{{
    {O::Protected, K::Protected, false, false, nullptr}, // the operation says what was done
    {O::ProtectedOriginalKept, K::Protected, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts",
                       "已加密，但原文件有损坏，读取时经过修复；原文件已保留为备份，请核对加密后的文件")},
    {O::AlreadyEncrypted, K::Failed, true, true, QT_TRANSLATE_NOOP("OutcomeTexts", "文件已加密")},
    {O::EngineRefused, K::Failed, true, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "文件不是 PDF 或已设置打开密码")},
    {O::CheckFailed, K::Failed, true, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "加密后的文件未通过检查，原文件未改动")},
    {O::OutputTaken, K::Failed, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "已存在同名加密文件，未覆盖；如需重新加密，请先移走旧的加密文件")},
    {O::NoPermission, K::Failed, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "没有在该目录中新建文件的权限")},
    {O::ReadOnlyDisk, K::Failed, false, true, QT_TRANSLATE_NOOP("OutcomeTexts", "文件所在的磁盘是只读的")},
    {O::NoRoom, K::Failed, false, true, QT_TRANSLATE_NOOP("OutcomeTexts", "磁盘空间不足")},
    {O::CannotWrite, K::Failed, false, true, QT_TRANSLATE_NOOP("OutcomeTexts", "目录不可写")},
    {O::ChangedDuringRun, K::Failed, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "文件在加密过程中被修改")},
    {O::EngineTimedOut, K::Failed, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "加密程序长时间没有完成，文件可能已损坏")},
    {O::EngineKilled, K::Failed, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "加密程序被系统终止（可能是内存不足），文件未改动")},
    {O::AmbiguousName, K::Failed, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts",
                       "文件名含有无法识别的字符（不是 UTF-8），同一目录中另有文件显示为同一名称；请先改名")},
    {O::NameNotUtf8, K::Failed, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "文件名含有无法识别的字符（不是 UTF-8），无法按名称打开；请先改名")},
    {O::Missing, K::Skipped, false, true, QT_TRANSLATE_NOOP("OutcomeTexts", "文件不存在")},
    {O::SameOutput, K::Skipped, false, true, QT_TRANSLATE_NOOP("OutcomeTexts", "与前一个文件的加密文件同名")},
    {O::NoPasswordRow, K::Skipped, false, true, QT_TRANSLATE_NOOP("OutcomeTexts", "表格中没有此文件的密码")},
    {O::SeveralPasswordRows, K::Skipped, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "表格中有两行对应此文件")},
    {O::PasswordRowShared, K::Skipped, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "表格中对应此文件的一行也对应其他文件")},
    {O::PasswordRowRefused, K::Skipped, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "表格中此文件的密码不能使用")},
    {O::Signed, K::Skipped, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "文件带有数字签名，加密会使签名失效")},
    {O::SameFileDone, K::Skipped, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "与列表中前面的条目是同一文件，已处理")},
    {O::ProtectedEarlier, K::Skipped, false, true, QT_TRANSLATE_NOOP("OutcomeTexts", "已在之前加密")},
    {O::EngineUnavailable, K::Skipped, false, true, QT_TRANSLATE_NOOP("OutcomeTexts", "加密程序无法运行"),
     QT_TRANSLATE_NOOP("OutcomeTexts", "加密程序无法运行。"), 5},
    {O::AnotherJobRunning, K::Skipped, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "另一个加密任务正在进行"),
     QT_TRANSLATE_NOOP("OutcomeTexts", "另一个加密任务正在进行。"), 3},
    {O::NotProcessed, K::Skipped, false, true, QT_TRANSLATE_NOOP("OutcomeTexts", "未处理：加密已停止")},
    {O::NoJobLock, K::Skipped, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "工作目录和临时目录都不可写，无法确认没有其他加密任务在进行"),
     QT_TRANSLATE_NOOP("OutcomeTexts", "无法确认没有其他加密任务在进行。"), 4},
    {O::EngineFailed, K::Failed, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "加密程序自身出错（例如内存不足），文件未改动")},
    {O::NotEncrypted, K::Skipped, false, true, QT_TRANSLATE_NOOP("OutcomeTexts", "文件没有密码，未改动")},
    {O::NoPasswordOpens, K::Skipped, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "给出的密码都打不开此文件，文件未改动")},
    {O::OpensOnlyAsUser, K::Skipped, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts",
                       "给出的密码只是此文件的打开密码，更改或解除密码需要它的管理员密码；文件未改动")},
    {O::UnsupportedSecurity, K::Skipped, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "文件用证书或本程序不支持的方式加密，无法打开；文件未改动")},
    {O::NotRegularFile, K::Skipped, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "不是普通文件（设备、管道或套接字），未处理")},
    {O::LinkLoops, K::Skipped, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "链接循环指向自身，找不到文件")},
    {O::Unreadable, K::Skipped, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "没有读取此文件的权限，未改动")},
    {O::NotPdf, K::Skipped, false, true, QT_TRANSLATE_NOOP("OutcomeTexts", "不是 PDF 文档，未改动")},
    {O::CheckStopped, K::Failed, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "读取此文件时超出了时间或内存限制，文件可能已损坏；文件未改动")},
    {O::ProtectedInputRepaired, K::Protected, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts",
                       "已加密，但原文件有损坏，读取时经过修复；原文件未改动，请核对加密后的文件")},
    {O::DiskUnreadable, K::Failed, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "无法读取文件所在的磁盘（磁盘出错，或网络共享已断开），文件未改动")},
    {O::NoSafeRename, K::Failed, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts", "该磁盘只能以覆盖的方式给文件改名，可能覆盖其他文件，文件未改动")},
    {O::NameNotAllowed, K::Failed, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts",
                       "该磁盘的文件名不能含有新文件名中的字符（例如中文或全角括号），文件未改动")},
    {O::NamedLikeCopy, K::Skipped, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts",
                       "文件名像加密后的副本，但它没有密码：未处理；如需加密，请单独列出此文件")},
    {O::NameTooLong, K::Failed, false, true,
     QT_TRANSLATE_NOOP("OutcomeTexts",
                       "加密后的文件名会超过磁盘允许的长度；请先把原文件的名称改短，文件未改动")},
    {O::Interrupted, K::Skipped, false, true, QT_TRANSLATE_NOOP("OutcomeTexts", "加密过程意外中断"),
     QT_TRANSLATE_NOOP("OutcomeTexts", "加密过程意外中断。"), 1},
}};

constexpr bool InEnumerationOrder()
{
    for (int i = 0; i < JobOutcome::Count; ++i) {
        if (int(Table[size_t(i)].outcome) != i)
            return false;
    }
    return true;
}
static_assert(InEnumerationOrder(), "one row per outcome, in the order of the enumeration");

const OutcomeRow& Row(EntryOutcome outcome)
{
    return Table.at(size_t(outcome));
}

// The outcomes whose words above speak of protecting, in the words of the other operations.
struct OperationWords
{
    EntryOutcome outcome;
    const char* change;
    const char* unprotect;
};
constexpr std::array<OperationWords, 11> OtherOperations{{
    {O::NameTooLong,
     QT_TRANSLATE_NOOP("OutcomeTexts",
                       "更改密码后的文件名会超过磁盘允许的长度；请先把原文件的名称改短，文件未改动"),
     QT_TRANSLATE_NOOP("OutcomeTexts",
                       "解除密码后的文件名会超过磁盘允许的长度；请先把原文件的名称改短，文件未改动")},
    {O::ChangedDuringRun, QT_TRANSLATE_NOOP("OutcomeTexts", "文件在更改密码过程中被修改"),
     QT_TRANSLATE_NOOP("OutcomeTexts", "文件在解除密码过程中被修改")},
    {O::SameOutput, QT_TRANSLATE_NOOP("OutcomeTexts", "与前一个文件更改密码后的文件同名"),
     QT_TRANSLATE_NOOP("OutcomeTexts", "与前一个文件解除密码后的文件同名")},
    {O::ProtectedEarlier, QT_TRANSLATE_NOOP("OutcomeTexts", "已在之前更改密码"),
     QT_TRANSLATE_NOOP("OutcomeTexts", "已在之前解除密码")},
    {O::Signed, QT_TRANSLATE_NOOP("OutcomeTexts", "文件带有数字签名，更改密码会使签名失效"),
     QT_TRANSLATE_NOOP("OutcomeTexts", "文件带有数字签名，解除密码会使签名失效")},
    {O::ProtectedOriginalKept,
     QT_TRANSLATE_NOOP("OutcomeTexts",
                       "已更改密码，但原文件有损坏，读取时经过修复；原文件已保留为备份，请核对新的文件"),
     QT_TRANSLATE_NOOP("OutcomeTexts",
                       "已解除密码，但原文件有损坏，读取时经过修复；原文件已保留为备份，请核对新的文件")},
    {O::CheckFailed, QT_TRANSLATE_NOOP("OutcomeTexts", "更改密码后的文件未通过检查，原文件未改动"),
     QT_TRANSLATE_NOOP("OutcomeTexts", "解除密码后的文件未通过检查，原文件未改动")},
    {O::OutputTaken,
     QT_TRANSLATE_NOOP("OutcomeTexts", "已存在同名的更改密码文件，未覆盖；如需重新更改，请先移走旧的文件"),
     QT_TRANSLATE_NOOP("OutcomeTexts", "已存在同名的解除密码文件，未覆盖；如需重新解除，请先移走旧的文件")},
    {O::NotProcessed, QT_TRANSLATE_NOOP("OutcomeTexts", "未处理：更改密码已停止"),
     QT_TRANSLATE_NOOP("OutcomeTexts", "未处理：解除密码已停止")},
    {O::ProtectedInputRepaired,
     QT_TRANSLATE_NOOP("OutcomeTexts",
                       "已更改密码，但原文件有损坏，读取时经过修复；原文件未改动，请核对新的文件"),
     QT_TRANSLATE_NOOP("OutcomeTexts",
                       "已解除密码，但原文件有损坏，读取时经过修复；原文件未改动，请核对新的文件")},
    {O::Interrupted, QT_TRANSLATE_NOOP("OutcomeTexts", "更改密码过程意外中断"),
     QT_TRANSLATE_NOOP("OutcomeTexts", "解除密码过程意外中断")},
}};

const char* ReasonOf(EntryOutcome outcome, Operation operation)
{
    if (operation != Operation::Protect) {
        for (const OperationWords& words : OtherOperations) {
            if (words.outcome == outcome)
                return operation == Operation::Change ? words.change : words.unprotect;
        }
    }
    return Row(outcome).reason;
}

} // namespace

namespace JobOutcome {

OutcomeKind KindOf(EntryOutcome outcome)
{
    return Row(outcome).kind;
}

bool IsProtected(EntryOutcome outcome)
{
    return KindOf(outcome) == OutcomeKind::Protected;
}

bool CountsAsFailed(EntryOutcome outcome)
{
    return KindOf(outcome) == OutcomeKind::Failed;
}

bool MarksFailureName(EntryOutcome outcome)
{
    return Row(outcome).failureName;
}

bool NeedsAttention(EntryOutcome outcome)
{
    return Row(outcome).attention;
}

QString ResultWord(EntryOutcome outcome, Operation operation)
{
    switch (KindOf(outcome)) {
    case OutcomeKind::Protected:
        return Operations::DoneWord(operation);
    case OutcomeKind::Failed:
        return QCoreApplication::translate("OutcomeTexts", "失败");
    case OutcomeKind::Skipped:
        break;
    }
    return QCoreApplication::translate("OutcomeTexts", "跳过");
}

QString Keyword(EntryOutcome outcome, Operation operation)
{
    switch (KindOf(outcome)) {
    case OutcomeKind::Protected:
        return Operations::DoneKeyword(operation);
    case OutcomeKind::Failed:
        return QStringLiteral("failed");
    case OutcomeKind::Skipped:
        break;
    }
    return QStringLiteral("skipped");
}

QString ReasonText(EntryOutcome outcome, Operation operation)
{
    if (outcome == EntryOutcome::Protected)
        return Operations::DoneWord(operation);
    return QCoreApplication::translate("OutcomeTexts", ReasonOf(outcome, operation));
}

QString Headline(EntryOutcome outcome)
{
    const char* headline = Row(outcome).headline;
    return headline ? QCoreApplication::translate("OutcomeTexts", headline) : QString();
}

int HeadlineRank(EntryOutcome outcome)
{
    return Row(outcome).headlineRank;
}

} // namespace JobOutcome
