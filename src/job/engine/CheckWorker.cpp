#include "CheckWorker.h"

#include "JobLog.h"
#include "ServeProtocol.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

CheckWorker::CheckWorker(QString checker, int memoryLimitMiB, QString workingFolder)
    : m_worker(std::move(checker), {QByteArray::number(memoryLimitMiB)}),
      m_workingFolder(std::move(workingFolder))
{
}

EngineOptions CheckWorker::Options(std::chrono::milliseconds timeLimit) const
{
    EngineOptions options;
    options.timeLimit = timeLimit;
    options.workingFolder = m_workingFolder;
    return options;
}

void CheckWorker::Start()
{
    (void)m_worker.EnsureRunning(Options({}));
}

std::optional<std::string> CheckWorker::Ask(const CheckProtocol::Request& request, const QStringList& files,
                                            std::chrono::milliseconds timeLimit, Stop& stop)
{
    stop = Stop::Unavailable;
    const std::optional<std::string> message = CheckProtocol::Encode(request);
    if (!message) {
        qCWarning(lcJob, "a reading the checker cannot be sent: too long, or a zero in a password");
        return std::nullopt;
    }
    // The files themselves go, opened here: the checker reads exactly what the job named.
    std::vector<Fd::Owned> descriptors;
    for (const QString& file : files) {
        Fd::Owned fd(::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
        if (!fd.valid()) {
            qCInfo(lcJob) << "file not handed to the checker:" << file << std::strerror(errno);
            return std::nullopt;
        }
        descriptors.push_back(std::move(fd));
    }
    const std::optional<EngineRun> run = m_worker.Serve(*message, std::move(descriptors), Options(timeLimit));
    if (!run) {
        qCWarning(lcJob, "the checker cannot be started");
        return std::nullopt;
    }
    if (run->timedOut) {
        stop = Stop::TimedOut;
        qCInfo(lcJob) << "the checker was stopped at its time limit:" << timeLimit.count() << "ms";
        return std::nullopt;
    }
    if (!run->normalExit) {
        stop = Stop::Died;
        qCInfo(lcJob) << "the checker died reading:" << run->errorLine;
        return std::nullopt;
    }
    if (run->exitStatus != 0) {
        // Failed is its memory running out (or the reader breaking off); anything else is a
        // request it did not take, which is this program's fault, not the file's.
        if (run->exitStatus == EngineRun::EngineFailureStatus)
            stop = Stop::OutOfMemory;
        qCInfo(lcJob) << "the checker gave no answer:" << run->errorLine;
        return std::nullopt;
    }
    stop = Stop::None;
    QString answer = run->printed.trimmed();
    answer = answer.mid(answer.lastIndexOf(QLatin1Char('\n')) + 1);
    return answer.toStdString();
}

namespace {

// The answer `line` holds, read by `parse`; a line that holds none is a checker gone wrong.
template <typename T, typename Parse>
CheckWorker::Reading<T> ReadingOf(const std::optional<std::string>& line, CheckWorker::Stop stop, Parse parse)
{
    CheckWorker::Reading<T> reading{std::nullopt, stop};
    if (line) {
        reading.answer = parse(*line);
        if (!reading.answer) {
            qCWarning(lcJob) << "the checker's answer is none:" << line->c_str();
            reading.stop = CheckWorker::Stop::Died;
        }
    }
    return reading;
}

} // namespace

CheckWorker::Reading<InputCheck::Findings>
CheckWorker::Look(const QString& input, const QStringList& passwords, std::chrono::milliseconds timeLimit)
{
    Stop stop = Stop::None;
    const auto line = Ask({CheckProtocol::Task::Look, passwords, {}}, {input}, timeLimit, stop);
    return ReadingOf<InputCheck::Findings>(line, stop, CheckProtocol::FindingsOf);
}

CheckWorker::Reading<OutputCheck::Verdict> CheckWorker::Check(const QString& copy, const QString& input,
                                                              const OutputCheck::Expectation& expected,
                                                              std::chrono::milliseconds timeLimit)
{
    Stop stop = Stop::None;
    const auto line = Ask({CheckProtocol::Task::Check, {}, expected}, {copy, input}, timeLimit, stop);
    return ReadingOf<OutputCheck::Verdict>(line, stop, CheckProtocol::VerdictOf);
}

namespace CheckTexts {

QString StopText(CheckWorker::Stop stop, std::chrono::milliseconds timeLimit, int memoryLimitMiB)
{
    using Stop = CheckWorker::Stop;
    switch (stop) {
    case Stop::None:
        return {};
    case Stop::Unavailable:
        return QCoreApplication::translate("OutcomeTexts", "检查程序无法运行");
    case Stop::TimedOut:
        return QCoreApplication::translate("OutcomeTexts", "读取超过 %1 秒")
            .arg((timeLimit.count() + 999) / 1000);
    case Stop::OutOfMemory:
        return QCoreApplication::translate("OutcomeTexts", "读取所需内存超过 %1 MiB").arg(memoryLimitMiB);
    case Stop::Died:
        return QCoreApplication::translate("OutcomeTexts", "检查程序读取时意外终止");
    }
    return {};
}

} // namespace CheckTexts
