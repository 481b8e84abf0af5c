// A FUSE file system for the tests: a folder passed through, refusing calls the way the disks
// office files live on do (FAT and exFAT drivers, shares, read-only discs), one fault an option.
//
//   sealwright-fault-fs BACKING MOUNTPOINT [fault...] [-- fuse options]
//
// --no-links         link() is refused with EPERM (FAT, exFAT, most shares)
// --no-rename-flags  renameat2() with flags is refused with EINVAL (every FUSE driver before 3.x)
// --keep-inodes      inode numbers are the backing folder's; without it, every name gets a
//                    number of its own, so a hard link has a new one (sshfs)
// --no-size          statfs reports no blocks at all (SMB shares through FUSE)
// --no-owners        chown and chmod are refused with ENOSYS (fusefat)
// --eio TEXT         looking up any name holding TEXT fails with EIO (a share that went away)
// --read-only        every change fails with EROFS, but the mount says read-write (squashfuse, ISOs)
//
// A program writing to BACKING directly is a writer on another machine: nothing on the mount
// sees it coming, no lease or inotify event tells of it.
#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace {

struct Faults
{
    std::string backing;
    bool noLinks = false;
    bool noRenameFlags = false;
    bool keepInodes = false;
    bool noSize = false;
    bool noOwners = false;
    std::string eio;
    bool readOnly = false;
};
Faults faults;

std::string Real(const char* path)
{
    return faults.backing + path;
}

int Errno(int result)
{
    return result < 0 ? -errno : result;
}

bool Unanswered(const char* path)
{
    return !faults.eio.empty() && std::strstr(path, faults.eio.c_str()) != nullptr;
}

void* Init(fuse_conn_info*, fuse_config* config)
{
    config->use_ino = faults.keepInodes;
    // A share: what another machine wrote shows at the next look, nothing is cached.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    // ... and no page is read from this machine's cache once the file's size or time changed.
    config->auto_cache = 1;
    // A removed file that is still open is gone at once, as on a share; no hidden name stays.
    config->hard_remove = 1;
    return nullptr;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info* fi)
{
    if (Unanswered(path))
        return -EIO;
    if (fi)
        return Errno(::fstat(int(fi->fh), st));
    return Errno(::lstat(Real(path).c_str(), st));
}

int Access(const char* path, int mask)
{
    if (Unanswered(path))
        return -EIO;
    if (faults.readOnly && (mask & W_OK))
        return -EROFS;
    return Errno(::access(Real(path).c_str(), mask));
}

int ReadLink(const char* path, char* buffer, size_t size)
{
    const ssize_t n = ::readlink(Real(path).c_str(), buffer, size - 1);
    if (n < 0)
        return -errno;
    buffer[n] = '\0';
    return 0;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    DIR* dir = ::opendir(Real(path).c_str());
    if (!dir)
        return -errno;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st
        {
        };
        st.st_ino = entry->d_ino;
        st.st_mode = mode_t(entry->d_type) << 12;
        if (fill(buffer, entry->d_name, &st, 0, fuse_fill_dir_flags(0)))
            break;
    }
    ::closedir(dir);
    return 0;
}

int MkDir(const char* path, mode_t mode)
{
    return faults.readOnly ? -EROFS : Errno(::mkdir(Real(path).c_str(), mode));
}

int Unlink(const char* path)
{
    return faults.readOnly ? -EROFS : Errno(::unlink(Real(path).c_str()));
}

int RmDir(const char* path)
{
    return faults.readOnly ? -EROFS : Errno(::rmdir(Real(path).c_str()));
}

int SymLink(const char* target, const char* path)
{
    return faults.readOnly ? -EROFS : Errno(::symlink(target, Real(path).c_str()));
}

int Rename(const char* from, const char* to, unsigned int flags)
{
    if (faults.readOnly)
        return -EROFS;
    if (flags != 0 && faults.noRenameFlags)
        return -EINVAL;
    return Errno(::renameat2(AT_FDCWD, Real(from).c_str(), AT_FDCWD, Real(to).c_str(), flags));
}

int Link(const char* from, const char* to)
{
    if (faults.readOnly)
        return -EROFS;
    if (faults.noLinks)
        return -EPERM;
    return Errno(::link(Real(from).c_str(), Real(to).c_str()));
}

int ChMod(const char* path, mode_t mode, fuse_file_info*)
{
    if (faults.readOnly)
        return -EROFS;
    if (faults.noOwners)
        return -ENOSYS;
    return Errno(::chmod(Real(path).c_str(), mode));
}

int ChOwn(const char* path, uid_t owner, gid_t group, fuse_file_info*)
{
    if (faults.readOnly)
        return -EROFS;
    if (faults.noOwners)
        return -ENOSYS;
    return Errno(::lchown(Real(path).c_str(), owner, group));
}

