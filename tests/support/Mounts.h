// Disks office files live on, mounted for a test the way a desktop mounts them: exFAT and FAT
// through FUSE, a share over sshfs from an sshd of the test's own on 127.0.0.1, a read-only
// squashfs disc, and the project's own FUSE file system that refuses calls as those disks do.
// Mounting takes the superuser and /dev/fuse; where either is missing, or a tool, the mount says
// why, and the test skips with that reason.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class ScopedMount
{
public:
    enum class Kind
    {
        ExfatFuse,  // exfat-fuse over a loop device
        FuseFat,    // fusefat over an image
        Sshfs,      // sshfs to an sshd on 127.0.0.1
        SquashFuse, // squashfuse: read-only, though the mount says read-write
        FaultFs,    // sealwright-fault-fs with `faults` (its options, such as --no-links)
    };

    // `seed`: a folder whose files the disk starts with (the only way onto a read-only one).
    ScopedMount(Kind kind, const QStringList& faults = {}, const QString& seed = {});
    ~ScopedMount();
    Q_DISABLE_COPY_MOVE(ScopedMount)

    bool mounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }
    QString path() const { return m_root.filePath(QStringLiteral("mnt")); }
    // The folder behind the mount (sshfs, fault-fs): writing there is writing from another machine.
    QString backing() const { return m_root.filePath(QStringLiteral("backing")); }

    // The machine can mount FUSE file systems: the superuser, with /dev/fuse.
    static QString WhyNoFuse();

private:
    bool Run(const QString& program, const QStringList& arguments);
    // False, with why not, when a tool is missing.
    bool HaveTools(const QStringList& tools);
    // A 48 MiB image made with `mkfs`; empty, with why not, when it cannot be.
    QString MakeImage(const QString& mkfs);
    bool WaitForMount();
    void MountExfat();
    void MountFuseFat();
    void MountSshfs();
    void MountSquashFuse(const QString& seed);
    void MountFaultFs(const QStringList& faults);

    QTemporaryDir m_root;
    bool m_mounted = false;
    QString m_whyNot;
    QString m_loopDevice;
    std::unique_ptr<QProcess> m_daemon; // the file system's own process, or the sshd
    std::unique_ptr<QProcess> m_sshd;
};
