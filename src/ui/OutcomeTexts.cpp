#include "OutcomeTexts.h"

#include <QCoreApplication>
#include <QStringList>

namespace OutcomeTexts {

QString CompletionText()
{
    return QCoreApplication::translate("OutcomeTexts", "加密保护完成！");
}

QString CompletionTextFor(const BatchOutcome& o)
{
    QString text = CompletionText();
    if (o.protectedFiles() == o.entries.size())
        return text;
    text += QLatin1Char('\n');
    if (o.any(EntryOutcome::Interrupted))
        text += QCoreApplication::translate("OutcomeTexts", "加密过程意外中断。");
    else if (o.any(EntryOutcome::NotProcessed))
        text += QCoreApplication::translate("OutcomeTexts", "加密已停止。");
    else if (o.any(EntryOutcome::AnotherJobRunning))
        text += QCoreApplication::translate("OutcomeTexts", "另一个加密任务正在进行。");
    else if (o.any(EntryOutcome::NoJobLock))
        text += QCoreApplication::translate("OutcomeTexts", "无法确认没有其他加密任务在进行。");
    else if (o.any(EntryOutcome::EngineUnavailable))
        text += QCoreApplication::translate("OutcomeTexts", "加密程序无法运行。");
    text += QCoreApplication::translate("OutcomeTexts", "成功加密 %1 个文件，失败 %2 个，跳过 %3 个。")
                .arg(o.protectedFiles())
                .arg(o.failedFiles())
                .arg(o.skippedFiles());
    return text;
}

QString ReasonText(EntryOutcome outcome)
{
    switch (outcome) {
    case EntryOutcome::Protected:
        return QCoreApplication::translate("OutcomeTexts", "已加密");
    case EntryOutcome::ProtectedOriginalKept:
        return QCoreApplication::translate(
            "OutcomeTexts", "已加密，但原文件有损坏，读取时经过修复；原文件已保留为备份，请核对加密后的文件");
    case EntryOutcome::AlreadyEncrypted:
        return QCoreApplication::translate("OutcomeTexts", "文件已加密");
    case EntryOutcome::EngineRefused:
        return QCoreApplication::translate("OutcomeTexts", "文件不是 PDF 或已设置打开密码");
    case EntryOutcome::CheckFailed:
        return QCoreApplication::translate("OutcomeTexts", "加密后的文件未通过检查，原文件未改动");
    case EntryOutcome::OutputTaken:
        return QCoreApplication::translate("OutcomeTexts",
                                           "已存在同名加密文件，未覆盖；如需重新加密，请先移走旧的加密文件");
    case EntryOutcome::NoPermission:
        return QCoreApplication::translate("OutcomeTexts", "没有在该目录中新建文件的权限");
    case EntryOutcome::ReadOnlyDisk:
        return QCoreApplication::translate("OutcomeTexts", "文件所在的磁盘是只读的");
    case EntryOutcome::NoRoom:
        return QCoreApplication::translate("OutcomeTexts", "磁盘空间不足");
    case EntryOutcome::CannotWrite:
        return QCoreApplication::translate("OutcomeTexts", "目录不可写");
    case EntryOutcome::ChangedDuringRun:
        return QCoreApplication::translate("OutcomeTexts", "文件在加密过程中被修改");
    case EntryOutcome::EngineTimedOut:
        return QCoreApplication::translate("OutcomeTexts", "加密程序长时间没有完成，文件可能已损坏");
    case EntryOutcome::EngineKilled:
        return QCoreApplication::translate("OutcomeTexts",
                                           "加密程序被系统终止（可能是内存不足），文件未改动");
    case EntryOutcome::AmbiguousName:
        return QCoreApplication::translate(
            "OutcomeTexts",
            "文件名含有无法识别的字符（不是 UTF-8），同一目录中另有文件显示为同一名称；请先改名");
    case EntryOutcome::Missing:
        return QCoreApplication::translate("OutcomeTexts", "文件不存在");
    case EntryOutcome::SameOutput:
        return QCoreApplication::translate("OutcomeTexts", "与前一个文件的加密文件同名");
    case EntryOutcome::EngineUnavailable:
        return QCoreApplication::translate("OutcomeTexts", "加密程序无法运行");
    case EntryOutcome::AnotherJobRunning:
        return QCoreApplication::translate("OutcomeTexts", "另一个加密任务正在进行");
    case EntryOutcome::NotProcessed:
        return QCoreApplication::translate("OutcomeTexts", "未处理：加密已停止");
    case EntryOutcome::NoJobLock:
        return QCoreApplication::translate("OutcomeTexts",
                                           "工作目录和临时目录都不可写，无法确认没有其他加密任务在进行");
    case EntryOutcome::Interrupted:
        return QCoreApplication::translate("OutcomeTexts", "加密过程意外中断");
    }
    return {};
}

QString OneLine(const QString& path)
{
    QString line = path;
    return line.replace(QLatin1Char('\r'), QChar(0x23CE)).replace(QLatin1Char('\n'), QChar(0x23CE));
}

QString DetailTextFor(const BatchOutcome& outcome)
{
    QStringList lines;
    for (const EntryReport& entry : outcome.entries) {
        if (entry.outcome != EntryOutcome::Protected)
            lines << OneLine(entry.path) + QCoreApplication::translate("OutcomeTexts", "：") +
                         ReasonText(entry.outcome);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace OutcomeTexts
