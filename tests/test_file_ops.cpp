/*
 * Checks the file-level steps a job is built from: renames that refuse to replace, identities that
 * notice a changed file, private inputs and outputs, permissions and digests. Each test makes real
 * files in a temporary folder of its own, calls one or a few functions, and then judges by what is
 * on the disk as well as by the returned result and error. The two ways of renaming are passed in
 * as function pointers in a data column, so both go through the same checks. Tests share no files;
 * the one process-wide setting touched, the umask, is put back within its test.
 */
#include "FileOps.h"
#include "Sha256.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <QTest>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace FileOps;

class TestFileOps : public QObject
{
    Q_OBJECT
private slots:
    void digestIsSha256_data();
    void digestIsSha256();
    void renameToAFreeName_data();
    void renameToAFreeName();
    void renameNeverReplaces_data();
    void renameNeverReplaces();
    void identityWantsAFileAndSeesEveryChange();
    void folderKeySeesThroughPaths();
    void privateInput_data();
    void privateInput();
    void privateNamesAndLeftovers();
    void permissionsFollowTheOriginalAndTheUmask_data();
    void permissionsFollowTheOriginalAndTheUmask();
};

using Rename = Renamed (*)(const QString&, const QString&);
Q_DECLARE_METATYPE(Rename)
Q_DECLARE_METATYPE(RenameResult)

namespace {
void AddRenameColumn()
{
    QTest::addColumn<Rename>("rename");
}
} // namespace

void TestFileOps::renameToAFreeName_data()
{
    AddRenameColumn();
    QTest::newRow("rename") << Rename(RenameNoReplace);
    QTest::newRow("link fallback") << Rename(RenameByLink);
}

void TestFileOps::renameToAFreeName()
{
    QFETCH(Rename, rename);
    QTemporaryDir dir;
    WriteFile(dir.filePath("a"), "original");
    QCOMPARE(rename(dir.filePath("a"), dir.filePath("b")).result, RenameResult::Done);
    // Only b may be left: a fallback that made the new name without removing the old one would
    // fail here.
    QCOMPARE(FilesIn(dir.path()), QStringList{"b"});
    QCOMPARE(ReadAll(dir.filePath("b")), QByteArray("original"));
}

void TestFileOps::renameNeverReplaces_data()
{
    AddRenameColumn();
    QTest::addColumn<QString>("target");
    QTest::addColumn<RenameResult>("result");
    QTest::addColumn<int>("error"); // the reason handed on
    // Five targets are tried each way, ten rows in all. A name that exists is TargetTaken, while a
    // target that cannot be created for another reason is Failed with the system's error.
    for (const auto& [name, rename] :
         {std::pair{"rename", Rename(RenameNoReplace)}, {"link", Rename(RenameByLink)}}) {
        QTest::addRow("%s: target is a file", name)
            << rename << "taken" << RenameResult::TargetTaken << EEXIST;
        QTest::addRow("%s: target is a folder", name)
            << rename << "folder" << RenameResult::TargetTaken << EEXIST;
        // The link points to nothing, so a check that follows links would call the name free; it
        // must still count as taken.
        QTest::addRow("%s: target is a dangling link", name)
            << rename << "dangling" << RenameResult::TargetTaken << EEXIST;
        QTest::addRow("%s: target name too long", name)
            << rename << QString(300, QChar('x')) << RenameResult::Failed << ENAMETOOLONG;
        QTest::addRow("%s: target folder missing", name)
            << rename << "missing/b" << RenameResult::Failed << ENOENT;
    }
}

