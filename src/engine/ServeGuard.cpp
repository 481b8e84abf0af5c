#include "ServeGuard.h"

#include "Descendants.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Unexpected = 2;

void EndEverything(int)
{
    Descendants::EndAll();
    ::kill(0, SIGKILL);
}

int Fail(const std::string& message)
{
    std::cerr << "Error: " << message << std::endl;
    return Unexpected;
}

} // namespace

namespace ServeGuard {

int Run(const char* parentText, const std::function<int()>& serve)
{
    char* end = nullptr;
    const long parent = std::strtol(parentText, &end, 10);
    struct sigaction ending
    {
    };
    ending.sa_handler = EndEverything;
    sigemptyset(&ending.sa_mask);
    ::sigaction(SIGTERM, &ending, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (*parentText == '\0' || *end != '\0' || ::getppid() != pid_t(parent))
        return Fail("the process that started the engine is gone");
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t guard = ::getpid();
    const pid_t server = ::fork();
    if (server < 0)
        return Fail(std::string("the engine cannot start its server: ") + std::strerror(errno));
    if (server == 0) {
        struct sigaction defaults
        {
        };
        defaults.sa_handler = SIG_DFL;
        sigemptyset(&defaults.sa_mask);
        ::sigaction(SIGTERM, &defaults, nullptr);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != guard)
            return Unexpected;
        // Its answers are flushed as each is given; the libraries' own clean-up at exit only keeps
        // the job waiting.
        const int status = serve();
        std::fflush(nullptr);
        ::_exit(status);
    }
    // The job's socket and pipe are the server's alone: their end tells the job it is gone.
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        (void)::dup2(nothing, fd);
    if (nothing > STDERR_FILENO)
        ::close(nothing);
    int status = 0;
    while (::waitpid(server, &status, 0) < 0 && errno == EINTR) {
    }
    Descendants::EndAll();
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : Unexpected);
}

} // namespace ServeGuard
