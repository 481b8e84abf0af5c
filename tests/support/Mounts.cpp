#include "Mounts.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <sys/statfs.h>
#include <unistd.h>

namespace {

constexpr long FuseMagic = 0x65735546;

bool IsFuseMount(const QString& path)
{
    struct statfs fs
    {
    };
    return ::statfs(QFile::encodeName(path).constData(), &fs) == 0 && fs.f_type == FuseMagic;
}

QString Missing(const QString& program)
{
    return QStandardPaths::findExecutable(program, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}).isEmpty()
               ? QStringLiteral("%1 is not installed").arg(program)
               : QString();
}

// Copies every file below `from` into `to`, folders made as needed.
void CopyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

} // namespace

QString ScopedMount::WhyNoFuse()
{
    if (::geteuid() != 0)
        return QStringLiteral("mounting needs the superuser");
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
        return QStringLiteral("/dev/fuse is missing");
    return {};
}

ScopedMount::ScopedMount(Kind kind, const QStringList& faults, const QString& seed)
{
    m_whyNot = WhyNoFuse();
    if (!m_whyNot.isEmpty())
        return;
    QDir(m_root.path()).mkpath(QStringLiteral("mnt"));
    QDir(m_root.path()).mkpath(QStringLiteral("backing"));
    // Behind a share the files are there before it is mounted.
    const bool seedBehind = kind == Kind::FaultFs || kind == Kind::Sshfs;
    if (seedBehind && !seed.isEmpty())
        CopyTree(seed, backing());
    switch (kind) {
    case Kind::ExfatFuse:
        MountExfat();
        break;
    case Kind::FuseFat:
        MountFuseFat();
        break;
    case Kind::Sshfs:
        MountSshfs();
        break;
    case Kind::SquashFuse:
        MountSquashFuse(seed);
        break;
    case Kind::FaultFs:
        MountFaultFs(faults);
        break;
    }
    if (!m_whyNot.isEmpty())
        return;
    m_mounted = WaitForMount();
    if (!m_mounted) {
        m_whyNot = QStringLiteral("the file system did not appear at %1").arg(path());
        return;
    }
    if ((kind == Kind::ExfatFuse || kind == Kind::FuseFat) && !seed.isEmpty())
        CopyTree(seed, path());
}

ScopedMount::~ScopedMount()
{
    if (m_mounted) {
        // A test that failed half-way may leave a file open; the lazy unmount still frees the name.
        if (!Run(QStringLiteral("fusermount3"), {QStringLiteral("-u"), path()}))
            Run(QStringLiteral("umount"), {QStringLiteral("-l"), path()});
    }
    for (QProcess* process : {m_daemon.get(), m_sshd.get()}) {
        if (process && process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }
    if (!m_loopDevice.isEmpty())
        Run(QStringLiteral("losetup"), {QStringLiteral("-d"), m_loopDevice});
}

bool ScopedMount::Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        m_whyNot = QStringLiteral("%1 %2 failed: %3")
                       .arg(program, arguments.join(QLatin1Char(' ')),
                            QString::fromLocal8Bit(process.readAll()).trimmed());
        return false;
    }
    return true;
}

bool ScopedMount::WaitForMount()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        if (IsFuseMount(path()))
            return true;
        if (m_daemon && m_daemon->state() == QProcess::NotRunning)
            return false;
        QThread::msleep(20);
    }
    return false;
}

bool ScopedMount::HaveTools(const QStringList& tools)
{
    for (const QString& tool : tools) {
        if (m_whyNot = Missing(tool); !m_whyNot.isEmpty())
            return false;
    }
    return true;
}

QString ScopedMount::MakeImage(const QString& mkfs)
{
    const QString image = m_root.filePath(QStringLiteral("disk.img"));
    if (!Run(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("48M"), image}) ||
        !Run(mkfs, {image}))
        return {};
    return image;
}

void ScopedMount::MountExfat()
{
    if (!HaveTools(
            {QStringLiteral("mkfs.exfat"), QStringLiteral("mount.exfat-fuse"), QStringLiteral("losetup")}))
        return;
    // exfat-fuse wants a block device when the superuser mounts it, as a desktop does a stick.
    const QString image = MakeImage(QStringLiteral("mkfs.exfat"));
    if (image.isEmpty())
        return;
    QProcess losetup;
    losetup.start(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image});
    if (!losetup.waitForFinished(30000) || losetup.exitCode() != 0) {
        m_whyNot =
            QStringLiteral("no loop device: %1").arg(QString::fromLocal8Bit(losetup.readAllStandardError()));
        return;
    }
    m_loopDevice = QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed();
    Run(QStringLiteral("mount.exfat-fuse"), {m_loopDevice, path()});
}

