#include "EngineProcess.h"

#include "Descendants.h"
#include "EngineLaunch.h"
#include "EngineMessages.h"
#include "EngineWorker.h"
#include "Fd.h"
#include "JavaWorker.h"
#include "JobLog.h"
#include "ProcessGroup.h"
#include "PromptAnswers.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <linux/close_range.h>

namespace {

using Clock = std::chrono::steady_clock;

// Descriptors the child side uses are first moved up here, so that putting the folders at 3, 4, ...
// can never overwrite one of them.
constexpr int HighDescriptor = EngineLaunch::FirstFolderDescriptor + EngineLaunch::MaxFolders + 1;

// Moves a descriptor to a number at or above HighDescriptor, keeping close-on-exec.
bool MoveHigh(Fd::Owned& fd)
{
    if (!fd.valid())
        return false;
    const int high = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, HighDescriptor);
    if (high < 0)
        return false;
    fd.reset(high);
    return true;
}

// Everything the two child processes need, built before the fork: after it they may only make
// system calls, not allocate.
struct ChildPlan
{
    std::vector<QByteArray> argumentBytes;
    std::vector<QByteArray> environmentBytes;
    std::vector<char*> argv;
    std::vector<char*> envp;
    QByteArray workingFolder;
    std::vector<Fd::Owned> folders; // become 3, 4, ... in the engine
    Fd::Owned engineSide;           // the engine's standard input and output
    Fd::Owned errorSide;            // its standard error
    Fd::Owned execErrorWrite;       // gets errno when the engine cannot be started
    pid_t parent = 0;
};

// Tells the parent why the engine could not be started, and ends this child.
[[noreturn]] void FailStart(const ChildPlan& plan)
{
    const int error = errno;
    (void)Fd::WriteAll(plan.execErrorWrite.get(), &error, sizeof error); // nothing more to do if it fails
    ::_exit(127);
}

bool PlaceDescriptors(const ChildPlan& plan)
{
    if (::dup2(plan.engineSide.get(), 0) < 0 || ::dup2(plan.engineSide.get(), 1) < 0 ||
        ::dup2(plan.errorSide.get(), 2) < 0)
        return false;
    for (size_t i = 0; i < plan.folders.size(); ++i) {
        if (::dup2(plan.folders[i].get(), int(EngineLaunch::FirstFolderDescriptor + i)) < 0)
            return false;
    }
    // Nothing else of the program's reaches the engine, whoever opened it without close-on-exec.
    const unsigned firstOther = unsigned(EngineLaunch::FirstFolderDescriptor + plan.folders.size());
    if (::close_range(firstOther, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int fd = int(firstOther); fd < 65536; ++fd)
            (void)::fcntl(fd, F_SETFD, FD_CLOEXEC); // most numbers are not open: nothing to do
    }
    return true;
}

// The engine's side of the fork: only system calls from here on.
[[noreturn]] void ExecEngine(const ChildPlan& plan)
{
    struct sigaction defaults
    {
    };
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig)
        (void)::sigaction(sig, &defaults, nullptr); // SIGKILL and SIGSTOP refuse; nothing to undo
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    if (PlaceDescriptors(plan)) {
        // A working folder that cannot be entered only means the engine runs in the program's own.
        if (!plan.workingFolder.isEmpty())
            (void)::chdir(plan.workingFolder.constData());
        ::execve(plan.argv[0], plan.argv.data(), plan.envp.data());
    }
    FailStart(plan);
}

void KillOwnGroup(int)
{
    Descendants::EndAll();
    ::kill(0, SIGKILL);
}

