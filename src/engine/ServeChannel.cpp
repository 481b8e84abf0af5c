#include "ServeChannel.h"

#include "ServeProtocol.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <linux/close_range.h>

namespace {

// Reads exactly `size` bytes from `from`; false at its end or on an error.
bool ReadExactly(int from, char* data, size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(from, data, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= size_t(got);
    }
    return true;
}

} // namespace

namespace ServeChannel {

std::optional<std::string> Receive(int from)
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
    while ((got = ::recvmsg(from, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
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
        (message.msg_flags & MSG_CTRUNC) == 0 && ReadExactly(from, header + got, sizeof header - size_t(got));
    const auto decoded = whole ? ServeProtocol::DecodeHeader({header, sizeof header}) : std::nullopt;
    std::string payload(decoded ? decoded->payloadBytes : 0, '\0');
    if (!decoded || decoded->folders != received.size() ||
        !ReadExactly(from, payload.data(), payload.size())) {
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
    return payload;
}

void Release()
{
    (void)::close_range(3, ~0U, 0);
}

} // namespace ServeChannel
