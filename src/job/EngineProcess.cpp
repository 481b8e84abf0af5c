#include "EngineProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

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
#include <utility>
#include <vector>

#include <linux/close_range.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Descriptors the child side uses are first moved up here, so that putting the folders at 3, 4, ...
// can never overwrite one of them.
constexpr int HighDescriptor = 64;
constexpr int MaxFolders = HighDescriptor - 4;
// How a path argument reaches the engine: "<this><descriptor>/<name>".
constexpr char FolderDescriptorPrefix[] = "/proc/self/fd/";

// A descriptor closed when the object goes.
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept : m_fd(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    Q_DISABLE_COPY(Descriptor)

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Moves the descriptor to a number at or above HighDescriptor, keeping close-on-exec.
    bool moveHigh()
    {
        if (!valid())
            return false;
        const int high = ::fcntl(m_fd, F_DUPFD_CLOEXEC, HighDescriptor);
        if (high < 0)
            return false;
        reset(high);
        return true;
    }

private:
    int m_fd = -1;
};

// Everything the two child processes need, built before the fork: after it they may only make
// system calls, not allocate.
struct ChildPlan
{
    std::vector<QByteArray> argumentBytes;
    std::vector<QByteArray> environmentBytes;
    std::vector<char*> argv;
    std::vector<char*> envp;
    QByteArray workingFolder;
    std::vector<Descriptor> folders; // become 3, 4, ... in the engine
    Descriptor engineSide;           // the engine's standard input and output
    Descriptor nullDevice;           // its standard error
    Descriptor execErrorWrite;       // gets errno when the engine cannot be started
    pid_t parent = 0;
};

struct Answer
{
    EngineArgument::Kind kind;
    QByteArray line;
};

std::vector<char*> Pointers(std::vector<QByteArray>& strings)
{
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (QByteArray& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The engine is a JVM program: without a UTF-8 character locale it cannot open files whose names
// are not ASCII, nor read such passwords. Everything else is the caller's environment.
std::vector<QByteArray> EngineEnvironment(const QStringList& extra)
{
    QList<QByteArray> replaced{"LC_ALL"};
    for (const QString& entry : extra)
        replaced << entry.section(QLatin1Char('='), 0, 0).toUtf8();
    std::vector<QByteArray> env;
    for (char** e = environ; e && *e; ++e) {
        const QByteArray entry(*e);
        if (!replaced.contains(entry.left(entry.indexOf('='))))
            env.push_back(entry);
    }
    env.emplace_back("LC_ALL=C.UTF-8");
    for (const QString& entry : extra)
        env.push_back(entry.toUtf8());
    return env;
}

void WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        size -= size_t(n);
    }
}

