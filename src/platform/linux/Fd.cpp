/*
 * Closes owned descriptors and writes whole buffers, handing errno values back without logging
 * them.
 */
#include "Fd.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace Fd {

void Owned::reset(int fd)
{
    if (m_fd >= 0)
        (void)::close(m_fd); // a descriptor only read, or already synced: its close can tell nothing new
    m_fd = fd;
}

int Owned::close()
{
    if (m_fd < 0)
        return 0;
    // Forgotten before the close, so the destructor cannot close a reused number; on EINTR Linux
    // has already freed it.
    const int result = ::close(std::exchange(m_fd, -1));
    return result == 0 || errno == EINTR ? 0 : errno;
}

int WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    bool socket = true;
    while (size > 0) {
        ssize_t n = socket ? ::send(fd, p, size, MSG_NOSIGNAL) : ::write(fd, p, size);
        // Nothing was sent yet, so the same bytes go again through write().
        if (n < 0 && errno == ENOTSOCK) {
            socket = false;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        // No progress and no errno: looping on could spin forever.
        if (n == 0)
            return EIO;
        p += n;
        size -= size_t(n);
    }
    return 0;
}

} // namespace Fd
