// What a user reads about a job, in the program's language: the end message, the per-file lines,
// the results table's fields and the CSV. Every front end shows these; none makes its own.
#pragma once

#include "JobReport.h"
#include "PasswordRules.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace JobTexts {

// "加密保护完成！".
QString CompletionText();

// The completion text; a second line gives the counts whenever not every file was protected,
// after what stopped the job early, if anything did.
QString CompletionTextFor(const JobReport& report);

// The system's or the engine's words for why a step failed; empty when there are none.
QString CauseText(const EntryCause& cause);
QString NoticeText(const EntryNotice& notice);

// Which password given opened a file, and as whom: "第 2 个密码是它的管理员密码".
QString OpenedWithText(const OpenedWith& opened);

// The outcome's reason, the system's words in brackets where there are any, then each notice:
// "目录不可写（Input/output error）"; which password opened the file, where one did.
QString ReasonFor(const EntryReport& entry);

// True when the end message lists the entry: not protected, or something about it to check.
bool NeedsAttention(const EntryReport& entry);

// One line per entry that needs attention, "path：reason", in list order; empty when none does.
QString DetailTextFor(const JobReport& report);

// A path as one line of text: a line break in a name is shown as ⏎.
QString OneLine(const QString& path);

// The file's name, its folder, the result word and the reason, as the results table and the CSV
// show them.
QStringList ResultFields(const EntryReport& entry);

// True when `firstLine` (its line end left off) is the first line of a CSV report this program
// wrote, in either language: such a file may be written over by a new report, and no other.
bool IsReportHeader(QByteArrayView firstLine);

// Every entry as CSV, UTF-8 with a byte order mark so that spreadsheets read the Chinese: the
// result fields and the full path, a header line first, lines ended by CR LF.
QByteArray Csv(const JobReport& report);

// Rows of fields as every CSV file the program writes has them: each field quoted as RFC 4180
// says, UTF-8 with a byte order mark, lines ended by CR LF. A field a spreadsheet would take for a
// formula (a file named "=HYPERLINK(...).pdf") starts with an apostrophe, which the spreadsheet
// shows as text; except in the columns `exact` names (from 0), whose text must stay as it is.
QByteArray CsvDocument(const QList<QStringList>& rows, const QList<int>& exact = {});

// Why a job is refused before it starts: no files, these passwords, another job running.
QString NoFilesRefusal();
QString NoCurrentPasswordRefusal();
QString RefusalFor(PasswordProblem problem);
// The first problem of the settings' passwords, with the field it is in ("用户密码：..."); empty
// when they have none.
QString RefusalFor(const ProtectionSettings& settings);
QString AnotherJobRefusal();

// Said when preparing an AES-256 password changes it: what the reader may type instead.
QString PreparedPasswordNote();
// What an AES-256 password longer than 32 bytes means for readers.
QString LongPasswordNote();
// Why the copies let screen readers in though the box was not ticked.
QString ScreenReadersNote();

} // namespace JobTexts
