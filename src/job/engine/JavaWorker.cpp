#include "JavaWorker.h"

#include "EngineLaunch.h"
#include "EngineWorker.h"
#include "JobLog.h"
#include "ServeProtocol.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace JavaMachine {

std::optional<Setup> FromLauncher(const QString& script, const QString& javaOnPath)
{
    static const QRegularExpression NamedRuntime(QStringLiteral(R"((/[^\s"':;=]*/bin/java)(?![\w.-]))"));
    static const QRegularExpression Jar(QStringLiteral(R"(/[^\s:"'$]+\.jar)"));
    // The class run with the launcher's own arguments: `... com.example.Main "$@"`.
    static const QRegularExpression MainClass(
        QStringLiteral(R"((?:^|\s)([A-Za-z_$][\w$]*(?:\.[A-Za-z_$][\w$]*)+)\s+"\$@")"));
    Setup setup;
    const QRegularExpressionMatch named = NamedRuntime.match(script);
    const QString java = named.hasMatch() ? named.captured(1) : javaOnPath;
    for (auto it = Jar.globalMatch(script); it.hasNext();)
        setup.classPath << it.next().captured();
    const QRegularExpressionMatch main = MainClass.match(script);
    if (java.isEmpty() || setup.classPath.isEmpty() || !main.hasMatch())
        return std::nullopt;
    setup.classPath.removeDuplicates();
    setup.mainClass = main.captured(1);
    // The runtime's home is the folder above its bin.
    setup.libjvm =
        QFileInfo(QFileInfo(java).absolutePath()).absolutePath() + QStringLiteral("/lib/server/libjvm.so");
    return setup;
}

std::optional<Setup> Of(const QString& launcher)
{
    QFile file(launcher);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(1 << 16);
    if (head.contains('\0'))
        return std::nullopt;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("java"));
    std::optional<Setup> setup = FromLauncher(
        QString::fromUtf8(head), onPath.isEmpty() ? QString() : QFileInfo(onPath).canonicalFilePath());
    if (setup && !QFileInfo(setup->libjvm).isFile()) {
        qCInfo(lcEngine) << "no Java runtime library at" << setup->libjvm
                         << "; the engine runs once per file";
        return std::nullopt;
    }
    return setup;
}

} // namespace JavaMachine

JavaWorker::JavaWorker(QString helper, QString launcher, JavaMachine::Setup setup)
    : m_helper(std::move(helper)), m_launcher(std::move(launcher)), m_setup(std::move(setup))
{
}

JavaWorker::~JavaWorker() = default;

EngineWorker& JavaWorker::WorkerFor(const EngineOptions& options)
{
    // Options of the machine (its heap, its class archive) take a machine started with them.
    if (m_worker && options.environment != m_environment)
        m_worker.reset();
    if (!m_worker) {
        m_worker = std::make_unique<EngineWorker>(
            m_helper, QList<QByteArray>{QFile::encodeName(m_setup.libjvm),
                                        QFile::encodeName(m_setup.classPath.join(QLatin1Char(':'))),
                                        m_setup.mainClass.toUtf8()});
        m_environment = options.environment;
    }
    return *m_worker;
}

pid_t JavaWorker::pid() const
{
    return m_worker ? m_worker->pid() : 0;
}

bool JavaWorker::EnsureRunning(const EngineOptions& options)
{
    return m_available && WorkerFor(options).EnsureRunning(options);
}

std::optional<EngineRun> JavaWorker::Run(const EngineCommand& command, const EngineOptions& options)
{
    if (!m_available || command.isEmpty() || command.first().text != m_launcher)
        return std::nullopt;
    std::vector<Fd::Owned> folders;
    const EngineLaunch::Plan plan = EngineWorker::PlanWithFolders(command, folders);
    ServeProtocol::Fields fields;
    for (size_t i = 1; i < plan.arguments.size(); ++i)
        fields.emplace_back("word", plan.arguments[i].toStdString());
    for (const PromptAnswers::Answer& answer : plan.answers) {
        const char* kind = answer.kind == EngineArgument::Kind::OwnerPassword  ? "owner"
                           : answer.kind == EngineArgument::Kind::UserPassword ? "user"
                                                                               : "current";
        fields.emplace_back(kind, answer.line.toStdString());
    }
    const std::optional<std::string> message = ServeProtocol::EncodeMessage(fields, uint32_t(folders.size()));
    if (!message) {
        qCWarning(lcEngine, "a request the Java engine cannot be sent: too long, or a zero byte in it");
        return std::nullopt; // run on its own, where the same words reach the engine as arguments
    }
    std::optional<EngineRun> run = WorkerFor(options).Serve(*message, std::move(folders), options);
    if (!run) {
        qCInfo(lcEngine) << "the kept Java engine did not start:" << m_helper
                         << "; the engine runs once per file";
        m_available = false;
        return std::nullopt;
    }
    if (run->printed.startsWith(QLatin1String("Unavailable: "))) {
        qCInfo(lcEngine) << "no kept Java engine:" << run->printed.trimmed()
                         << "; the engine runs once per file";
        m_worker.reset();
        m_available = false;
        return std::nullopt;
    }
    return run;
}
