#include "Descendants.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Descendants {

void EndAll()
{
    char path[64] = "/proc/self/task/";
    {
        char digits[24];
        int n = 0;
        for (long pid = ::getpid(); pid > 0; pid /= 10)
            digits[n++] = char('0' + pid % 10);
        size_t at = sizeof "/proc/self/task/" - 1;
        while (n > 0)
            path[at++] = digits[--n];
        const char tail[] = "/children";
        for (size_t i = 0; i < sizeof tail; ++i)
            path[at + i] = tail[i];
    }
    constexpr int MaxRounds = 1000; // a fork bomb is not outrun; the group kill that follows ends it
    for (int round = 0; round < MaxRounds; ++round) {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return; // no list of children (an old kernel): the group kill is all there is
        char list[4096];
        ssize_t got;
        while ((got = ::read(fd, list, sizeof list - 1)) < 0 && errno == EINTR) {
        }
        ::close(fd);
        if (got <= 0)
            return; // none left
        list[got] = '\0';
        long pid = 0;
        for (ssize_t i = 0; i <= got; ++i) {
            if (list[i] >= '0' && list[i] <= '9') {
                pid = pid * 10 + (list[i] - '0');
            } else if (pid > 0) {
                ::kill(pid_t(pid), SIGKILL);
                while (::waitpid(pid_t(pid), nullptr, 0) < 0 && errno == EINTR) {
                }
                pid = 0;
            }
        }
    }
}

} // namespace Descendants
