// Owned file descriptors and writing through them; shared by the engine runner and the file steps.
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <utility>

namespace Fd {

// A descriptor closed when the object goes.
class Owned
{
public:
    Owned() = default;
    explicit Owned(int fd) : m_fd(fd) {}
    ~Owned() { reset(); }
    Owned(Owned&& other) noexcept : m_fd(other.release()) {}
    Owned& operator=(Owned&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    Q_DISABLE_COPY(Owned)

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1);
    // Closes now and returns the close's errno, or 0: a late write error shows up only here.
    int close();

private:
    int m_fd = -1;
};

// Writes every byte, going on after interrupted calls; 0, or the errno of the write that failed.
// A socket is written with send(MSG_NOSIGNAL), so that a peer that is gone cannot raise SIGPIPE.
// Only system calls: safe in a child between fork and exec.
int WriteAll(int fd, const void* data, size_t size);

} // namespace Fd
