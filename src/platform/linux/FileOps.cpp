#include "FileOps.h"

#include "Fd.h"
#include "JobLog.h"
#include "Processes.h"
#include "Sha256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <mutex>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const QString InputPrefix = QStringLiteral(".sealwright-in-");
const QString OutputPrefix = QStringLiteral(".sealwright-out-");
const QString PrivateSuffix = QStringLiteral(".pdf");
constexpr int CreateAttempts = 100;

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// Logs a failed step with the system's reason and hands the reason on.
int Failed(const char* step, const QString& path, int error)
{
    qCInfo(lcFiles).nospace() << step << " failed on " << path << ": " << std::strerror(error);
    return error;
}

// "<prefix><pid>-<8 letters>.pdf": the job's process number tells a later job whether its
// maker still runs.
QString RandomName(const QString& folder, const QString& prefix)
{
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = folder + QLatin1Char('/') + prefix + QString::number(::getpid()) + QLatin1Char('-');
    for (int i = 0; i < 8; ++i)
        name += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))]);
    return name + PrivateSuffix;
}

// Creates a new file under a fresh random name.
Fd::Owned CreateExclusive(const QString& folder, const QString& prefix, QString& name)
{
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        name = RandomName(folder, prefix);
        Fd::Owned fd(::open(Native(name).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
        if (fd.valid() || errno != EEXIST)
            return fd;
    }
    return Fd::Owned();
}

// True for the errors of a file system, or of a file, that takes no hard link.
bool LinkNotPossible(int error)
{
    return error == EPERM || error == EMLINK || error == EXDEV || error == EOPNOTSUPP || error == ENOSYS;
}

// True for the errors of a disk that cannot hold an owner, a group or a mode at all (FAT and exFAT
// through FUSE), or of a user who may not set them.
bool KeepsNoOwnership(int error)
{
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP;
}

// True for the errors of a disk that did not answer: whether the file is there cannot be known.
bool DiskDidNotAnswer(int error)
{
    return error == EIO || error == ENOTCONN || error == ESTALE || error == ETIMEDOUT || error == EHOSTDOWN ||
           error == ECONNABORTED;
}

FileOps::FileIdentity IdentityFrom(const struct stat& st)
{
    return FileOps::FileIdentity{quint64(st.st_dev),
                                 quint64(st.st_ino),
                                 qint64(st.st_size),
                                 qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                                 qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
                                 uint(st.st_mode & 07777),
                                 uint(st.st_uid),
                                 uint(st.st_gid),
                                 qint64(st.st_atim.tv_sec) * 1000000000 + st.st_atim.tv_nsec};
}

// The inode number at `path`, not following a link; 0 when nothing is there.
quint64 InodeAt(const QByteArray& path)
{
    struct stat st
    {
    };
    return ::lstat(path.constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

// 0, or the errno of the read or write that failed.
int CopyBytes(int from, int to)
{
    // The kernel copies (or shares) the blocks itself where it can.
    for (;;) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (n == 0)
            return 0;
        if (n > 0 || errno == EINTR)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return errno;
        break;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n == 0)
            return 0;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (const int error = Fd::WriteAll(to, buffer, size_t(n)))
            return error;
    }
}

FileOps::Created CloneOrCopy(const QString& source, const QString& folder)
{
    const Fd::Owned from(::open(Native(source).constData(), O_RDONLY | O_CLOEXEC));
    if (!from.valid())
        return {{}, Failed("opening the original", source, errno)};
    QString name;
    Fd::Owned to = CreateExclusive(folder, InputPrefix, name);
    if (!to.valid())
        return {{}, Failed("creating a private input", name, errno)};
    int error = ::ioctl(to.get(), FICLONE, from.get()) == 0 ? 0 : CopyBytes(from.get(), to.get());
    if (const int closed = to.close(); error == 0)
        error = closed;
    if (error == 0)
        return {name, 0};
    (void)::unlink(Native(name).constData()); // our own partial file; a leftover at worst
    return {{}, Failed("copying the original", name, error)};
}

mode_t CurrentUmask()
{
    // The umask cannot be read without setting it, which would race with other threads; the
    // kernel reports it in the process status instead. /proc files report no size, so read to the end.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
        }
    }
    qCInfo(lcFiles) << "umask unknown; the copy is made private";
    return 077;
}