void TestFileOps::renameNeverReplaces()
{
    QFETCH(Rename, rename);
    QFETCH(QString, target);
    QFETCH(RenameResult, result);
    QFETCH(int, error);
    QTemporaryDir dir;
    WriteFile(dir.filePath("a"), "original");
    WriteFile(dir.filePath("taken"), "earlier");
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath("dangling")));
    const Renamed renamed = rename(dir.filePath("a"), dir.filePath(target));
    QCOMPARE(renamed.result, result);
    QCOMPARE(renamed.error, error);
    // Whatever the row, a refused rename leaves the source and the earlier file as they were, puts
    // nothing into the folder and creates nothing through the dangling link.
    QCOMPARE(ReadAll(dir.filePath("a")), QByteArray("original"));
    QCOMPARE(ReadAll(dir.filePath("taken")), QByteArray("earlier"));
    QVERIFY(QDir(dir.filePath("folder")).isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath("nowhere")));
}

void TestFileOps::identityWantsAFileAndSeesEveryChange()
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a");
    WriteFile(a, "version 1");
    // A folder, a missing path and an empty path have no identity, so callers must test the result
    // before using it.
    QVERIFY(!IdentityOf(dir.path()));
    QVERIFY(!IdentityOf(dir.filePath("none")));
    QVERIFY(!IdentityOf(QString()));
    const auto first = IdentityOf(a);
    QVERIFY(first);
    QVERIFY(IdentityOf(a)->sameVersionAs(*first));

    // A hard link to it leaves it the same file, but changes its change time: a job takes the
    // identity again once its private link exists.
    QVERIFY(::link(QFile::encodeName(a).constData(), QFile::encodeName(dir.filePath("link")).constData()) ==
            0);
    QVERIFY(IdentityOf(a)->sameFileAs(*first));
    QVERIFY(!IdentityOf(a)->sameVersionAs(*first));

    WriteFile(dir.filePath("b"), "version 2");
    QVERIFY(QFile::remove(a) && QFile::rename(dir.filePath("b"), a)); // replaced
    QVERIFY(!IdentityOf(a)->sameVersionAs(*first));
    const auto second = IdentityOf(a);
    QFile same(a);
    // ReadWrite keeps the contents, where WriteOnly would truncate; writing one byte at position 0
    // turns “version 2” into “Version 2” and the size stays 9.
    QVERIFY(same.open(QIODevice::ReadWrite));
    same.seek(0);
    same.write("V"); // saved over in place, same size
    same.close();
    QVERIFY(!IdentityOf(a)->sameVersionAs(*second));

    // Saved over with its modification time put back: only the change time tells.
    const auto third = IdentityOf(a);
    QVERIFY(same.open(QIODevice::ReadWrite));
    same.write("W");
    same.close();
    // The first entry leaves the access time alone. The second splits nanoseconds back into
    // seconds and remainder: 5000000007 gives 5 s and 7 ns.
    const timespec times[2] = {
        {0, UTIME_OMIT}, {time_t(third->modifiedNs / 1000000000), long(third->modifiedNs % 1000000000)}};
    // utimensat() sets the modification time but itself moves the change time on, which it has no
    // way to set; this is why sameVersionAs() can still tell.
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(a).constData(), times, 0) == 0);
    QVERIFY(IdentityOf(a)->sameFileAs(*third));
    QVERIFY(!IdentityOf(a)->sameVersionAs(*third));
}

void TestFileOps::folderKeySeesThroughPaths()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("d"));
    QVERIFY(QFile::link(dir.filePath("d"), dir.filePath("linked")));
    // The key belongs to the folder, not to its spelling: “d/.” and a symbolic link to d give the
    // same key, the parent folder a different one.
    const QString key = FolderKey(dir.filePath("d"));
    QCOMPARE(FolderKey(dir.filePath("d/.")), key);
    QCOMPARE(FolderKey(dir.filePath("linked")), key);
    QVERIFY(FolderKey(dir.path()) != key);
}

void TestFileOps::privateInput_data()
{
    QTest::addColumn<QString>("sourceFolder");
    QTest::addColumn<bool>("sameFile");
    QTest::newRow("same file system: a hard link") << QString() << true;
    // Another file system takes no hard link from here: the bytes are copied.
    if (QFileInfo("/dev/shm").isWritable())
        QTest::newRow("another file system: a copy") << QString("/dev/shm") << false;
}