void ScopedMount::MountFuseFat()
{
    if (!HaveTools({QStringLiteral("mkfs.vfat"), QStringLiteral("fusefat")}))
        return;
    const QString image = MakeImage(QStringLiteral("mkfs.vfat"));
    if (image.isEmpty())
        return;
    Run(QStringLiteral("fusefat"), {QStringLiteral("-o"), QStringLiteral("rw+"), image, path()});
}

void ScopedMount::MountSquashFuse(const QString& seed)
{
    if (!HaveTools({QStringLiteral("mksquashfs"), QStringLiteral("squashfuse")}))
        return;
    const QString image = m_root.filePath(QStringLiteral("disc.sqfs"));
    if (!Run(QStringLiteral("mksquashfs"), {seed.isEmpty() ? backing() : seed, image,
                                            QStringLiteral("-quiet"), QStringLiteral("-noappend")}))
        return;
    Run(QStringLiteral("squashfuse"), {image, path()});
}

void ScopedMount::MountSshfs()
{
    if (!HaveTools({QStringLiteral("sshd"), QStringLiteral("sshfs"), QStringLiteral("ssh-keygen")}))
        return;
    const QString keys = m_root.filePath(QStringLiteral("ssh"));
    QDir().mkpath(keys);
    for (const QString& key : {QStringLiteral("host"), QStringLiteral("client")}) {
        if (!Run(QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                  QString(), QStringLiteral("-f"), keys + QLatin1Char('/') + key}))
            return;
    }
    QFile::copy(keys + QStringLiteral("/client.pub"), keys + QStringLiteral("/authorized_keys"));
    // sshd refuses to start without its privilege separation folder.
    QDir().mkpath(QStringLiteral("/run/sshd"));
    // A port of its own: tried until one is free.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int port = 20000 + int((::getpid() * 7 + attempt * 131) % 30000);
        QFile config(keys + QStringLiteral("/sshd_config"));
        config.open(QIODevice::WriteOnly | QIODevice::Truncate);
        config.write(
            QStringLiteral("Port %1\nListenAddress 127.0.0.1\nHostKey %2/host\n"
                           "AuthorizedKeysFile %2/authorized_keys\nPermitRootLogin prohibit-password\n"
                           "PasswordAuthentication no\nKbdInteractiveAuthentication no\nUsePAM no\n"
                           "StrictModes no\nSubsystem sftp internal-sftp\nPidFile none\n")
                .arg(port)
                .arg(keys)
                .toUtf8());
        config.close();
        m_sshd = std::make_unique<QProcess>();
        m_sshd->setProcessChannelMode(QProcess::MergedChannels);
        m_sshd->start(QStandardPaths::findExecutable(QStringLiteral("sshd"), {"/usr/sbin"}),
                      {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), config.fileName()});
        QByteArray said;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000 && m_sshd->state() != QProcess::NotRunning &&
               !said.contains("Server listening")) {
            m_sshd->waitForReadyRead(100);
            said += m_sshd->readAll();
        }
        if (!said.contains("Server listening")) {
            m_sshd->kill();
            m_sshd->waitForFinished(2000);
            m_whyNot = QStringLiteral("sshd did not start: %1").arg(QString::fromLocal8Bit(said).trimmed());
            continue;
        }
        m_whyNot.clear();
        Run(QStringLiteral("sshfs"),
            {QStringLiteral("root@127.0.0.1:") + backing(), path(), QStringLiteral("-p"),
             QString::number(port), QStringLiteral("-o"),
             QStringLiteral("IdentityFile=%1/client,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,"
                            "BatchMode=yes,LogLevel=ERROR")
                 .arg(keys)});
        return;
    }
}

void ScopedMount::MountFaultFs(const QStringList& faults)
{
    const QString program = QStringLiteral(SEALWRIGHT_FAULT_FS);
    if (!QFileInfo(program).isExecutable()) {
        m_whyNot = QStringLiteral("%1 was not built (no libfuse3-dev)").arg(program);
        return;
    }
    m_daemon = std::make_unique<QProcess>();
    m_daemon->setProcessChannelMode(QProcess::ForwardedChannels);
    m_daemon->start(program, QStringList{backing(), path()} + faults);
    if (!m_daemon->waitForStarted(5000))
        m_whyNot = QStringLiteral("%1 did not start").arg(program);
}
