// The job's own reading of its files (what an input is, whether a copy holds it), done by the
// checker in a process of its own for the whole job: a file that would take the reader hours or
// gigabytes stops at the entry's time limit or the checker's memory bound, and the job goes on.
#pragma once

#include "CheckProtocol.h"
#include "EngineWorker.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class CheckWorker
{
public:
    // Why a reading gave no answer.
    enum class Stop
    {
        None,
        Unavailable, // the checker cannot be started, or a file not handed to it
        TimedOut,    // killed at the time limit
        OutOfMemory, // it ran out of its memory, or broke off
        Died,        // it ended in the middle (a crash in the reader)
    };
    template <typename T> struct Reading
    {
        std::optional<T> answer;
        Stop stop = Stop::None;
    };

    // `checker` is started by the first reading, bounded to `memoryLimitMiB`, in `workingFolder`.
    CheckWorker(QString checker, int memoryLimitMiB, QString workingFolder);

    Reading<InputCheck::Findings> Look(const QString& input, const QStringList& passwords,
                                       std::chrono::milliseconds timeLimit);
    Reading<OutputCheck::Verdict> Check(const QString& copy, const QString& input,
                                        const OutputCheck::Expectation& expected,
                                        std::chrono::milliseconds timeLimit);

    // Starts the checker now rather than at the first reading; one that cannot start is said there.
    void Start();
    // Tells the checker to end, without waiting: the destructor waits.
    void AskToEnd() { m_worker.AskToEnd(); }

    // The running checker's process id, or 0. For tests, which strike it.
    pid_t pid() const { return m_worker.pid(); }

private:
    EngineOptions Options(std::chrono::milliseconds timeLimit) const;
    // The checker's answer line to `request` about `files`.
    std::optional<std::string> Ask(const CheckProtocol::Request& request, const QStringList& files,
                                   std::chrono::milliseconds timeLimit, Stop& stop);

    EngineWorker m_worker;
    const QString m_workingFolder;
};

namespace CheckTexts {

// Why a reading stopped, in words for the user, with the limit that stopped it.
QString StopText(CheckWorker::Stop stop, std::chrono::milliseconds timeLimit, int memoryLimitMiB);

} // namespace CheckTexts