// The guard: leader of the engine's process group, child of the thread that runs the engine. When
// that thread ends while the engine runs (the program exits, crashes or is killed), the kernel
// tells the guard, and the guard takes the whole group with it.
[[noreturn]] void RunGuard(const ChildPlan& plan)
{
    ::setpgid(0, 0);
    // Whatever the engine starts stays below the guard, even in a session of its own.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    struct sigaction onParentDeath
    {
    };
    onParentDeath.sa_handler = KillOwnGroup;
    sigemptyset(&onParentDeath.sa_mask);
    ::sigaction(SIGTERM, &onParentDeath, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (::getppid() != plan.parent) // gone before the death signal was armed
        KillOwnGroup(0);

    const pid_t engine = ::fork();
    if (engine == 0)
        ExecEngine(plan);
    if (engine < 0)
        FailStart(plan);
    ::closefrom(3);
    int status = 0;
    while (::waitpid(engine, &status, 0) < 0 && errno == EINTR) {
    }
    Descendants::EndAll();
    if (WIFEXITED(status))
        ::_exit(WEXITSTATUS(status));
    // End the way the engine ended, without a core file of this copy of the program.
    const int sig = WTERMSIG(status);
    const struct rlimit noCore
    {
        0, 0
    };
    ::setrlimit(RLIMIT_CORE, &noCore);
    struct sigaction defaults
    {
    };
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    ::sigaction(sig, &defaults, nullptr);
    ::kill(::getpid(), sig);
    ::_exit(128 + sig);
}

EngineRun StatusToRun(int status)
{
    EngineRun run;
    run.normalExit = WIFEXITED(status);
    run.exitStatus = run.normalExit ? WEXITSTATUS(status) : -1;
    return run;
}

// Types what the answerer gives, and closes the engine's input once it says so.
void Answer(int socket, const QByteArray& typed, const PromptAnswers::Answerer& answerer, bool& closed)
{
    if (closed)
        return;
    if (!typed.isEmpty()) {
        if (const int error = Fd::WriteAll(socket, typed.constData(), size_t(typed.size())))
            qCInfo(lcEngine, "an answer did not reach the engine: %s",
                   std::strerror(error)); // its status tells the rest
    }
    if (answerer.inputDone()) {
        (void)::shutdown(socket, SHUT_WR); // fails only when the engine is gone already
        closed = true;
    }
}

// The guard process, killed with its group and reaped on every way out that has not reaped it,
// an exception included: no engine may run on unwatched, nor the guard stay a zombie.
class GuardProcess
{
public:
    explicit GuardProcess(pid_t pid) : m_pid(pid) {}
    ~GuardProcess()
    {
        if (m_reaped)
            return;
        ::kill(-m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    Q_DISABLE_COPY_MOVE(GuardProcess)

    pid_t pid() const { return m_pid; }
    // Waits for it, and returns its status.
    int Reap()
    {
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_reaped = true;
        return status;
    }
    // True, with its status, when it has ended; never waits.
    bool TryReap(int& status)
    {
        m_reaped = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
        return m_reaped;
    }
    bool reaped() const { return m_reaped; }

private:
    const pid_t m_pid;
    bool m_reaped = false;
};

// Waits for the guard, answering prompts meanwhile; kills the group when the time is up.
EngineRun Supervise(GuardProcess& guardProcess, Fd::Owned socket, Fd::Owned errors,
                    std::vector<PromptAnswers::Answer> answers, std::chrono::milliseconds limit)
{
    const pid_t guard = guardProcess.pid();
    QByteArray errorOutput;
    QByteArray printed;
    const Clock::time_point deadline = Clock::now() + limit;
    PromptAnswers::Answerer answerer(std::move(answers));
    bool inputClosed = false;
    Answer(socket.get(), {}, answerer, inputClosed);
    // Without a process descriptor (kernels before 5.3) the guard is looked at every 50 ms.
    Fd::Owned exited(int(::syscall(SYS_pidfd_open, guard, 0)));
    bool timedOut = false;
    int status = 0;
    bool reaped = false;
    for (;;) {
        int wait = -1;
        if (limit.count() > 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                timedOut = true;
                break;
            }
            wait = int(std::min<long long>(left.count(), 1 << 30));
        }
        if (!exited.valid())
            wait = wait < 0 ? 50 : std::min(wait, 50);
        // A descriptor of -1 is left out of the poll.
        pollfd fds[3] = {{socket.get(), POLLIN, 0}, {errors.get(), POLLIN, 0}, {exited.get(), POLLIN, 0}};
        const int n = ::poll(fds, 3, wait);
        if (n < 0 && errno != EINTR) {
            qCWarning(lcEngine, "waiting for the engine failed: %s", std::strerror(errno));
            break;
        }
        if (socket.valid() && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buffer[4096];
            const ssize_t got = ::recv(socket.get(), buffer, sizeof buffer, 0);
            if (got > 0) {
                Answer(socket.get(), answerer.Read(QByteArrayView(buffer, got)), answerer, inputClosed);
                printed.append(buffer, got);
                if (printed.size() > EngineMessages::KeptBytes)
                    printed.remove(0, printed.size() - EngineMessages::KeptBytes);
            } else if (got == 0 || errno != EINTR)
                socket.reset(); // the engine closed its output; the poll watches only the guard now
        }
        if (errors.valid() && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            ProcessGroup::ReadErrors(errors, errorOutput);
        if (exited.valid() && (fds[2].revents & POLLIN))
            break;
        if (!exited.valid() && guardProcess.TryReap(status)) {
            reaped = true;
            break;
        }
    }
    // Whatever is left of the group goes too: after a time-out the engine, otherwise any
    // straggler it started. The guard is not reaped yet, so its group number is not reused; once it
    // is, the number stays the group's while any member lives.
    if (!reaped)
        ::kill(-guard, SIGKILL);
    if (!reaped)
        status = guardProcess.Reap();
    ProcessGroup::KillAndWait(guard);
    // What it wrote before it ended; a straggler that holds the pipe open is not waited for.
    if (errors.valid())
        ProcessGroup::ReadErrors(errors, errorOutput);
    EngineRun run = StatusToRun(status);
    run.timedOut = timedOut;
    run.errorLine = EngineMessages::FirstErrorLine(errorOutput);
    run.printed = QString::fromUtf8(printed);
    return run;
}

// The plan for both children; false, with the reason logged, when a descriptor cannot be had.
bool MakeChildPlan(const EngineCommand& command, const EngineOptions& options, ChildPlan& plan,
                   std::vector<PromptAnswers::Answer>& answers, Fd::Owned& ours, Fd::Owned& execErrorRead,
                   Fd::Owned& errorsRead)
{
    EngineLaunch::Plan launch = EngineLaunch::PlanArguments(command, [&plan](const QString& folder) {
        Fd::Owned fd(::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!MoveHigh(fd)) {
            qCInfo(lcEngine) << "folder not handed to the engine:" << folder << std::strerror(errno);
            return false;
        }
        plan.folders.push_back(std::move(fd));
        return true;
    });
    plan.argumentBytes = std::move(launch.arguments);
    plan.argv = EngineLaunch::Pointers(plan.argumentBytes);
    plan.environmentBytes =
        EngineLaunch::Environment(ProcessGroup::InheritedEnvironment(), options.environment);
    plan.envp = EngineLaunch::Pointers(plan.environmentBytes);
    if (!options.workingFolder.isEmpty())
        plan.workingFolder = QFile::encodeName(options.workingFolder);
    answers = std::move(launch.answers);

    int pair[2];
    int errorPipe[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        qCWarning(lcEngine, "no socket for the engine: %s", std::strerror(errno));
        return false;
    }
    ours.reset(pair[0]);
    plan.engineSide.reset(pair[1]);
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        qCWarning(lcEngine, "no pipe for the engine: %s", std::strerror(errno));
        return false;
    }
    execErrorRead.reset(errorPipe[0]);
    plan.execErrorWrite.reset(errorPipe[1]);
    int errorsPipe[2];
    if (::pipe2(errorsPipe, O_CLOEXEC) != 0) {
        qCWarning(lcEngine, "no pipe for the engine's errors: %s", std::strerror(errno));
        return false;
    }
    errorsRead.reset(errorsPipe[0]);
    plan.errorSide.reset(errorsPipe[1]);
    if (::fcntl(errorsRead.get(), F_SETFL, O_NONBLOCK) != 0 || !MoveHigh(plan.engineSide) ||
        !MoveHigh(plan.errorSide) || !MoveHigh(plan.execErrorWrite)) {
        qCWarning(lcEngine, "engine descriptors cannot be placed: %s", std::strerror(errno));
        return false;
    }
    plan.parent = ::getpid();
    return true;
}

} // namespace

namespace EngineProcess {

std::optional<EngineRun> RunAndWait(const EngineCommand& command, const EngineOptions& options)
{
    if (command.isEmpty())
        return std::nullopt;
    if (options.worker != nullptr)
        return options.worker->Run(command, options);
    if (options.javaWorker != nullptr && options.javaWorker->available()) {
        EngineOptions kept = options;
        kept.javaWorker = nullptr;
        if (std::optional<EngineRun> run = options.javaWorker->Run(command, kept))
            return run;
    }
    try {
        ChildPlan plan;
        std::vector<PromptAnswers::Answer> answers;
        Fd::Owned ours;
        Fd::Owned execErrorRead;
        Fd::Owned errorsRead;
        if (!MakeChildPlan(command, options, plan, answers, ours, execErrorRead, errorsRead))
            return std::nullopt;

        const pid_t pid = ::fork();
        if (pid < 0) {
            qCWarning(lcEngine, "engine guard not started: %s", std::strerror(errno));
            return std::nullopt;
        }
        if (pid == 0)
            RunGuard(plan);
        GuardProcess guard(pid);

        // Only the children hold the engine's ends now: end of file on them means they are gone.
        plan.engineSide.reset();
        plan.errorSide.reset();
        plan.execErrorWrite.reset();
        plan.folders.clear();
        int execError = 0;
        ssize_t got;
        while ((got = ::read(execErrorRead.get(), &execError, sizeof execError)) < 0 && errno == EINTR) {
        }
        if (got > 0) {
            qCInfo(lcEngine) << "engine not started:" << command.first().text << std::strerror(execError);
            (void)guard.Reap();
            return std::nullopt;
        }
        return Supervise(guard, std::move(ours), std::move(errorsRead), std::move(answers),
                         options.timeLimit);
    } catch (const std::exception& e) {
        qCWarning(lcEngine, "engine not started: %s", e.what());
        return std::nullopt;
    } catch (...) {
        qCWarning(lcEngine, "engine not started: unknown error");
        return std::nullopt;
    }
}

} // namespace EngineProcess
