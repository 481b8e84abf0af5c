#include "EngineWorker.h"

#include "EngineLaunch.h"
#include "EngineMessages.h"
#include "JobLog.h"
#include "ProcessGroup.h"
#include "PromptAnswers.h"
#include "ServeProtocol.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// How long an engine told to end (its input closed) may take before it is killed.
constexpr int EndWaitMs = 2000;

// A run the engine did not finish: it died, or broke off talking. Never a success, never the
// file's fault.
EngineRun Broken()
{
    EngineRun run;
    run.normalExit = false;
    return run;
}

// Spawn attributes and file actions, released on every way out.
struct SpawnSetup
{
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    bool ready = false;
    SpawnSetup()
    {
        ready = ::posix_spawnattr_init(&attributes) == 0;
        if (ready && ::posix_spawn_file_actions_init(&actions) != 0) {
            ::posix_spawnattr_destroy(&attributes);
            ready = false;
        }
    }
    ~SpawnSetup()
    {
        if (ready) {
            ::posix_spawn_file_actions_destroy(&actions);
            ::posix_spawnattr_destroy(&attributes);
        }
    }
    Q_DISABLE_COPY_MOVE(SpawnSetup)
};

} // namespace

EngineWorker::EngineWorker(QString engine, QList<QByteArray> serveArguments)
    : m_engine(std::move(engine)), m_serveArguments(std::move(serveArguments))
{
}

EngineWorker::~EngineWorker()
{
    Stop(false);
}

bool EngineWorker::EnsureRunning(const EngineOptions& options)
{
    if (Alive())
        return true;
    Stop(true); // what is left of one that ended
    return Start(options);
}

void EngineWorker::AskToEnd()
{
    if (m_pid != 0 && m_socket.valid())
        (void)::shutdown(m_socket.get(), SHUT_WR);
}

bool EngineWorker::Alive()
{
    if (m_pid == 0)
        return false;
    int status = 0;
    const pid_t reaped = ::waitpid(m_pid, &status, WNOHANG);
    if (reaped == 0)
        return true;
    if (reaped == m_pid) {
        qCInfo(lcEngine, "the job's engine ended between entries (status %d)", status);
        const pid_t group = std::exchange(m_pid, 0);
        ProcessGroup::KillAndWait(group);
    }
    return false;
}

bool EngineWorker::Start(const EngineOptions& options)
{
    int pair[2];
    int errorPipe[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        qCWarning(lcEngine, "no socket for the engine: %s", std::strerror(errno));
        return false;
    }
    Fd::Owned ours(pair[0]);
    Fd::Owned engineSide(pair[1]);
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        qCWarning(lcEngine, "no pipe for the engine's errors: %s", std::strerror(errno));
        return false;
    }
    Fd::Owned errorsRead(errorPipe[0]);
    Fd::Owned errorSide(errorPipe[1]);
    if (::fcntl(errorsRead.get(), F_SETFL, O_NONBLOCK) != 0) {
        qCWarning(lcEngine, "the engine's error pipe cannot be set up: %s", std::strerror(errno));
        return false;
    }

    std::vector<QByteArray> arguments{QFile::encodeName(m_engine), QByteArray(ServeProtocol::ServeWord),
                                      QByteArray::number(qint64(::getpid()))};
    arguments.insert(arguments.end(), m_serveArguments.begin(), m_serveArguments.end());
    std::vector<QByteArray> environment =
        EngineLaunch::Environment(ProcessGroup::InheritedEnvironment(), options.environment);
    std::vector<char*> argv = EngineLaunch::Pointers(arguments);
    std::vector<char*> envp = EngineLaunch::Pointers(environment);
    const QByteArray folder = QFile::encodeName(options.workingFolder);

    // posix_spawn, not fork: the program's memory is not copied to start a process that only execs.
    // The engine guards itself: it arms its parent-death signal before it reads any request.
    SpawnSetup setup;
    if (!setup.ready) {
        qCWarning(lcEngine, "engine not started: no spawn attributes");
        return false;
    }
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    bool set = ::posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                                                 POSIX_SPAWN_SETSIGMASK) == 0 &&
               ::posix_spawnattr_setpgroup(&setup.attributes, 0) == 0 &&
               ::posix_spawnattr_setsigdefault(&setup.attributes, &all) == 0 &&
               ::posix_spawnattr_setsigmask(&setup.attributes, &none) == 0 &&
               ::posix_spawn_file_actions_adddup2(&setup.actions, engineSide.get(), 0) == 0 &&
               ::posix_spawn_file_actions_adddup2(&setup.actions, engineSide.get(), 1) == 0 &&
               ::posix_spawn_file_actions_adddup2(&setup.actions, errorSide.get(), 2) == 0 &&
               // Nothing else of the program's reaches the engine, whoever opened it without close-on-exec.
               ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3) == 0;
    // A working folder that cannot be entered only means the engine runs in the program's own.
    if (set && !folder.isEmpty() && QFileInfo(options.workingFolder).isDir())
        set = ::posix_spawn_file_actions_addchdir_np(&setup.actions, folder.constData()) == 0;
    if (!set) {
        qCWarning(lcEngine, "engine not started: spawn attributes not set");
        return false;
    }
    pid_t pid = 0;
    if (const int error =
            ::posix_spawn(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), envp.data())) {
        qCInfo(lcEngine) << "engine not started:" << m_engine << std::strerror(error);
        return false;
    }
    m_pid = pid;
    m_socket = std::move(ours);
    m_errors = std::move(errorsRead);
    // Without a process descriptor (kernels before 5.3) the engine is looked at every 50 ms.
    m_exited.reset(int(::syscall(SYS_pidfd_open, pid, 0)));
    return true;
}