void TestFileOps::privateInput()
{
    QFETCH(QString, sourceFolder);
    QFETCH(bool, sameFile);
    QTemporaryDir dir;
    QTemporaryDir elsewhere(sourceFolder.isEmpty() ? QDir::tempPath() + "/x-XXXXXX"
                                                   : sourceFolder + "/x-XXXXXX");
    const QString source = (sourceFolder.isEmpty() ? dir.path() : elsewhere.path()) + "/-a=b 中文.pdf";
    // 3 << 20 is 3145728 bytes, and “end” makes 3145731, so a copy that stopped at a whole
    // megabyte would lose its tail.
    const QByteArray bytes = QByteArray(3 << 20, 'p') + "end";
    WriteFile(source, bytes);
    // Reached through a link, as a listed path may be.
    QVERIFY(QFile::link(source, dir.filePath("via-link.pdf")));

    const QString name = CreatePrivateInput(dir.filePath("via-link.pdf"), dir.path()).path;
    QVERIFY(!name.isEmpty());
    QCOMPARE(QFileInfo(name).path(), dir.path());
    QVERIFY(IsPrivateName(QFileInfo(name).fileName()));
    // The listed path is a symbolic link, but the private name must be a file itself; a link to
    // the link would fail here.
    QVERIFY(QFileInfo(name).isFile() && !QFileInfo(name).isSymLink());
    QCOMPARE(ReadAll(name), bytes);
    QCOMPARE(IdentityOf(name)->inode == IdentityOf(source)->inode, sameFile);
    // Each call gets a name of its own.
    const QString second = CreatePrivateInput(source, dir.path()).path;
    QVERIFY(!second.isEmpty() && second != name);

    for (const auto& [from, folder] :
         {std::pair{dir.filePath("none.pdf"), dir.path()}, std::pair{source, dir.filePath("no-folder")}}) {
        const Created none = CreatePrivateInput(from, folder);
        QVERIFY(none.path.isEmpty());
        QCOMPARE(none.error, ENOENT);
    }
}

void TestFileOps::privateNamesAndLeftovers()
{
    QTemporaryDir dir;
    const QString output = CreatePrivateOutput(dir.path()).path;
    QVERIFY(!output.isEmpty());
    QCOMPARE(QFileInfo(output).size(), 0);
    // The mask drops Qt's separate owner bits and keeps user, group and others, so the file must
    // be readable and writable by its user alone.
    QCOMPARE(QFileInfo(output).permissions() & 0x0FFF,
             QFile::ReadUser | QFile::WriteUser); // no group, no others
    const QString input = CreatePrivateInput(output, dir.path()).path;
    // A trial of a copy's name that a killed job left goes too.
    for (const char* name : {".sealwright-Ab3dE9.pdf", ".sealwright-notes.pdf", "sealwright-in-Ab3dE9x1.pdf",
                             ".sealwright-in-Ab3dE9x1.pdf.bak", "a.pdf",
                             ".sealwright-out-999999999-Ab3dE9x1-合同 甲（已加密）.pdf"})
        WriteFile(dir.filePath(name), "x");
    QVERIFY(QFile::link(dir.filePath("a.pdf"), dir.filePath(".sealwright-out-LinkLink.pdf")));

    // Sharing the prefix is not enough to be removed: .sealwright-notes.pdf and the name ending in
    // .bak both stay, as does the name without the leading dot.
    RemoveLeftovers(dir.path());
    // The two made above and the single temporary name of earlier versions go; the user's files
    // and a link the program never makes stay.
    QCOMPARE(FilesIn(dir.path()),
             (QStringList{".sealwright-in-Ab3dE9x1.pdf.bak", ".sealwright-notes.pdf",
                          ".sealwright-out-LinkLink.pdf", "a.pdf", "sealwright-in-Ab3dE9x1.pdf"}));
    // If the input had never been made, its absence from the listing above would prove nothing.
    QVERIFY(!input.isEmpty());
}

