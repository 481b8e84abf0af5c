#include "Engine.h"

#include "BuildSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

QString WorkFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') +
           QString::fromUtf8(BuildSettings::WorkFolderUnderDataHome);
}

QString EngineFolder()
{
    return QFileInfo(WorkFolder()).path();
}

QString EmbeddedEnginePath()
{
    return EngineFolder() + QLatin1Char('/') + QString::fromUtf8(BuildSettings::EngineFileName);
}

QString EnginePath()
{
    if constexpr (BuildSettings::EmbeddedEngine)
        return EmbeddedEnginePath();
    else
        return QString::fromUtf8(BuildSettings::InstalledEnginePath);
}

EngineSource DefaultEngineSource()
{
    return {EnginePath(), BuildSettings::EmbeddedEngine};
}

void EnsureWorkFolder()
{
    // Result dropped on purpose: see the header.
    (void)QDir().mkpath(WorkFolder());
}

namespace {

// Resource names are matched without regard to case, as the engine's type and name always were.
QString FindEntryCaseBlind(const QString& folder, const QString& name)
{
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + entry;
    }
    return {};
}

QString EngineResourcePath()
{
    const QString type = FindEntryCaseBlind(QStringLiteral(":/"), QStringLiteral("EXEFILE"));
    return type.isEmpty() ? QString() : FindEntryCaseBlind(type, QStringLiteral("PLAY"));
}

} // namespace

bool ExtractEngine(const QString& path)
{
    try {
        const QString resource = EngineResourcePath();
        if (resource.isEmpty())
            return false;
        QFile source(resource);
        if (!source.open(QIODevice::ReadOnly))
            return false;
        // Written beside the target and renamed into place, so an interrupted write never
        // leaves a truncated engine for the job to run.
        QSaveFile target(path);
        if (!target.open(QIODevice::WriteOnly))
            return false;
        const QByteArray bytes = source.readAll();
        if (target.write(bytes) != bytes.size())
            return false;
        if (!target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            return false;
        return target.commit();
    } catch (...) {
        return false;
    }
}

namespace {

// The engine is a JVM program: without a UTF-8 character locale it cannot open files whose
// names are not ASCII. Everything else is the caller's environment.
std::vector<QByteArray> EngineEnvironment()
{
    std::vector<QByteArray> env;
    for (char** e = environ; e && *e; ++e) {
        if (std::strncmp(*e, "LC_ALL=", 7) != 0)
            env.emplace_back(*e);
    }
    env.emplace_back("LC_ALL=C.UTF-8");
    return env;
}

std::vector<char*> Pointers(std::vector<QByteArray>& strings)
{
    std::vector<char*> ptrs;
    ptrs.reserve(strings.size() + 1);
    for (QByteArray& s : strings)
        ptrs.push_back(s.data());
    ptrs.push_back(nullptr);
    return ptrs;
}

class SpawnSetup
{
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
        // The engine must never wait on a console nor write into ours.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        // A clean signal state, whatever the calling thread has blocked or ignored.
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &all);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup()
    {
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
    }
    Q_DISABLE_COPY_MOVE(SpawnSetup)

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
};

} // namespace

std::optional<EngineRun> RunAndWait(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return std::nullopt;
    try {
        std::vector<QByteArray> argBytes;
        argBytes.reserve(arguments.size());
        for (const QString& a : arguments)
            argBytes.push_back(a.toUtf8());
        std::vector<char*> argv = Pointers(argBytes);
        std::vector<QByteArray> envBytes = EngineEnvironment();
        std::vector<char*> envp = Pointers(envBytes);

        SpawnSetup setup;
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &setup.actions, &setup.attr, argv.data(), envp.data()) != 0)
            return std::nullopt;

        int status = 0;
        pid_t waited;
        do {
            waited = waitpid(pid, &status, 0);
        } while (waited < 0 && errno == EINTR);
        if (waited != pid)
            return EngineRun{};
        EngineRun run;
        run.normalExit = WIFEXITED(status);
        run.exitStatus = run.normalExit ? WEXITSTATUS(status) : -1;
        return run;
    } catch (...) {
        return std::nullopt;
    }
}