void EngineWorker::Stop(bool kill)
{
    if (m_pid != 0) {
        if (kill) {
            // Its guard ends everything below it, sessions of their own included; a stopped group
            // is woken to hear it. What still runs after the wait is killed with the group below.
            ::kill(m_pid, SIGTERM);
            ::kill(-m_pid, SIGCONT);
        } else if (m_socket.valid()) {
            (void)::shutdown(m_socket.get(), SHUT_WR); // its end of input: the engine ends by itself
        }
        if (m_socket.valid() || kill) {
            const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(EndWaitMs);
            int status = 0;
            while (Clock::now() < deadline) {
                const pid_t reaped = ::waitpid(m_pid, &status, WNOHANG);
                if (reaped != 0)
                    break;
                pollfd exited{m_exited.get(), POLLIN, 0};
                (void)::poll(&exited, m_exited.valid() ? 1 : 0, 50);
            }
        }
        // Killed with its group whether it ended or not: a zombie takes no signal, and nothing of
        // the group may outlive the job.
        ::kill(-m_pid, SIGKILL);
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        const pid_t group = std::exchange(m_pid, 0);
        ProcessGroup::KillAndWait(group);
    }
    m_socket.reset();
    m_errors.reset();
    m_exited.reset();
}

int EngineWorker::Send(const std::string& message, const std::vector<Fd::Owned>& folders)
{
    std::vector<int> descriptors;
    for (const Fd::Owned& fd : folders)
        descriptors.push_back(fd.get());
    std::vector<char> control(CMSG_SPACE(sizeof(int) * std::max<size_t>(descriptors.size(), 1)));
    iovec part{const_cast<char*>(message.data()), message.size()};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    if (!descriptors.empty()) {
        header.msg_control = control.data();
        header.msg_controllen = CMSG_SPACE(sizeof(int) * descriptors.size());
        cmsghdr* c = CMSG_FIRSTHDR(&header);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int) * descriptors.size());
        std::memcpy(CMSG_DATA(c), descriptors.data(), sizeof(int) * descriptors.size());
    }
    ssize_t sent;
    while ((sent = ::sendmsg(m_socket.get(), &header, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    if (sent < 0)
        return errno;
    // The folders went with the first bytes; the rest is plain data.
    return Fd::WriteAll(m_socket.get(), message.data() + sent, message.size() - size_t(sent));
}

EngineLaunch::Plan EngineWorker::PlanWithFolders(const EngineCommand& command,
                                                 std::vector<Fd::Owned>& folders)
{
    return EngineLaunch::PlanArguments(command, [&folders](const QString& folder) {
        Fd::Owned fd(::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!fd.valid()) {
            qCInfo(lcEngine) << "folder not handed to the engine:" << folder << std::strerror(errno);
            return false;
        }
        folders.push_back(std::move(fd));
        return true;
    });
}

std::optional<EngineRun> EngineWorker::Run(const EngineCommand& command, const EngineOptions& options)
{
    // This worker serves its own engine only; any other program (a test's wrapper) runs on its own.
    if (command.isEmpty() || command.first().text != m_engine) {
        EngineOptions alone = options;
        alone.worker = nullptr;
        return EngineProcess::RunAndWait(command, alone);
    }
    try {
        std::vector<Fd::Owned> folders;
        const EngineLaunch::Plan launch = PlanWithFolders(command, folders);
        // The engine's own reading of the words, turned into the typed request it is sent: the
        // passwords go along as data, never at prompts.
        std::vector<std::string> words;
        for (size_t i = 1; i < launch.arguments.size(); ++i)
            words.emplace_back(launch.arguments[i].constData(), size_t(launch.arguments[i].size()));
        std::string unreadable;
        std::optional<EngineRequest::Request> request = EngineRequest::Parse(words, unreadable);
        if (!request) {
            qCWarning(lcEngine, "a request the engine cannot take: %s", unreadable.c_str());
            return std::nullopt;
        }
        for (const PromptAnswers::Answer& answer : launch.answers) {
            EngineRequest::Password& password =
                answer.kind == EngineArgument::Kind::OwnerPassword  ? request->owner
                : answer.kind == EngineArgument::Kind::UserPassword ? request->user
                                                                    : request->current;
            password.prompt = false;
            password.text = answer.line.toStdString();
        }
        const std::optional<std::string> message =
            ServeProtocol::EncodeRequest(*request, uint32_t(folders.size()));
        if (!message) {
            qCWarning(lcEngine, "a request the engine cannot be sent: too long, or a zero byte in it");
            return std::nullopt;
        }
        return Serve(*message, std::move(folders), options);
    } catch (const std::exception& e) {
        qCWarning(lcEngine, "engine run broken off: %s", e.what());
        Stop(true);
        return Broken();
    }
}

std::optional<EngineRun> EngineWorker::Serve(const std::string& message, std::vector<Fd::Owned> descriptors,
                                             const EngineOptions& options)
{
    try {
        if (!EnsureRunning(options))
            return std::nullopt;
        int error = Send(message, descriptors);
        if (error == EPIPE || error == ECONNRESET) {
            // It ended since the last entry: this request never reached it, so a new one takes it.
            qCInfo(lcEngine, "the job's engine had ended; a new one serves the entry");
            Stop(true);
            if (!Start(options))
                return std::nullopt;
            error = Send(message, descriptors);
        }
        descriptors.clear(); // the engine holds them now, for this request only
        if (error != 0) {
            qCWarning(lcEngine, "a request did not reach the engine: %s", std::strerror(error));
            Stop(true);
            return Broken();
        }
        return Supervise(options.timeLimit);
    } catch (const std::exception& e) {
        qCWarning(lcEngine, "engine run broken off: %s", e.what());
        Stop(true);
        return Broken();
    }
}

EngineRun EngineWorker::Supervise(std::chrono::milliseconds limit)
{
    QByteArray printed;
    QByteArray linesBefore; // the request's lines before its Done line
    QByteArray errorOutput;
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        int wait = -1;
        if (limit.count() > 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                qCInfo(lcEngine, "the job's engine is killed at the entry's time limit");
                Stop(true);
                EngineRun run = Broken();
                run.timedOut = true;
                return run;
            }
            wait = int(std::min<long long>(left.count(), 1 << 30));
        }
        if (!m_exited.valid())
            wait = wait < 0 ? 50 : std::min(wait, 50);
        pollfd fds[3] = {
            {m_socket.get(), POLLIN, 0}, {m_errors.get(), POLLIN, 0}, {m_exited.get(), POLLIN, 0}};
        if (::poll(fds, 3, wait) < 0 && errno != EINTR) {
            qCWarning(lcEngine, "waiting for the engine failed: %s", std::strerror(errno));
            Stop(true);
            return Broken();
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
            ProcessGroup::ReadErrors(m_errors, errorOutput);
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t got = ::recv(m_socket.get(), buffer, sizeof buffer, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                qCInfo(lcEngine, "the job's engine closed its output during an entry");
                Stop(true);
                return Broken();
            }
            printed.append(QByteArrayView(buffer, got));
            qsizetype end;
            while ((end = printed.indexOf('\n')) >= 0) {
                const QByteArray line = printed.left(end);
                printed.remove(0, end + 1);
                if (const auto result =
                        ServeProtocol::ResultOf(std::string_view(line.constData(), size_t(line.size())))) {
                    // Its error lines were written before this one: they are in the pipe now.
                    ProcessGroup::ReadErrors(m_errors, errorOutput);
                    EngineRun run;
                    run.normalExit = true;
                    run.exitStatus = *result == ServeProtocol::Result::Written ? 0
                                     : *result == ServeProtocol::Result::Refused
                                         ? 1
                                         : EngineRun::EngineFailureStatus;
                    run.errorLine = EngineMessages::FirstErrorLine(errorOutput);
                    run.printed = QString::fromUtf8(linesBefore);
                    return run;
                }
                linesBefore.append(line).append('\n');
                if (linesBefore.size() > EngineMessages::KeptBytes)
                    linesBefore.remove(0, linesBefore.size() - EngineMessages::KeptBytes);
            }
            if (printed.size() > EngineMessages::KeptBytes)
                printed.remove(0, printed.size() - EngineMessages::KeptBytes); // never a line of ours
        }
        if ((m_exited.valid() && (fds[2].revents & POLLIN)) || (!m_exited.valid() && !Alive())) {
            qCInfo(lcEngine, "the job's engine died during an entry");
            ProcessGroup::ReadErrors(m_errors, errorOutput);
            Stop(true);
            EngineRun run = Broken();
            run.errorLine = EngineMessages::FirstErrorLine(errorOutput);
            return run;
        }
    }
}
