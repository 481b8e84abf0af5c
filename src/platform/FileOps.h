// File-system steps a job takes on the user's files and on its own hidden ones beside them: the one
// seam between the job and the operating system's file calls, so no system header shows here. Each
// step that fails logs which step, on which path, and the system's reason (an errno value), and
// hands the reason on. Every step keeps a way that works on disks that lack a call (no hard links,
// no no-replace rename, no owners), and none of those ways replaces a file the job did not make.
#pragma once

#include <QString>

#include <optional>

namespace FileOps {

// How a step went: 0, or the errno of the system call that failed.
struct Status
{
    int error = 0;
    bool ok() const { return error == 0; }
};

// One version of a file: moved, replaced or saved over, it no longer matches.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0; // no program can set it; a rename or a new link changes it too
    uint mode = 0;        // the permission bits
    uint owner = 0;
    uint group = 0;
    qint64 accessedNs = 0;

    // The same file, not written since.
    bool sameFileAs(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs;
    }
    // The same file, and nothing done to it since: not written, not even with its time put back.
    bool sameVersionAs(const FileIdentity& other) const
    {
        return sameFileAs(other) && changedNs == other.changedNs;
    }
    // The same size and time on the same disk: all a disk that numbers names rather than files (a
    // link or rename gives a new inode number there) can say; the caller compares the bytes too.
    bool sameContentAs(const FileIdentity& other) const
    {
        return device == other.device && size == other.size && modifiedNs == other.modifiedNs;
    }
};

// The regular file at `path`, links followed; nothing when there is none (a folder, nothing at all).
// Not QFileInfo: it reports no device or inode, nor times to the nanosecond.
std::optional<FileIdentity> IdentityOf(const QString& path);

// Why there is no regular file at `path`, in the words a user can act on.
enum class NoFile
{
    Missing,        // nothing there, or a folder
    NotRegular,     // a device, a named pipe or a socket (a link to one included)
    LinkLoops,      // a link that leads back to itself
    Unreadable,     // a regular file this user may not read, or a folder on the way it may not enter
    DiskUnreadable, // the disk answered with an error (EIO, a share gone): whether a file is there is unknown
};
NoFile WhyNoFile(const QString& path);
// The regular file at `path` itself, a link not followed; nothing for anything else.
std::optional<FileIdentity> RegularFileAt(const QString& path);
// True when this user may open the regular file at `path` for reading; else `error` says why.
bool CanRead(const QString& path, int& error);

enum class NameProblem
{
    None,
    NotUtf8,   // a part of the path is a name that is not valid UTF-8: it cannot be reached by name
    LookAlike, // ... and another name in its folder reads the same: it cannot say which file it means
};
// What keeps `path` from naming one file for sure, if anything.
NameProblem ProblemWithName(const QString& path);

// A file below a folder whose path is not valid UTF-8 (an archive unpacked from Windows gives GBK
// names): Qt's listings leave such names out, so they are looked for here, byte by byte.
struct NameNotUtf8
{
    QString path;      // as Qt reads it: each byte that is not UTF-8 a U+FFFD
    QString asGb18030; // the path below the folder read as GB18030, as Chinese Windows writes;
                       // empty where the bytes are not that either
};
// Every file or link below `folder` (folders followed, links to folders not) whose name ends in
// ".pdf" in any case and whose path there is not valid UTF-8.
QList<NameNotUtf8> PdfsNamedNotUtf8(const QString& folder);

// The same folder, however it is reached ("dir/.", a linked folder): its device and inode in text.
QString FolderKey(const QString& folder);

enum class RenameResult
{
    Done,
    TargetTaken,
    Failed,
};
// How a rename that never replaces was made: the disk's own, a hard link, or a placeholder.
enum class RenameWay
{
    Atomic,
    Link,
    Placeholder,
};
struct Renamed
{
    RenameResult result = RenameResult::Failed;
    int error = 0; // why it failed; EEXIST when the target was taken
    RenameWay way = RenameWay::Atomic;
    bool newInode = false; // the file has another inode number under its new name (sshfs)
};

// Renames `from` to `to` only if nothing is at `to`; `from` is untouched otherwise. The disk's own
// no-replace rename where it has one, else a hard link and an unlink, else a placeholder. Not
// QFile::rename: it may fall back to copying and removing, which is neither atomic nor no-replace.
Renamed RenameNoReplace(const QString& from, const QString& to);

// The same through a hard link and an unlink, for file systems that cannot rename without replacing.
Renamed RenameByLink(const QString& from, const QString& to);

// The same on a disk that has neither (exFAT, FAT, many shares): an empty file made exclusively at
// `to` holds the name, and a plain rename replaces it only while it is still that empty file of
// ours, looked at just before. Between that look and the rename another program could slip a file
// under the name through the same disk; no call of such a disk closes that moment.
Renamed RenameByPlaceholder(const QString& from, const QString& to);

// A new hidden file of the job's, or why none could be made.
struct Created
{
    QString path; // empty when none was made
    int error = 0;
};

// A new hidden name in `folder` for the bytes of `source`: a hard link where the file system allows
// one, else a clone, else a copy. Created exclusively, so nobody can slip another file under it.
Created CreatePrivateInput(const QString& source, const QString& folder);

// A new, empty hidden file in `folder`, created exclusively and readable by its owner only.
Created CreatePrivateOutput(const QString& folder);

