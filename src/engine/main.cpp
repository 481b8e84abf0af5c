// sealwright-engine: writes a password-protected copy of a PDF, with the command line, prompts and
// exit statuses of the Java engine the batch run also drives. No Qt, so that it starts at once.
// With "--serve <pid>" it serves one job's requests one after another instead (see ServeProtocol).
#include "Encryption.h"
#include "EngineRequest.h"
#include "SaslPrep.h"
#include "ServeProtocol.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <linux/close_range.h>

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

int Fail(int status, const std::string& message)
{
    std::cerr << "Error: " << message << std::endl;
    return status;
}

// Overwrites a password before its memory is given back.
void Wipe(std::string& secret)
{
    volatile char* p = secret.data();
    for (size_t i = 0; i < secret.size(); ++i)
        p[i] = 0;
    secret.clear();
}

int Protect(const std::vector<std::string>& words)
{
    std::string error;
    const auto request = EngineRequest::Parse(words, error);
    if (!request)
        return Fail(InputOrUsageError, error);
    std::string owner = request->owner.text;
    std::string user = request->user.text;
    struct Wiped
    {
        std::string& a;
        std::string& b;
        ~Wiped()
        {
            Wipe(a);
            Wipe(b);
        }
    } wiped{owner, user};
    if ((request->owner.prompt && !ReadAtPrompt("owner", owner)) ||
        (request->user.prompt && !ReadAtPrompt("user", user)))
        return Fail(InputOrUsageError, "no password was typed");
    if (request->strength == EngineRequest::Strength::Aes256) {
        // PDF 2.0 readers prepare what is typed with SASLprep; the file must hold the same.
        for (std::string* password : {&owner, &user}) {
            SaslPrep::Prepared prepared = SaslPrep::Prepare(*password);
            if (prepared.problem != SaslPrep::Problem::None)
                return Fail(InputOrUsageError, "a password has characters PDF 2.0 does not allow (SASLprep)");
            Wipe(*password);
            *password = prepared.text;
            Wipe(prepared.text);
        }
    }
    // Whoever may open the file would hold every right.
    if (!owner.empty() && owner == user)
        return Fail(InputOrUsageError, "the owner password and the user password are the same");
    if (request->strength == EngineRequest::Strength::Aes128) {
        // AES-128 files hold Latin-1 passwords; AES-256 ones hold UTF-8, as PDF 2.0 says.
        auto ownerBytes = Encryption::Latin1FromUtf8(owner);
        auto userBytes = Encryption::Latin1FromUtf8(user);
        if (!ownerBytes || !userBytes)
            return Fail(InputOrUsageError, "a password has invalid characters for AES-128");
        Wipe(owner);
        Wipe(user);
        owner = *ownerBytes;
        user = *userBytes;
        Wipe(*ownerBytes);
        Wipe(*userBytes);
    }
    std::string message;
    switch (Encryption::Protect(*request, owner, user, message)) {
    case Encryption::Result::Written:
        return Success;
    case Encryption::Result::InputUnreadable:
    case Encryption::Result::InputEncrypted:
        return Fail(InputOrUsageError, message);
    case Encryption::Result::WriteFailed:
        return Fail(Unexpected, message);
    }
    return Unexpected;
}

int ProtectCaught(const std::vector<std::string>& words)
{
    try {
        return Protect(words);
    } catch (const std::exception& e) {
        return Fail(Unexpected, e.what());
    }
}

// Reads exactly `size` bytes from standard input; false at its end or on an error.
bool ReadExactly(char* data, size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(STDIN_FILENO, data, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= size_t(got);
    }
    return true;
}

// The next request's words, its folders put at 3, 4, ...; nothing once the job has closed the input
// or sent what is no request.
std::optional<std::vector<std::string>> NextRequest()
{
    char header[ServeProtocol::HeaderBytes];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * ServeProtocol::MaxFolders)];
    iovec part{header, sizeof header};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    while ((got = ::recvmsg(STDIN_FILENO, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
    }
    if (got <= 0)
        return std::nullopt;
    std::vector<int> received;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
            continue;
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            received.push_back(fd);
        }
    }
    const bool whole =
        (message.msg_flags & MSG_CTRUNC) == 0 && ReadExactly(header + got, sizeof header - size_t(got));
    const auto decoded = whole ? ServeProtocol::DecodeHeader({header, sizeof header}) : std::nullopt;
    std::string payload(decoded ? decoded->payloadBytes : 0, '\0');
    if (!decoded || decoded->folders != received.size() || !ReadExactly(payload.data(), payload.size())) {
        for (const int fd : received)
            ::close(fd);
        return std::nullopt;
    }
    // Moved up first, so that placing them at 3, 4, ... never closes one still to be placed.
    for (int& fd : received) {
        const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 3 + int(ServeProtocol::MaxFolders));
        ::close(fd);
        fd = high;
    }
    bool placed = true;
    for (size_t i = 0; i < received.size(); ++i)
        placed = placed && received[i] >= 0 && ::dup2(received[i], 3 + int(i)) >= 0;
    for (const int fd : received)
        ::close(fd);
    if (!placed)
        return std::nullopt;
    return ServeProtocol::DecodeWords(payload);
}

// Serves requests until the job closes the input. The engine dies with the process that started
// it, and holds between requests no descriptor but its standard ones.
int Serve(const char* parentText)
{
    char* end = nullptr;
    const long parent = std::strtol(parentText, &end, 10);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (*parentText == '\0' || *end != '\0' || ::getppid() != pid_t(parent))
        return Fail(Unexpected, "the process that started the engine is gone");
    for (;;) {
        const auto words = NextRequest();
        if (!words) {
            (void)::close_range(3, ~0U, 0); // a request that is no request leaves no folder open
            return Success;
        }
        const int status = ProtectCaught(*words);
        (void)::close_range(3, ~0U, 0);
        std::cout << ServeProtocol::DoneLine(status) << std::flush;
        if (!std::cout)
            return Unexpected;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && std::string(argv[1]) == ServeProtocol::ServeWord)
        return Serve(argv[2]);
    return ProtectCaught(std::vector<std::string>(argv + 1, argv + argc));
}