bool PlaceDescriptors(const ChildPlan& plan)
{
    if (::dup2(plan.engineSide.get(), 0) < 0 || ::dup2(plan.engineSide.get(), 1) < 0 ||
        ::dup2(plan.nullDevice.get(), 2) < 0)
        return false;
    for (size_t i = 0; i < plan.folders.size(); ++i) {
        if (::dup2(plan.folders[i].get(), int(3 + i)) < 0)
            return false;
    }
    // Nothing else of the program's reaches the engine, whoever opened it without close-on-exec.
    if (::close_range(unsigned(3 + plan.folders.size()), ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int fd = int(3 + plan.folders.size()); fd < 65536; ++fd)
            (void)::fcntl(fd, F_SETFD, FD_CLOEXEC);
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
    const int error = errno;
    WriteAll(plan.execErrorWrite.get(), &error, sizeof error);
    ::_exit(127);
}

void KillOwnGroup(int)
{
    ::kill(0, SIGKILL);
}

// The guard: leader of the engine's process group, child of the thread that runs the engine. When
// that thread ends while the engine runs (the program exits, crashes or is killed), the kernel
// tells the guard, and the guard takes the whole group with it.
[[noreturn]] void RunGuard(const ChildPlan& plan)
{
    ::setpgid(0, 0);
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
    if (engine < 0) {
        const int error = errno;
        WriteAll(plan.execErrorWrite.get(), &error, sizeof error);
        ::_exit(127);
    }
    ::closefrom(3);
    int status = 0;
    while (::waitpid(engine, &status, 0) < 0 && errno == EINTR) {
    }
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

// Reads the engine's output and types each password once its prompt has been printed. The engine
// makes a new console reader for every prompt, which swallows whatever was written before, so
// answers cannot be written ahead.
class PromptAnswerer
{
public:
    PromptAnswerer(int socket, std::vector<Answer> answers) : m_socket(socket), m_answers(std::move(answers))
    {
        FinishIfDone();
    }

    void Read(const char* data, size_t size)
    {
        if (m_closed)
            return;
        m_text.append(data, qsizetype(size));
        for (;;) {
            const qsizetype prompt = m_text.indexOf("Please enter");
            if (prompt < 0)
                break;
            const qsizetype end = m_text.indexOf('\n', prompt);
            if (end < 0)
                break;
            Respond(m_text.mid(prompt, end - prompt).toLower());
            m_text.remove(0, end + 1);
            if (m_closed)
                return;
        }
        // Keep only what could still be the start of a prompt.
        if (m_text.size() > 4096)
            m_text.remove(0, m_text.size() - 4096);
    }

private:
    // Tells the owner prompt from the user prompt by its wording; an unknown prompt gets the end
    // of input, so the engine gives up instead of waiting.
    void Respond(const QByteArray& prompt)
    {
        for (auto it = m_answers.begin(); it != m_answers.end(); ++it) {
            const char* word = it->kind == EngineArgument::Kind::OwnerPassword ? "owner" : "user";
            if (prompt.contains(word)) {
                Send(it->line + '\n');
                m_answers.erase(it);
                FinishIfDone();
                return;
            }
        }
        Close();
    }

    void FinishIfDone()
    {
        if (m_answers.empty())
            Close();
    }

    void Send(const QByteArray& bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n =
                ::send(m_socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return; // the engine is gone; its exit status tells the rest
            sent += n;
        }
    }

    void Close()
    {
        if (!m_closed)
            ::shutdown(m_socket, SHUT_WR);
        m_closed = true;
    }

    int m_socket;
    std::vector<Answer> m_answers;
    QByteArray m_text;
    bool m_closed = false;
};

int OpenPidDescriptor(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

EngineRun StatusToRun(int status)
{
    EngineRun run;
    run.normalExit = WIFEXITED(status);
    run.exitStatus = run.normalExit ? WEXITSTATUS(status) : -1;
    return run;
}

// Waits for the guard, answering prompts meanwhile; kills the group when the time is up.
EngineRun Supervise(pid_t guard, Descriptor socket, std::vector<Answer> answers,
                    std::chrono::milliseconds limit)
{
    const Clock::time_point deadline = Clock::now() + limit;
    PromptAnswerer answerer(socket.get(), std::move(answers));
    Descriptor exited(OpenPidDescriptor(guard));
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
        // Without a process descriptor (kernels before 5.3) the guard is looked at every 50 ms.
        if (!exited.valid())
            wait = wait < 0 ? 50 : std::min(wait, 50);
        pollfd fds[2] = {{socket.get(), POLLIN, 0}, {exited.get(), POLLIN, 0}};
        const int n = ::poll(fds, exited.valid() ? 2 : 1, wait);
        if (n < 0 && errno != EINTR)
            break;
        if (socket.valid() && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buffer[4096];
            const ssize_t got = ::recv(socket.get(), buffer, sizeof buffer, 0);
            if (got > 0)
                answerer.Read(buffer, size_t(got));
            else if (got == 0 || errno != EINTR)
                socket.reset(); // the engine closed its output; the poll watches only the guard now
        }
        if (exited.valid() && (fds[1].revents & POLLIN))
            break;
        if (!exited.valid() && ::waitpid(guard, &status, WNOHANG) == guard) {
            reaped = true;
            break;
        }
    }
    // Whatever is left of the group goes too: after a time-out the engine, otherwise any
    // straggler it started. The guard is not reaped yet, so its group number is not reused.
    if (!reaped)
        ::kill(-guard, SIGKILL);
    while (!reaped && ::waitpid(guard, &status, 0) < 0 && errno == EINTR) {
    }
    EngineRun run = StatusToRun(status);
    run.timedOut = timedOut;
    return run;
}

} // namespace

std::optional<EngineRun> RunAndWait(const EngineCommand& command, const EngineOptions& options)
{
    if (command.isEmpty())
        return std::nullopt;
    try {
        ChildPlan plan;
        std::vector<Answer> answers;
        QHash<QString, int> folderSlots;
        for (const EngineArgument& argument : command) {
            QByteArray bytes;
            if (argument.isPassword()) {
                answers.push_back({argument.kind, argument.text.toUtf8()});
                bytes = "PROMPT";
            } else if (argument.kind == EngineArgument::Kind::Path) {
                const QFileInfo file(argument.text);
                const QString folder = file.path();
                if (!folderSlots.contains(folder) && plan.folders.size() < MaxFolders) {
                    Descriptor fd(
                        ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
                    if (fd.moveHigh()) {
                        folderSlots.insert(folder, int(3 + plan.folders.size()));
                        plan.folders.push_back(std::move(fd));
                    }
                }
                // A folder that cannot be opened is passed as it is; the engine then reports the
                // missing file itself.
                bytes = folderSlots.contains(folder)
                            ? FolderDescriptorPrefix + QByteArray::number(folderSlots.value(folder)) + '/' +
                                  QFile::encodeName(file.fileName())
                            : QFile::encodeName(argument.text);
            } else {
                bytes = argument.kind == EngineArgument::Kind::Program ? QFile::encodeName(argument.text)
                                                                       : argument.text.toUtf8();
            }
            plan.argumentBytes.push_back(bytes);
        }
        plan.argv = Pointers(plan.argumentBytes);
        plan.environmentBytes = EngineEnvironment(options.environment);
        plan.envp = Pointers(plan.environmentBytes);
        if (!options.workingFolder.isEmpty())
            plan.workingFolder = QFile::encodeName(options.workingFolder);

        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            return std::nullopt;
        Descriptor ours(pair[0]);
        plan.engineSide.reset(pair[1]);
        plan.nullDevice.reset(::open("/dev/null", O_WRONLY | O_CLOEXEC));
        int errorPipe[2];
        if (::pipe2(errorPipe, O_CLOEXEC) != 0)
            return std::nullopt;
        Descriptor execErrorRead(errorPipe[0]);
        plan.execErrorWrite.reset(errorPipe[1]);
        if (!plan.engineSide.moveHigh() || !plan.nullDevice.moveHigh() || !plan.execErrorWrite.moveHigh())
            return std::nullopt;
        plan.parent = ::getpid();

        const pid_t guard = ::fork();
        if (guard < 0)
            return std::nullopt;
        if (guard == 0)
            RunGuard(plan);

        // Only the children hold the engine's ends now: end of file on them means they are gone.
        plan.engineSide.reset();
        plan.execErrorWrite.reset();
        plan.folders.clear();
        int execError = 0;
        ssize_t got;
        while ((got = ::read(execErrorRead.get(), &execError, sizeof execError)) < 0 && errno == EINTR) {
        }
        if (got > 0) {
            int status = 0;
            while (::waitpid(guard, &status, 0) < 0 && errno == EINTR) {
            }
            return std::nullopt;
        }
        return Supervise(guard, std::move(ours), std::move(answers), options.timeLimit);
    } catch (...) {
        return std::nullopt;
    }
}
