/*
 * Serves libqpdf's reads of a file from a buffer of WindowSize bytes, so that runs of tiny reads
 * do not each cost a system call. The logical position lives in m_position alone: seeking,
 * rewinding and unreading only change that number, and read() decides whether the buffer still
 * covers it. Disk reads go through ReadAt, which takes an explicit offset and leaves the
 * descriptor's own offset unused.
 */
#include "WindowedSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::runtime_error SystemError(const std::string& what, const std::string& name)
{
    return std::runtime_error(what + " " + name + ": " + std::strerror(errno));
}

} // namespace

WindowedSource::WindowedSource(const std::string& path) : m_name(path)
{
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        throw SystemError("open", path);
    m_window.resize(WindowSize);
}

WindowedSource::~WindowedSource()
{
    ::close(m_fd);
}

size_t WindowedSource::ReadAt(qpdf_offset_t offset, char* buffer, size_t length)
{
    size_t done = 0;
    // pread may return fewer bytes than asked, so a result below length means the end of the file,
    // which read() relies on.
    while (done < length) {
        const ssize_t n = ::pread(m_fd, buffer + done, length - done, off_t(offset + qpdf_offset_t(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw SystemError("read", m_name);
        if (n == 0)
            break;
        done += size_t(n);
    }
    return done;
}

size_t WindowedSource::read(char* buffer, size_t length)
{
    // Records where this read began, before the position moves.
    last_offset = m_position;
    size_t done = 0;
    while (done < length) {
        const qpdf_offset_t windowEnd = m_windowStart + qpdf_offset_t(m_windowLength);
        if (m_position >= m_windowStart && m_position < windowEnd) {
            // With a window over bytes 100 to 149 and the position at 140, a 30-byte request takes
            // 10 here and loops for the other 20.
            const size_t here = std::min(length - done, size_t(windowEnd - m_position));
            std::memcpy(buffer + done, m_window.data() + (m_position - m_windowStart), here);
            done += here;
            m_position += qpdf_offset_t(here);
            continue;
        }
        // Stream data runs to many kilobytes: it goes past the window, which keeps what is around it.
        if (length - done >= WindowSize) {
            const size_t got = ReadAt(m_position, buffer + done, length - done);
            done += got;
            m_position += qpdf_offset_t(got);
            break;
        }
        m_windowStart = m_position;
        // Nothing is copied yet; the next pass takes the bytes from the refilled window.
        m_windowLength = ReadAt(m_position, m_window.data(), m_window.size());
        if (m_windowLength == 0)
            break; // the end of the file
    }
    return done;
}

qpdf_offset_t WindowedSource::findAndSkipNextEOL()
{
    // As libqpdf's own readers do it: the offset of the first CR or LF from here, and the position
    // after every CR and LF that follow it; at the end of the file, its end.
    char ch = 0;
    while (read(&ch, 1) == 1) {
        if (ch != '\r' && ch != '\n')
            continue;
        // The read has already stepped past the character. For "a\r\nb" from 0 this gives 1, and
        // the position ends at 3, on the "b".
        const qpdf_offset_t eol = m_position - 1;
        while (read(&ch, 1) == 1) {
            if (ch != '\r' && ch != '\n') {
                unreadCh(ch);
                break;
            }
        }
        return eol;
    }
    return m_position;
}

std::string const& WindowedSource::getName() const
{
    return m_name;
}

qpdf_offset_t WindowedSource::tell()
{
    return m_position;
}

void WindowedSource::seek(qpdf_offset_t offset, int whence)
{
    qpdf_offset_t base = 0;
    if (whence == SEEK_CUR) {
        base = m_position;
    } else if (whence == SEEK_END) {
        struct stat status
        {
        };
        if (::fstat(m_fd, &status) != 0)
            throw SystemError("stat", m_name);
        base = qpdf_offset_t(status.st_size);
    } else if (whence != SEEK_SET) {
        throw std::logic_error("invalid whence for " + m_name);
    }
    // Offsets past the end are accepted; a read there returns 0.
    if (base + offset < 0)
        throw std::logic_error("attempt to seek before the start of " + m_name);
    m_position = base + offset;
}

void WindowedSource::rewind()
{
    m_position = 0;
}

void WindowedSource::unreadCh(char)
{
    if (m_position > 0)
        --m_position;
}
