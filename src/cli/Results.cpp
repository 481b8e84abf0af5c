/*
 * Turns one entry into text for standard output, and a whole report into the program's exit
 * status.
 */
#include "Results.h"

#include "JobTexts.h"

#include <QFile>

#include <algorithm>

namespace Cli {

QString EntryLine(const EntryReport& entry)
{
    const auto field = [](const QString& text) {
        return JobTexts::OneLine(text).replace(QLatin1Char('\t'), QChar(0x21E5));
    };
    return JobOutcome::Keyword(entry.outcome, entry.operation) + QLatin1Char('\t') + field(entry.path) +
           QLatin1Char('\t') + field(JobTexts::ReasonFor(entry));
}

QByteArray EntryFields(const EntryReport& entry)
{
    QByteArray fields;
    // The path goes through encodeName, the encoding used for file names, so a script can open
    // what it reads.
    for (const QByteArray& field : {JobOutcome::Keyword(entry.outcome, entry.operation).toLocal8Bit(),
                                    QFile::encodeName(entry.path), JobTexts::ReasonFor(entry).toLocal8Bit()})
        fields += field + '\0';
    return fields;
}

ExitStatus ExitStatusFor(const JobReport& report)
{
    const auto all = [&report](auto predicate) {
        return std::all_of(report.entries.begin(), report.entries.end(), predicate);
    };
    // This test comes first, so one such entry gives 3 even when the others were protected. A
    // report without entries gives 0, since all_of holds for an empty list.
    if (report.any(EntryOutcome::AnotherJobRunning))
        return AnotherJob;
    if (all([](const EntryReport& e) { return JobOutcome::IsProtected(e.outcome); }))
        return AllProtected;
    // A single entry with another outcome, such as a protected file, turns this 2 into 1.
    if (all([](const EntryReport& e) {
            return e.outcome == EntryOutcome::EngineUnavailable || e.outcome == EntryOutcome::NoJobLock;
        }))
        return UsageOrNothingRan;
    return NotAllProtected;
}

} // namespace Cli