// What a folder's disk lets the job do there, found by trying it on hidden files of the job's own
// before any engine runs: whether a new file can be made, and a copy given its name without
// replacing anything.
struct FolderProbe
{
    enum class Refused
    {
        Nothing,
        NewFile, // no file could be made there
        Rename,  // none could take a name without replacing what might be there
    };
    Refused refused = Refused::Nothing;
    int error = 0; // why: EROFS, EACCES, ENOSPC, or the rename's own reason
    RenameWay way = RenameWay::Atomic;
    bool newInodes = false; // a renamed file may have a new inode number
    bool ok() const { return refused == Refused::Nothing; }
};
FolderProbe ProbeFolder(const QString& folder);

// 0 when a file named `name` can be made in `folder`, else why not: EPERM, EINVAL or EILSEQ from a
// disk whose names cannot hold its characters (fusefat takes no Chinese). Tried on a hidden name
// of the job's own that ends with `name`, never on `name` itself; a name too long for that is
// taken as fine, and its own rename tells.
int NameRefused(const QString& folder, const QString& name);

// The longest name in bytes a file in `folder` may have; 0 when the disk does not say.
int LongestName(const QString& folder);

// True where a program on another machine may write to files in `folder` unseen by this one: a
// network share, or any FUSE file system (sshfs, a desktop's mounted shares), which may be one.
bool WritersElsewhereUnseen(const QString& folder);

// True for the names the two functions above give; a killed run leaves files of these names.
bool IsPrivateName(const QString& fileName);
// The process number of the job that made a private file; 0 for names of earlier versions.
qint64 MakerOf(const QString& fileName);

// Removes this user's leftover private files in `folder`, but not those of a job of this program
// that still runs. A leftover that stays is only clutter, and the next job tries again; failures
// are only logged.
void RemoveLeftovers(const QString& folder);

// Removes a file of the job's own; a failure is logged and leaves a leftover for the next job.
void RemovePrivate(const QString& path);

// Gives `path` the read and write bits of `original`, less the umask: never more open than the
// original, nor than the user asks for new files. A copy that could not be given the original's
// group belongs to the user's: its group and everyone else then get only what the original's group
// and everyone else both had, since either may hold people the original shut out. On a disk that
// keeps no modes (FAT, exFAT through FUSE), whose files all have the mount's, a copy that already
// is no more open than the original, with its owner and group, is left so.
Status SetPermissionsLike(const QString& path, const FileIdentity& original, bool groupCarried);

// Gives the copy the original's access control list, so that nobody the original shuts out can
// read the copy, and its owner and group where this user may set them (the superuser, or a group
// the user is in), or where the disk keeps none. A copy of an original without a list gets none:
// not one a folder's default list gave it on creation. Call before SetPermissionsLike.
Status CarryOwnerAndAcl(const QString& path, const FileIdentity& original, const QString& originalPath);

// EROFS when `folder` is on a file system mounted read-only now, EACCES when this user may not
// create files in it; else 0.
int FolderRefusesWrites(const QString& folder);

// A digest of every byte of the file at `path` (SHA-256), read from the start; nothing, with the
// system's reason in `error`, when it cannot be read whole.
std::optional<QByteArray> DigestOf(const QString& path, int& error);

enum class RemovalResult
{
    Removed,
    Changed, // left where it is: not the bytes of `digest`, or written to meanwhile
    Failed,
};
struct Removal
{
    RemovalResult result = RemovalResult::Failed;
    int error = 0;
};

// Removes `path` only while it is still `expected` (device and inode) holding the bytes `digest` was
// taken of, and nobody writes to it: no program has it open for writing, and no write, truncation
// or new times reach it between the comparison and the removal. Watched with a read lease where
// the system grants one (the file's owner, or the superuser), else with inotify.
Removal RemoveIfUnchanged(const QString& path, const FileIdentity& expected, const QByteArray& digest);

// Gives `path` the modification and access times of `original`.
Status SetTimesLike(const QString& path, const FileIdentity& original);

// Makes `folder` and whichever of its parents are missing, down from the first that exists, each
// with the permissions of the folder as deep in `like` (the folder it mirrors) less the umask:
// never more open than what it mirrors. At most `depth` folders are made; the one above them must
// exist. A folder made meanwhile by another program is taken as it is.
Status MakeFoldersLike(const QString& folder, const QString& like, int depth);

// Whether some program has `path` open for writing, told by a read lease, which the system refuses
// while one has; nothing where it grants this user no lease (a file of someone else's).
std::optional<bool> OpenForWriting(const QString& path);

// A file the job writes whole for the user (a password table): made new, never over anything, nor
// through a link, readable by its owner alone; later replaced whole, but only while its name is
// still that file. Closed when the object goes.
class OwnFile
{
public:
    OwnFile() = default;
    ~OwnFile();
    Q_DISABLE_COPY_MOVE(OwnFile)

    // 0, or why not: EEXIST when something has the name already.
    int Create(const QString& path);
    // Writes `bytes` from the start and flushes them to the disk; 0 or why not.
    int WriteWhole(const QByteArray& bytes);
    enum class Replaced
    {
        Done,
        NotOurs, // the name is another file's now: left alone
        Failed,  // `error` says why; the file holds what it held
    };
    // `bytes` written beside and moved over the file, so that a failure at any point leaves it as it was.
    Replaced Replace(const QByteArray& bytes, int& error);
    // Closes and removes it (the job did not run: it holds nothing anyone needs); 0 or why not.
    int Remove();
    bool open() const { return m_handle >= 0; }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    int m_handle = -1;
};

// Flushes a file, or a folder's entries, to the disk.
Status SyncFile(const QString& path);
Status SyncFolder(const QString& folder);
// The same for a file open as `handle` (QFileDevice::handle()).
Status SyncHandle(int handle);

// True when the file system holding `folder` has at least `bytes` free for this user, or cannot
// tell: a share that reports no size at all is not full.
bool HasRoomFor(const QString& folder, qint64 bytes);

} // namespace FileOps
