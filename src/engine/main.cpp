// sealwright-engine: writes a copy of a PDF protected, with its protection changed, or without it.
// Run on its own it takes the Java engine's command line, prompts and exit statuses; with
// "--serve <pid>" it serves one job's typed requests one after another (see ServeProtocol). No Qt,
// so that it starts at once.
#include "Encryption.h"
#include "EngineRequest.h"
#include "PasswordBytes.h"
#include "ServeChannel.h"
#include "ServeGuard.h"
#include "ServeProtocol.h"

#include <cerrno>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Success = 0;
constexpr int InputOrUsageError = 1;
constexpr int Unexpected = 2;

// One line from standard input, read a byte at a time: in serve mode the next request follows on
// the same descriptor, and nothing of it may be read ahead into a buffer.
bool ReadLine(std::string& line)
{
    line.clear();
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        if (c == '\n')
            break;
        line += c;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

// The Java engine's prompt, word for word: the batch run answers it by its wording.
bool ReadAtPrompt(const char* who, std::string& password)
{
    std::cout << "Please enter the " << who << " password to use on the output PDF.\n"
              << "   It can be empty, or have a maximum of 32 characters:" << std::endl;
    return ReadLine(password);
}

// The input's own password, asked for in words the batch run tells from the two above.
bool ReadInputPassword(std::string& password)
{
    std::cout << "Please enter the password that opens the input PDF:" << std::endl;
    return ReadLine(password);
}

int Fail(int status, const std::string& message)
{
    std::cerr << "Error: " << message << std::endl;
    return status;
}

// How a request ended, and the exit status a run of its own ends with for it: 1 for a file or a
// request that cannot be done, 2 for the engine's own failure, as the Java engine has it.
ServeProtocol::Result Execute(EngineRequest::Request& request)
{
    struct Wiped
    {
        EngineRequest::Request& r;
        ~Wiped()
        {
            PasswordBytes::Wipe(r.owner.text);
            PasswordBytes::Wipe(r.user.text);
            PasswordBytes::Wipe(r.current.text);
        }
    } wiped{request};
    try {
        std::string message;
        const Encryption::Result result = Encryption::Write(request, message);
        if (result == Encryption::Result::Written)
            return ServeProtocol::Result::Written;
        Fail(0, message);
        return Encryption::IsRefusal(result) ? ServeProtocol::Result::Refused : ServeProtocol::Result::Failed;
    } catch (const std::bad_alloc&) {
        Fail(0, "the engine ran out of memory");
    } catch (const std::exception& e) {
        Fail(0, e.what());
    }
    return ServeProtocol::Result::Failed;
}

int StatusFor(ServeProtocol::Result result)
{
    switch (result) {
    case ServeProtocol::Result::Written:
        return Success;
    case ServeProtocol::Result::Refused:
        return InputOrUsageError;
    case ServeProtocol::Result::Failed:
        break;
    }
    return Unexpected;
}

// A run of its own: the Java engine's command line, passwords typed at its prompts.
int RunAlone(const std::vector<std::string>& words)
{
    std::string error;
    auto request = EngineRequest::Parse(words, error);
    if (!request)
        return Fail(InputOrUsageError, error);
    if ((request->current.prompt && !ReadInputPassword(request->current.text)) ||
        (request->owner.prompt && !ReadAtPrompt("owner", request->owner.text)) ||
        (request->user.prompt && !ReadAtPrompt("user", request->user.text)))
        return Fail(InputOrUsageError, "no password was typed");
    return StatusFor(Execute(*request));
}

// The next request, its folders put at 3, 4, ...; nothing once the job has closed the input or sent
// what is no request.
std::optional<EngineRequest::Request> NextRequest()
{
    const std::optional<std::string> payload = ServeChannel::Receive();
    return payload ? ServeProtocol::DecodeRequest(*payload) : std::nullopt;
}

// Serves requests until the job closes the input, holding between requests no descriptor but its
// standard ones.
int ServeRequests()
{
    for (;;) {
        auto request = NextRequest();
        if (!request) {
            ServeChannel::Release(); // a request that is no request leaves no folder open
            return Success;
        }
        const ServeProtocol::Result result = Execute(*request);
        ServeChannel::Release();
        std::cout << ServeProtocol::DoneLine(result) << std::flush;
        if (!std::cout)
            return Unexpected;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && std::string(argv[1]) == ServeProtocol::ServeWord)
        return ServeGuard::Run(argv[2], ServeRequests);
    return RunAlone(std::vector<std::string>(argv + 1, argv + argc));
}
