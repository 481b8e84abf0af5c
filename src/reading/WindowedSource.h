// A file for libqpdf, read through a window of its own. The reader asks for a few bytes at a time
// at scattered places; libqpdf's own file reader makes a seek and a read of each (a 400-page check
// made over 100,000 seeks). Reads within the window cost no system call; a large one goes straight
// to the file, so the window is all it holds.
#pragma once

#include <qpdf/InputSource.hh>

#include <string>
#include <vector>

class WindowedSource final : public InputSource
{
public:
    // Throws std::runtime_error, with the system's reason, when `path` cannot be opened.
    explicit WindowedSource(const std::string& path);
    ~WindowedSource() override;
    WindowedSource(const WindowedSource&) = delete;
    WindowedSource& operator=(const WindowedSource&) = delete;

    qpdf_offset_t findAndSkipNextEOL() override;
    std::string const& getName() const override;
    qpdf_offset_t tell() override;
    void seek(qpdf_offset_t offset, int whence) override;
    void rewind() override;
    size_t read(char* buffer, size_t length) override;
    void unreadCh(char ch) override;

    static constexpr size_t WindowSize = 128 * 1024;

private:
    // Up to `length` bytes at `offset`, from the file itself.
    size_t ReadAt(qpdf_offset_t offset, char* buffer, size_t length);

    int m_fd = -1;
    std::string m_name;
    qpdf_offset_t m_position = 0;
    std::vector<char> m_window;
    qpdf_offset_t m_windowStart = 0;
    size_t m_windowLength = 0;
};
