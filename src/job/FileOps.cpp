#include "FileOps.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const QString InputPrefix = QStringLiteral(".sealwright-in-");
const QString OutputPrefix = QStringLiteral(".sealwright-out-");
const QString PrivateSuffix = QStringLiteral(".pdf");
constexpr int CreateAttempts = 100;

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

QString RandomName(const QString& folder, const QString& prefix)
{
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = folder + QLatin1Char('/') + prefix;
    for (int i = 0; i < 8; ++i)
        name += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))]);
    return name + PrivateSuffix;
}

// Creates a new file under a fresh random name; the descriptor, or -1.
int CreateExclusive(const QString& folder, const QString& prefix, QString& name)
{
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        name = RandomName(folder, prefix);
        const int fd = ::open(Native(name).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// True for the errors of a file system, or of a file, that takes no hard link.
bool LinkNotPossible(int error)
{
    return error == EPERM || error == EMLINK || error == EXDEV || error == EOPNOTSUPP || error == ENOSYS;
}

bool CopyBytes(int from, int to)
{
    // The kernel copies (or shares) the blocks itself where it can.
    for (;;) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (n == 0)
            return true;
        if (n > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return false;
        break;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            done += w;
        }
    }
}

QString CloneOrCopy(const QString& source, const QString& folder)
{
    const int from = ::open(Native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return {};
    QString name;
    const int to = CreateExclusive(folder, InputPrefix, name);
    bool ok = to >= 0 && (::ioctl(to, FICLONE, from) == 0 || CopyBytes(from, to));
    if (to >= 0)
        ok = ::close(to) == 0 && ok;
    ::close(from);
    if (ok)
        return name;
    if (to >= 0)
        (void)::unlink(Native(name).constData()); // our own empty or partial file
    return {};
}

mode_t CurrentUmask()
{
    // The umask cannot be read without setting it, which would race with other threads; the
    // kernel reports it in the process status instead. /proc files report no size, so read to the end.
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    QByteArray status;
    if (fd >= 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0)
                status.append(buffer, n);
        }
        ::close(fd);
    }
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith("Umask:")) {
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return mode_t(mask & 0777);
        }
    }
    return 077; // unknown: the most private choice
}

} // namespace

namespace FileOps {

std::optional<FileIdentity> IdentityOf(const QString& path)
{
    struct stat st
    {
    };
    if (path.isEmpty() || ::stat(Native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino, qint64(st.st_size),
                        qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, st.st_mode};
}

QString FolderKey(const QString& folder)
{
    struct stat st
    {
    };
    if (::stat(Native(folder).constData(), &st) != 0)
        return QDir::cleanPath(QDir(folder).absolutePath());
    return QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
}

RenameResult RenameNoReplace(const QString& from, const QString& to)
{
    if (::renameat2(AT_FDCWD, Native(from).constData(), AT_FDCWD, Native(to).constData(), RENAME_NOREPLACE) ==
        0)
        return RenameResult::Done;
    if (errno == EEXIST)
        return RenameResult::TargetTaken;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return RenameResult::Failed;
    return RenameByLink(from, to);
}

RenameResult RenameByLink(const QString& from, const QString& to)
{
    const QByteArray src = Native(from);
    const QByteArray dst = Native(to);
    // A hard link fails on a taken name, whatever is there.
    if (::link(src.constData(), dst.constData()) != 0)
        return errno == EEXIST ? RenameResult::TargetTaken : RenameResult::Failed;
    if (::unlink(src.constData()) == 0)
        return RenameResult::Done;
    // Leave the file under its old name only, as if nothing happened. If this fails too the
    // file simply has two names; nothing is lost either way.
    (void)::unlink(dst.constData());
    return RenameResult::Failed;
}

QString CreatePrivateInput(const QString& source, const QString& folder)
{
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        const QString name = RandomName(folder, InputPrefix);
        if (::linkat(AT_FDCWD, Native(source).constData(), AT_FDCWD, Native(name).constData(),
                     AT_SYMLINK_FOLLOW) == 0)
            return name;
        if (errno == EEXIST)
            continue;
        if (LinkNotPossible(errno))
            return CloneOrCopy(source, folder);
        return {};
    }
    return {};
}

QString CreatePrivateOutput(const QString& folder)
{
    QString name;
    const int fd = CreateExclusive(folder, OutputPrefix, name);
    if (fd < 0)
        return {};
    ::close(fd);
    return name;
}

bool IsPrivateName(const QString& fileName)
{
    // Also the single temporary name of earlier versions.
    static const QRegularExpression Pattern(
        QStringLiteral(R"(^\.sealwright-(?:in-|out-)?[A-Za-z0-9]{6,8}\.pdf$)"));
    return Pattern.match(fileName).hasMatch();
}

void RemoveLeftovers(const QString& folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!IsPrivateName(name))
            continue;
        const QByteArray path = Native(folder + QLatin1Char('/') + name);
        struct stat st
        {
        };
        // Only plain files of this user: another user's job in a shared folder may still be running.
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            (void)::unlink(path.constData());
    }
}

bool SetPermissionsLike(const QString& path, mode_t originalMode)
{
    return ::chmod(Native(path).constData(), originalMode & 0666 & ~CurrentUmask()) == 0;
}

bool SyncFile(const QString& path)
{
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool SyncFolder(const QString& folder)
{
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool HasRoomFor(const QString& folder, qint64 bytes)
{
    struct statvfs fs
    {
    };
    if (::statvfs(Native(folder).constData(), &fs) != 0)
        return true;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize) >= bytes;
}

} // namespace FileOps