// fsync of whatever `flags` opens at `path`.
FileOps::Status Sync(const QString& path, int flags, const char* step)
{
    const Fd::Owned fd(::open(Native(path).constData(), flags | O_CLOEXEC));
    if (!fd.valid() || ::fsync(fd.get()) != 0)
        return {Failed(step, path, errno)};
    return {};
}

// A rename through a hard link and an unlink. `linkRefused` tells that the disk takes no link at all,
// and nothing was done: another way may be tried.
FileOps::Renamed LinkThenUnlink(const QString& from, const QString& to, bool& linkRefused)
{
    using FileOps::RenameResult;
    using FileOps::RenameWay;
    const QByteArray src = Native(from);
    const QByteArray dst = Native(to);
    const quint64 before = InodeAt(src);
    // A hard link fails on a taken name, whatever is there.
    if (::link(src.constData(), dst.constData()) != 0) {
        if (errno == EEXIST)
            return {RenameResult::TargetTaken, EEXIST, RenameWay::Link};
        linkRefused = LinkNotPossible(errno);
        return {RenameResult::Failed, Failed("linking for a rename", from, errno), RenameWay::Link};
    }
    if (::unlink(src.constData()) == 0)
        return {RenameResult::Done, 0, RenameWay::Link, InodeAt(dst) != before};
    const int error = Failed("unlinking after a rename", from, errno);
    // Leave the file under its old name only, as if nothing happened. If this fails too the
    // file simply has two names; nothing is lost either way.
    if (::unlink(dst.constData()) != 0)
        (void)Failed("undoing a rename", to, errno);
    return {RenameResult::Failed, error, RenameWay::Link};
}

} // namespace