void TestFileOps::permissionsFollowTheOriginalAndTheUmask_data()
{
    // The copy gets the original's bits without execute and without those in the umask: 0664 under
    // 022 gives 0644. When the group is not carried, group and others both get only the bits they
    // share: 0664 has 6 and 4, in common 4, hence 0644 even under umask 0.
    QTest::addColumn<int>("original");
    QTest::addColumn<int>("umask");
    QTest::addColumn<bool>("groupCarried");
    QTest::addColumn<int>("copy");
    QTest::newRow("private original, open umask") << 0600 << 022 << true << 0600;
    QTest::newRow("shared original, private umask") << 0644 << 077 << true << 0600;
    QTest::newRow("shared original, usual umask") << 0664 << 022 << true << 0644;
    QTest::newRow("execute bits never") << 0755 << 022 << true << 0644;
    QTest::newRow("read-only original") << 0444 << 022 << true << 0444;
    // The copy is of the user's own group: its group and the rest get only what both had.
    QTest::newRow("group shut out, others may read; group not carried") << 0604 << 022 << false << 0600;
    QTest::newRow("group may read, others not; group not carried") << 0640 << 022 << false << 0600;
    QTest::newRow("both may read; group not carried") << 0644 << 022 << false << 0644;
    QTest::newRow("group may write, others read; group not carried") << 0664 << 0 << false << 0644;
}

void TestFileOps::permissionsFollowTheOriginalAndTheUmask()
{
    QFETCH(int, original);
    QFETCH(int, umask);
    QFETCH(bool, groupCarried);
    QFETCH(int, copy);
    QTemporaryDir dir;
    const QString path = CreatePrivateOutput(dir.path()).path;
    // The umask belongs to the whole process, so it is put back before the first check that could
    // end the test early.
    const mode_t previous = ::umask(mode_t(umask));
    FileIdentity like;
    like.mode = uint(original);
    const bool ok = SetPermissionsLike(path, like, groupCarried).ok();
    ::umask(previous);
    QVERIFY(ok);
    struct stat st
    {
    };
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 07777), copy);
}

// The digest a file is judged by is SHA-256, whatever library computes it, across read chunks.
void TestFileOps::digestIsSha256_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("abc") << QByteArray("abc");
    // 3145745 bytes: the odd 17 leave a tail past the whole megabytes, and the pattern repeats
    // every 251 bytes, out of step with power-of-two chunks, so chunks lost or swapped change the
    // digest.
    QByteArray large(3 * (1 << 20) + 17, '\0');
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 7919 % 251);
    QTest::newRow("larger than one read") << large;
}

void TestFileOps::digestIsSha256()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    WriteFile(dir.filePath("f"), bytes);
    int error = 0;
    const std::optional<QByteArray> digest = FileOps::DigestOf(dir.filePath("f"), error);
    QVERIFY(digest);
    QCOMPARE(*digest, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    // A fixed, well-known value as well, so that the check does not rest on Qt's hash alone.
    if (bytes == "abc")
        QCOMPARE(digest->toHex(),
                 QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));

    // Read part-way, it goes on; started over, it is a new digest.
    JobDigest::Sha256 hash;
    // Asking for the result half-way must not finish the hash: “abc” goes in as “a”, then “bc”,
    // and the end result must equal the digest of the whole file. The empty row adds nothing
    // twice.
    hash.addData(QByteArrayView(bytes).first(bytes.size() / 2));
    (void)hash.result();
    hash.addData(QByteArrayView(bytes).sliced(bytes.size() / 2));
    QCOMPARE(hash.result(), *digest);
    hash.reset();
    hash.addData("abc");
    QCOMPARE(hash.result(), QCryptographicHash::hash("abc", QCryptographicHash::Sha256));
}

// No widgets are used, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestFileOps)
#include "test_file_ops.moc"
