// sealwright-check: reads the files of one job with libqpdf, in a process of its own, so that no
// input can stall or swell the program: the job kills it at the entry's time limit, and its memory
// is bounded here. Started with "--serve <pid> <MiB>"; it serves one job's requests (see
// CheckProtocol) until the job closes its input, and ends with the process that started it.
#include "CheckProtocol.h"
#include "ServeChannel.h"
#include "ServeProtocol.h"

#include <QByteArray>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int Success = 0;
constexpr int Unexpected = 2;

// Set when an allocation failed during the request in hand. The readers catch what they cannot
// read as damage; an answer given after memory ran out is a guess and is never given.
volatile std::sig_atomic_t ranOutOfMemory = 0;

void OnOutOfMemory()
{
    ranOutOfMemory = 1;
    std::set_new_handler(nullptr); // the allocation is tried once more, and then throws
}

bool Print(const std::string& text)
{
    const size_t written = std::fwrite(text.data(), 1, text.size(), stdout);
    return written == text.size() && std::fflush(stdout) == 0;
}

std::string Answer(const CheckProtocol::Request& request)
{
    using CheckProtocol::DescriptorPath;
    if (request.task == CheckProtocol::Task::Look)
        return CheckProtocol::AnswerLine(InputCheck::Look(DescriptorPath(0), request.passwords));
    return CheckProtocol::AnswerLine(
        OutputCheck::Check(DescriptorPath(0), DescriptorPath(1), request.expected));
}

int Serve()
{
    for (;;) {
        const std::optional<std::string> payload = ServeChannel::Receive();
        if (!payload) {
            ServeChannel::Release();
            return Success;
        }
        ServeProtocol::Result result = ServeProtocol::Result::Refused;
        std::string answer;
        if (const std::optional<CheckProtocol::Request> request = CheckProtocol::Decode(*payload)) {
            ranOutOfMemory = 0;
            std::set_new_handler(OnOutOfMemory);
            try {
                answer = Answer(*request);
            } catch (const std::bad_alloc&) {
                ranOutOfMemory = 1;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "Error: the check broke off: %s\n", e.what());
            }
            std::set_new_handler(nullptr);
            if (ranOutOfMemory) {
                answer.clear();
                std::fputs("Error: the check ran out of memory\n", stderr);
                result = ServeProtocol::Result::Failed;
            } else {
                result = answer.empty() ? ServeProtocol::Result::Failed : ServeProtocol::Result::Written;
            }
        } else {
            std::fputs("Error: not a request\n", stderr);
        }
        ServeChannel::Release();
        if (!Print(answer.empty() ? ServeProtocol::DoneLine(result)
                                  : answer + '\n' + ServeProtocol::DoneLine(result)))
            return Unexpected;
    }
}

std::optional<long long> Number(const char* text)
{
    long long value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (stop == text || stop != end || error != std::errc())
        return std::nullopt;
    return value;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::optional<long long> parent = argc == 4 ? Number(argv[2]) : std::nullopt;
    const std::optional<long long> mebibytes = argc == 4 ? Number(argv[3]) : std::nullopt;
    if (argc != 4 || std::strcmp(argv[1], ServeProtocol::ServeWord) != 0 || !parent || !mebibytes ||
        *mebibytes <= 0) {
        std::fputs("Usage: sealwright-check --serve <pid> <memory limit in MiB>\n", stderr);
        return Unexpected;
    }
    // It reads for the job alone: when the job is gone, so is its reason to run.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != pid_t(*parent)) {
        std::fputs("Error: the process that started the checker is gone\n", stderr);
        return Unexpected;
    }
    // Heap and every private mapping count, as the readers' buffers are.
    const rlim_t bytes = rlim_t(*mebibytes) << 20;
    const struct rlimit limit
    {
        bytes, bytes
    };
    if (::setrlimit(RLIMIT_DATA, &limit) != 0) {
        std::fprintf(stderr, "Error: the checker's memory cannot be limited: %s\n", std::strerror(errno));
        return Unexpected;
    }
    // Every answer is flushed as it is given; the libraries' clean-up at exit only keeps the job waiting.
    const int status = Serve();
    std::fflush(nullptr);
    ::_exit(status);
}