int Truncate(const char* path, off_t size, fuse_file_info* fi)
{
    if (faults.readOnly)
        return -EROFS;
    if (fi)
        return Errno(::ftruncate(int(fi->fh), size));
    return Errno(::truncate(Real(path).c_str(), size));
}

int UTimens(const char* path, const timespec times[2], fuse_file_info*)
{
    if (faults.readOnly)
        return -EROFS;
    return Errno(::utimensat(AT_FDCWD, Real(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int Create(const char* path, mode_t mode, fuse_file_info* fi)
{
    if (faults.readOnly)
        return -EROFS;
    const int fd = ::open(Real(path).c_str(), fi->flags, mode);
    if (fd < 0)
        return -errno;
    fi->fh = uint64_t(fd);
    return 0;
}

int Open(const char* path, fuse_file_info* fi)
{
    if (Unanswered(path))
        return -EIO;
    if (faults.readOnly && (fi->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    const int fd = ::open(Real(path).c_str(), fi->flags);
    if (fd < 0)
        return -errno;
    fi->fh = uint64_t(fd);
    return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* fi)
{
    return Errno(int(::pread(int(fi->fh), buffer, size, offset)));
}

int Write(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* fi)
{
    return Errno(int(::pwrite(int(fi->fh), buffer, size, offset)));
}

int StatFs(const char* path, struct statvfs* st)
{
    if (faults.noSize) {
        *st = {};
        st->f_bsize = 4096;
        st->f_namemax = 255;
        return 0;
    }
    const int result = Errno(::statvfs(Real(path).c_str(), st));
    if (faults.readOnly)
        st->f_bavail = st->f_bfree = 0;
    return result;
}

int Release(const char*, fuse_file_info* fi)
{
    ::close(int(fi->fh));
    return 0;
}

int FSync(const char*, int dataOnly, fuse_file_info* fi)
{
    return Errno(dataOnly ? ::fdatasync(int(fi->fh)) : ::fsync(int(fi->fh)));
}

// No access lists, as on FAT and most shares.
int GetXAttr(const char*, const char*, char*, size_t)
{
    return -ENOTSUP;
}

int SetXAttr(const char*, const char*, const char*, size_t, int)
{
    return -ENOTSUP;
}

int RemoveXAttr(const char*, const char*)
{
    return -ENOTSUP;
}

int Usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s BACKING MOUNTPOINT [--no-links] [--no-rename-flags] [--keep-inodes] "
                 "[--no-size] [--no-owners] [--eio TEXT] [--read-only] [-- fuse options]\n",
                 program);
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3)
        return Usage(argv[0]);
    char resolved[PATH_MAX];
    if (!::realpath(argv[1], resolved)) {
        std::perror(argv[1]);
        return 1;
    }
    faults.backing = resolved;
    std::vector<char*> fuseArguments{argv[0],
                                     argv[2],
                                     const_cast<char*>("-f"),
                                     const_cast<char*>("-s"),
                                     const_cast<char*>("-o"),
                                     const_cast<char*>("default_permissions,allow_other,fsname=faultfs")};
    for (int i = 3; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--no-links")
            faults.noLinks = true;
        else if (word == "--no-rename-flags")
            faults.noRenameFlags = true;
        else if (word == "--keep-inodes")
            faults.keepInodes = true;
        else if (word == "--no-size")
            faults.noSize = true;
        else if (word == "--no-owners")
            faults.noOwners = true;
        else if (word == "--eio" && i + 1 < argc)
            faults.eio = argv[++i];
        else if (word == "--read-only")
            faults.readOnly = true;
        else if (word == "--") {
            for (++i; i < argc; ++i)
                fuseArguments.push_back(argv[i]);
        } else
            return Usage(argv[0]);
    }
    fuse_operations operations{};
    operations.init = Init;
    operations.getattr = GetAttr;
    operations.access = Access;
    operations.readlink = ReadLink;
    operations.readdir = ReadDir;
    operations.mkdir = MkDir;
    operations.unlink = Unlink;
    operations.rmdir = RmDir;
    operations.symlink = SymLink;
    operations.rename = Rename;
    operations.link = Link;
    operations.chmod = ChMod;
    operations.chown = ChOwn;
    operations.truncate = Truncate;
    operations.utimens = UTimens;
    operations.create = Create;
    operations.open = Open;
    operations.read = Read;
    operations.write = Write;
    operations.statfs = StatFs;
    operations.release = Release;
    operations.fsync = FSync;
    operations.getxattr = GetXAttr;
    operations.setxattr = SetXAttr;
    operations.removexattr = RemoveXAttr;
    return fuse_main(int(fuseArguments.size()), fuseArguments.data(), &operations, nullptr);
}
