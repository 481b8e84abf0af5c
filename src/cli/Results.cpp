#include "Results.h"

#include "JobTexts.h"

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

ExitStatus ExitStatusFor(const JobReport& report)
{
    const auto all = [&report](auto predicate) {
        return std::all_of(report.entries.begin(), report.entries.end(), predicate);
    };
    if (report.any(EntryOutcome::AnotherJobRunning))
        return AnotherJob;
    if (all([](const EntryReport& e) { return JobOutcome::IsProtected(e.outcome); }))
        return AllProtected;
    if (all([](const EntryReport& e) {
            return e.outcome == EntryOutcome::EngineUnavailable || e.outcome == EntryOutcome::NoJobLock;
        }))
        return UsageOrNothingRan;
    return NotAllProtected;
}

} // namespace Cli