namespace FileOps {

std::optional<FileIdentity> IdentityOf(const QString& path)
{
    struct stat st
    {
    };
    if (path.isEmpty() || ::stat(Native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt; // most often simply no file there; WhyNoFile tells the rest
    return IdentityFrom(st);
}

std::optional<FileIdentity> RegularFileAt(const QString& path)
{
    struct stat st
    {
    };
    if (path.isEmpty() || ::lstat(Native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return IdentityFrom(st);
}

NoFile WhyNoFile(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(Native(path).constData(), &st) == 0)
        return S_ISDIR(st.st_mode) || S_ISREG(st.st_mode) ? NoFile::Missing : NoFile::NotRegular;
    switch (errno) {
    case ELOOP:
        return NoFile::LinkLoops;
    case EACCES:
        return NoFile::Unreadable;
    default:
        if (DiskDidNotAnswer(errno)) {
            (void)Failed("looking for a file", path, errno);
            return NoFile::DiskUnreadable;
        }
        return NoFile::Missing;
    }
}

bool CanRead(const QString& path, int& error)
{
    // Opened, not asked with access(): that answers for the real user, not the one the job runs as.
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return false;
    }
    ::close(fd);
    return true;
}

NameProblem ProblemWithName(const QString& path)
{
    // Qt reads a name that is not valid UTF-8 with U+FFFD in place of each bad byte and cannot give
    // the bytes back; only such names can be mistaken.
    if (!path.contains(QChar::ReplacementCharacter))
        return NameProblem::None;
    const QStringList parts = QDir::cleanPath(QDir(path).absolutePath()).split(QLatin1Char('/'));
    QString folder = QStringLiteral("/");
    NameProblem problem = NameProblem::None;
    for (const QString& part : parts) {
        if (part.isEmpty())
            continue;
        if (part.contains(QChar::ReplacementCharacter)) {
            const QByteArray asWritten = Native(part);
            DIR* dir = ::opendir(Native(folder).constData());
            if (!dir)
                return problem; // no such folder: the file is simply missing
            // The names that read as this part: the bad one itself, and any look-alike.
            int readingTheSame = 0;
            bool bad = false;
            while (const dirent* entry = ::readdir(dir)) {
                const QByteArray name(entry->d_name);
                if (QFile::decodeName(name) == part) {
                    ++readingTheSame;
                    bad = bad || name != asWritten;
                }
            }
            ::closedir(dir);
            if (readingTheSame > 1)
                return NameProblem::LookAlike;
            if (bad)
                problem = NameProblem::NotUtf8;
        }
        folder = folder.endsWith(QLatin1Char('/')) ? folder + part : folder + QLatin1Char('/') + part;
    }
    return problem;
}

namespace {

bool IsUtf8(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(bytes); // decoding happens only on conversion
    return !utf8.hasError();
}

QString AsGb18030(const QByteArray& bytes)
{
    // Qt reads GB18030 through ICU.
    QStringDecoder gb("GB18030");
    if (!gb.isValid())
        return {};
    const QString read = gb.decode(bytes);
    return gb.hasError() || read.contains(QChar::ReplacementCharacter) ? QString() : read;
}

// `relative`: the bytes of the path below the folder walked, to `dirFd`'s folder.
void FindPdfsNotUtf8(int dirFd, const QByteArray& relative, const QByteArray& top, int depth,
                     QList<FileOps::NameNotUtf8>& found)
{
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    const auto closeDir = qScopeGuard([dir] { ::closedir(dir); });
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = relative.isEmpty() ? name : relative + '/' + name;
        struct stat st
        {
        };
        if (::fstatat(::dirfd(dir), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            // Deep enough for any folder people keep; a loop of bind mounts ends here too.
            const int child = depth < 64 ? ::openat(::dirfd(dir), name.constData(),
                                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                         : -1;
            if (child >= 0)
                FindPdfsNotUtf8(child, path, top, depth + 1, found);
            continue;
        }
        if (!name.toLower().endsWith(".pdf") || IsUtf8(path))
            continue;
        found.append({QFile::decodeName(top + '/' + path), AsGb18030(path)});
    }
}

} // namespace

QList<NameNotUtf8> PdfsNamedNotUtf8(const QString& folder)
{
    QList<NameNotUtf8> found;
    const QByteArray top = Native(folder);
    const int fd = ::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        (void)Failed("reading the names in a folder", folder, errno);
        return found;
    }
    FindPdfsNotUtf8(fd, {}, top, 0, found);
    return found;
}

QString FolderKey(const QString& folder)
{
    struct stat st
    {
    };
    if (::stat(Native(folder).constData(), &st) != 0)
        return QDir::cleanPath(QDir(folder).absolutePath()); // no folder: its cleaned name is key enough
    return QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
}

Renamed RenameNoReplace(const QString& from, const QString& to)
{
    if (::renameat2(AT_FDCWD, Native(from).constData(), AT_FDCWD, Native(to).constData(), RENAME_NOREPLACE) ==
        0)
        return {RenameResult::Done, 0};
    if (errno == EEXIST)
        return {RenameResult::TargetTaken, EEXIST};
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return {RenameResult::Failed, Failed("renaming", from, errno)};
    // The disk has no such rename (FUSE, shares): a link, else a placeholder, holds the name.
    bool linkRefused = false;
    const Renamed linked = LinkThenUnlink(from, to, linkRefused);
    return linkRefused ? RenameByPlaceholder(from, to) : linked;
}

Renamed RenameByLink(const QString& from, const QString& to)
{
    bool linkRefused = false;
    return LinkThenUnlink(from, to, linkRefused);
}

Renamed RenameByPlaceholder(const QString& from, const QString& to)
{
    const QByteArray src = Native(from);
    const QByteArray dst = Native(to);
    const quint64 before = InodeAt(src);
    struct stat made
    {
    };
    {
        Fd::Owned placeholder(
            ::open(dst.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!placeholder.valid()) {
            if (errno == EEXIST)
                return {RenameResult::TargetTaken, EEXIST, RenameWay::Placeholder};
            return {RenameResult::Failed, Failed("holding a name for a rename", to, errno),
                    RenameWay::Placeholder};
        }
        if (::fstat(placeholder.get(), &made) != 0) {
            const int error = Failed("looking at a name's placeholder", to, errno);
            (void)::unlink(dst.constData()); // just made, exclusively: ours
            return {RenameResult::Failed, error, RenameWay::Placeholder};
        }
        // Closed before the rename: some shares refuse to replace a file that is open.
    }
    // Still our empty file? Anything else at the name is someone else's now, and stays.
    const auto stillOurs = [&] {
        struct stat named
        {
        };
        return ::lstat(dst.constData(), &named) == 0 && S_ISREG(named.st_mode) &&
               named.st_dev == made.st_dev && named.st_ino == made.st_ino && named.st_size == 0;
    };
    if (!stillOurs())
        return {RenameResult::TargetTaken, EEXIST, RenameWay::Placeholder};
    if (::rename(src.constData(), dst.constData()) == 0)
        return {RenameResult::Done, 0, RenameWay::Placeholder, InodeAt(dst) != before};
    const int error = Failed("renaming over a placeholder", from, errno);
    if (stillOurs() && ::unlink(dst.constData()) != 0)
        (void)Failed("removing a name's placeholder", to, errno);
    return {RenameResult::Failed, error, RenameWay::Placeholder};
}

Created CreatePrivateInput(const QString& source, const QString& folder)
{
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        const QString name = RandomName(folder, InputPrefix);
        if (::linkat(AT_FDCWD, Native(source).constData(), AT_FDCWD, Native(name).constData(),
                     AT_SYMLINK_FOLLOW) == 0)
            return {name, 0};
        if (errno == EEXIST)
            continue;
        if (LinkNotPossible(errno))
            return CloneOrCopy(source, folder);
        return {{}, Failed("linking a private input", name, errno)};
    }
    return {{}, Failed("naming a private input", folder, EEXIST)};
}

Created CreatePrivateOutput(const QString& folder)
{
    QString name;
    Fd::Owned fd = CreateExclusive(folder, OutputPrefix, name);
    if (!fd.valid())
        return {{}, Failed("creating a private output", name, errno)};
    if (const int error = fd.close()) {
        (void)::unlink(Native(name).constData());
        return {{}, Failed("closing a private output", name, error)};
    }
    return {name, 0};
}

namespace {
// Also the names of earlier versions: without a process number, or the single temporary name.
const QRegularExpression PrivatePattern(
    QStringLiteral(R"(^\.sealwright-(?:(?:in|out)-(?:([0-9]{1,10})-)?)?[A-Za-z0-9]{6,8}(?:-.*)?\.pdf$)"));
} // namespace

bool IsPrivateName(const QString& fileName)
{
    return PrivatePattern.match(fileName).hasMatch();
}

qint64 MakerOf(const QString& fileName)
{
    return PrivatePattern.match(fileName).captured(1).toLongLong();
}

void RemoveLeftovers(const QString& folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!IsPrivateName(name))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        struct stat st
        {
        };
        // Only plain files of this user: another user's job in a shared folder may still be running.
        if (::lstat(Native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // Nor of a job of this program that still runs; this process runs no other job meanwhile.
        const qint64 maker = MakerOf(name);
        if (maker != ::getpid() && Processes::RunsThisProgram(maker))
            continue;
        RemovePrivate(path);
    }
}

void RemovePrivate(const QString& path)
{
    if (::unlink(Native(path).constData()) != 0 && errno != ENOENT)
        (void)Failed("removing a private file", path, errno);
}

Status SetPermissionsLike(const QString& path, const FileIdentity& original, bool groupCarried)
{
    mode_t mode = mode_t(original.mode) & 0666 & ~CurrentUmask();
    if (!groupCarried) {
        const mode_t both = (mode >> 3) & mode & 07;
        mode = (mode & 0600) | (both << 3) | both;
    }
    if (::chmod(Native(path).constData(), mode) == 0)
        return {};
    const int error = Failed("setting the copy's permissions", path, errno);
    // A disk that keeps no modes gives every file the mount's: the copy already has the original's
    // owner, group and no more open a mode, or it is refused.
    struct stat copy
    {
    };
    if (KeepsNoOwnership(error) && ::stat(Native(path).constData(), &copy) == 0 &&
        copy.st_uid == original.owner && copy.st_gid == original.group &&
        (copy.st_mode & 0777 & ~original.mode) == 0) {
        qCInfo(lcFiles) << "the disk keeps no modes; the copy has the original's:" << path;
        return {};
    }
    return {error};
}

Status SetTimesLike(const QString& path, const FileIdentity& original)
{
    const timespec times[2] = {
        {time_t(original.accessedNs / 1000000000), long(original.accessedNs % 1000000000)},
        {time_t(original.modifiedNs / 1000000000), long(original.modifiedNs % 1000000000)}};
    if (::utimensat(AT_FDCWD, Native(path).constData(), times, 0) != 0)
        return {Failed("giving the copy the original's dates", path, errno)};
    return {};
}

Status CarryOwnerAndAcl(const QString& path, const FileIdentity& original, const QString& originalPath)
{
    const QByteArray native = Native(path);
    // Root may give the copy its owner; anyone may give it a group they are in. Refused otherwise,
    // which leaves the copy this user's, as any new file of theirs.
    // A disk that keeps no owners (FAT through FUSE) refuses too; SetPermissionsLike then sees that
    // the copy is no more open than the original.
    const uid_t owner = ::geteuid() == 0 ? uid_t(original.owner) : uid_t(-1);
    if (::chown(native.constData(), owner, gid_t(original.group)) != 0 && !KeepsNoOwnership(errno))
        return {Failed("giving the copy its owner", path, errno)};
    static const char AccessAcl[] = "system.posix_acl_access";
    QByteArray acl(4096, Qt::Uninitialized);
    const ssize_t size =
        ::getxattr(Native(originalPath).constData(), AccessAcl, acl.data(), size_t(acl.size()));
    if (size < 0) {
        // A file system without lists: nothing to carry, nothing inherited.
        if (errno == ENOTSUP || errno == ENOSYS)
            return {};
        // No list: only the mode bits count, on the copy too.
        if (errno == ENODATA) {
            if (::removexattr(native.constData(), AccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP &&
                errno != ENOSYS)
                return {Failed("taking an inherited access list off the copy", path, errno)};
            return {};
        }
        return {Failed("reading the original's access list", originalPath, errno)};
    }
    if (::setxattr(native.constData(), AccessAcl, acl.constData(), size_t(size), 0) != 0)
        return {Failed("giving the copy the original's access list", path, errno)};
    return {};
}

Status SyncFile(const QString& path)
{
    return Sync(path, O_RDONLY, "syncing a file");
}

Status MakeFoldersLike(const QString& folder, const QString& like, int depth)
{
    struct stat st
    {
    };
    if (::stat(Native(folder).constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? Status{} : Status{ENOTDIR};
    if (errno != ENOENT || depth <= 0)
        return {errno == ENOENT ? ENOENT : errno};
    const QFileInfo made(folder);
    const QFileInfo mirrored(like);
    if (const Status parent = MakeFoldersLike(made.path(), mirrored.path(), depth - 1); !parent.ok())
        return parent;
    struct stat source
    {
    };
    const mode_t mode = ::stat(Native(like).constData(), &source) == 0 ? (source.st_mode & 0777) : 0700;
    if (::mkdir(Native(folder).constData(), mode) != 0 && errno != EEXIST)
        return {errno};
    if (::stat(Native(folder).constData(), &st) != 0)
        return {errno};
    return S_ISDIR(st.st_mode) ? Status{} : Status{ENOTDIR};
}

Status SyncFolder(const QString& folder)
{
    return Sync(folder, O_RDONLY | O_DIRECTORY, "syncing a folder");
}

Status SyncHandle(int handle)
{
    if (::fsync(handle) != 0)
        return {Failed("syncing an open file", QStringLiteral("#%1").arg(handle), errno)};
    return {};
}

bool HasRoomFor(const QString& folder, qint64 bytes)
{
    struct statvfs fs
    {
    };
    if (::statvfs(Native(folder).constData(), &fs) != 0) {
        (void)Failed("measuring free room", folder, errno);
        return true; // the writes themselves will tell
    }
    // Some shares through FUSE report no blocks at all: unknown, not full.
    if (fs.f_blocks == 0) {
        qCInfo(lcFiles) << "the disk reports no size; its room is unknown:" << folder;
        return true;
    }
    return qint64(fs.f_bavail) * qint64(fs.f_frsize) >= bytes;
}

FolderProbe ProbeFolder(const QString& folder)
{
    const Created made = CreatePrivateOutput(folder);
    if (made.path.isEmpty())
        return {FolderProbe::Refused::NewFile, made.error};
    const QString moved = RandomName(folder, OutputPrefix);
    const Renamed renamed = RenameNoReplace(made.path, moved);
    RemovePrivate(renamed.result == RenameResult::Done ? moved : made.path);
    if (renamed.result != RenameResult::Done)
        return {FolderProbe::Refused::Rename, renamed.error ? renamed.error : EEXIST, renamed.way};
    if (renamed.way != RenameWay::Atomic)
        qCInfo(lcFiles) << "the disk has no no-replace rename; renames go by"
                        << (renamed.way == RenameWay::Link ? "hard link" : "placeholder") << "in" << folder;
    return {FolderProbe::Refused::Nothing, 0, renamed.way, renamed.newInode};
}

int NameRefused(const QString& folder, const QString& name)
{
    QString trial = RandomName(folder, OutputPrefix);
    trial.chop(PrivateSuffix.size());
    trial += QLatin1Char('-') + name;
    if (!trial.endsWith(PrivateSuffix))
        trial += PrivateSuffix;
    if (Native(QFileInfo(trial).fileName()).size() > NAME_MAX)
        return 0;
    Fd::Owned fd(::open(Native(trial).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
    if (!fd.valid())
        return Failed("trying the copy's name", trial, errno);
    fd.reset();
    RemovePrivate(trial);
    return 0;
}

int LongestName(const QString& folder)
{
    struct statvfs fs
    {
    };
    if (::statvfs(Native(folder).constData(), &fs) != 0)
        return 0;
    return fs.f_namemax > 0 && fs.f_namemax < 1u << 20 ? int(fs.f_namemax) : 0;
}

bool WritersElsewhereUnseen(const QString& folder)
{
    struct statfs fs
    {
    };
    if (::statfs(Native(folder).constData(), &fs) != 0)
        return true; // unknown: the careful side
    switch (quint64(fs.f_type)) {
    case 0x65735546: // FUSE: sshfs, a desktop's shares, exFAT and NTFS drivers
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFE534D42: // SMB2
    case 0xFF534D42: // CIFS
    case 0x01021997: // 9P
    case 0x00C36400: // Ceph
    case 0x5346414F: // AFS
    case 0x73757245: // Coda
        return true;
    default:
        return false;
    }
}

namespace {

// Every byte from the start of an open file; nothing, with errno in `error`, on a failed read.
std::optional<QByteArray> DigestOfOpen(int fd, int& error)
{
    JobDigest::Sha256 hash;
    // Not zeroed: a small file touches only the pages it fills.
    constexpr size_t Size = 1 << 20;
    const auto buffer = std::make_unique_for_overwrite<char[]>(Size);
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer.get(), Size, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = errno;
            return std::nullopt;
        }
        if (got == 0)
            return hash.result();
        hash.addData(QByteArrayView(buffer.get(), got));
        offset += got;
    }
}

// A lease break is told with SIGIO, whose default ends the program; the lease's state is asked
// instead. Only a disposition nobody set is changed.
void IgnoreLeaseBreakSignal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current
        {
        };
        if (::sigaction(SIGIO, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            (void)::signal(SIGIO, SIG_IGN);
    });
}

// True once the watch has seen the file written, truncated, given new times, moved or removed.
bool WatchSawChange(int watch)
{
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t got = ::read(watch, events, sizeof events);
        if (got < 0 && errno == EINTR)
            continue;
        return got > 0; // EAGAIN: nothing happened
    }
}

} // namespace

int FolderRefusesWrites(const QString& folder)
{
    struct statvfs fs
    {
    };
    if (::statvfs(Native(folder).constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0)
        return EROFS;
    if (::access(Native(folder).constData(), W_OK | X_OK) != 0 && (errno == EACCES || errno == EROFS))
        return errno;
    return 0;
}

std::optional<QByteArray> DigestOf(const QString& path, int& error)
{
    Fd::Owned fd(::open(Native(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        error = Failed("opening a file to read it whole", path, errno);
        return std::nullopt;
    }
    auto digest = DigestOfOpen(fd.get(), error);
    if (!digest)
        (void)Failed("reading a file whole", path, error);
    return digest;
}

Removal RemoveIfUnchanged(const QString& path, const FileIdentity& expected, const QByteArray& digest)
{
    const QByteArray native = Native(path);
    Fd::Owned fd(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid())
        return {RemovalResult::Failed, Failed("opening the original before removing it", path, errno)};
    struct stat opened
    {
    };
    if (::fstat(fd.get(), &opened) != 0)
        return {RemovalResult::Failed, Failed("looking at the original before removing it", path, errno)};
    if (opened.st_dev != expected.device || opened.st_ino != expected.inode)
        return {RemovalResult::Changed, 0};
    // Watched before its bytes are compared, so that no write after the comparison goes unseen.
    Fd::Owned watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (watch.valid() &&
        ::inotify_add_watch(watch.get(), native.constData(),
                            IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF) < 0) {
        (void)Failed("watching the original before removing it", path, errno);
        watch.reset();
    }
    IgnoreLeaseBreakSignal();
    // A read lease is refused while any program has the file open for writing: one may be
    // writing to it this moment. Granted, it holds off any new writer until it is given back.
    const bool leased = ::fcntl(fd.get(), F_SETLEASE, F_RDLCK) == 0;
    if (!leased && errno == EAGAIN) {
        qCInfo(lcFiles) << "original is open for writing elsewhere; it stays:" << path;
        return {RemovalResult::Changed, 0};
    }
    const auto release = qScopeGuard([&] {
        if (leased)
            (void)::fcntl(fd.get(), F_SETLEASE, F_UNLCK); // closing the descriptor gives it back too
    });
    int error = 0;
    const std::optional<QByteArray> now = DigestOfOpen(fd.get(), error);
    if (!now)
        return {RemovalResult::Failed, Failed("reading the original before removing it", path, error)};
    if (*now != digest) {
        qCInfo(lcFiles) << "original was written in place since the engine read it; it stays:" << path;
        return {RemovalResult::Changed, 0};
    }
    if ((watch.valid() && WatchSawChange(watch.get())) ||
        (leased && ::fcntl(fd.get(), F_GETLEASE) != F_RDLCK)) {
        qCInfo(lcFiles) << "original is being written to; it stays:" << path;
        return {RemovalResult::Changed, 0};
    }
    // Removed by name, so the name must still be this file.
    struct stat named
    {
    };
    if (::lstat(native.constData(), &named) != 0 || named.st_dev != opened.st_dev ||
        named.st_ino != opened.st_ino)
        return {RemovalResult::Changed, 0};
    if (::unlink(native.constData()) != 0)
        return {RemovalResult::Failed, Failed("removing the original", path, errno)};
    return {RemovalResult::Removed, 0};
}

std::optional<bool> OpenForWriting(const QString& path)
{
    const Fd::Owned fd(::open(Native(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return std::nullopt;
    IgnoreLeaseBreakSignal();
    if (::fcntl(fd.get(), F_SETLEASE, F_RDLCK) == 0) {
        (void)::fcntl(fd.get(), F_SETLEASE, F_UNLCK);
        return false;
    }
    if (errno == EAGAIN)
        return true;
    return std::nullopt;
}

namespace {

// Every byte of `bytes` into `fd` from its start, then on the disk; 0 or the errno.
int WriteWholeAt(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + written, size_t(bytes.size() - written), written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        written += n;
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

} // namespace

OwnFile::~OwnFile()
{
    if (m_handle >= 0)
        ::close(m_handle);
}

int OwnFile::Create(const QString& path)
{
    m_path = path;
    m_handle = ::open(Native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_handle < 0)
        return errno == EEXIST ? EEXIST : Failed("creating a file of the user's", path, errno);
    // The umask may have taken more away; never less than the owner's reading and writing.
    if (::fchmod(m_handle, 0600) != 0) {
        const int error = Failed("giving a file of the user's its mode", path, errno);
        (void)Remove();
        return error;
    }
    return 0;
}

int OwnFile::WriteWhole(const QByteArray& bytes)
{
    if (const int error = WriteWholeAt(m_handle, bytes))
        return Failed("writing a file of the user's", m_path, error);
    return 0;
}

OwnFile::Replaced OwnFile::Replace(const QByteArray& bytes, int& error)
{
    QTemporaryFile beside(QFileInfo(m_path).absolutePath() + QStringLiteral("/.sealwright-passwords-XXXXXX"));
    if (!beside.open()) {
        error = Failed("making a file beside one of the user's", m_path, EACCES);
        return Replaced::Failed;
    }
    if (::fchmod(beside.handle(), 0600) != 0 || (error = WriteWholeAt(beside.handle(), bytes)) != 0) {
        error = Failed("writing a file beside one of the user's", m_path, error ? error : errno);
        return Replaced::Failed;
    }
    struct stat made
    {
    };
    struct stat named
    {
    };
    if (::fstat(m_handle, &made) != 0 || ::lstat(Native(m_path).constData(), &named) != 0 ||
        made.st_dev != named.st_dev || made.st_ino != named.st_ino)
        return Replaced::NotOurs;
    if (::rename(Native(beside.fileName()).constData(), Native(m_path).constData()) != 0) {
        error = Failed("replacing a file of the user's", m_path, errno);
        return Replaced::Failed;
    }
    beside.setAutoRemove(false); // it is the file now
    return Replaced::Done;
}

int OwnFile::Remove()
{
    if (m_handle >= 0)
        ::close(std::exchange(m_handle, -1));
    if (::unlink(Native(m_path).constData()) != 0)
        return Failed("removing a file of the user's", m_path, errno);
    return 0;
}

} // namespace FileOps
