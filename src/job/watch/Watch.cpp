/*
 * Watches one folder until a stop is asked for. Each scan walks the whole input folder, drops what
 * the ledger knows or what is still changing, and hands the rest to the batch as one job; each
 * entry's report comes back through Done, which writes the ledger and then removes or moves the
 * original. Folder events only bring the next scan forward, so a missed event delays a file until
 * the rescan and does not lose it. The ledger carries over a restart; the other lookups last as
 * long as the Watcher.
 */
#include "Watch.h"

#include "Batch.h"
#include "FileOps.h"
#include "Folders.h"
#include "JobLog.h"
#include "JobOutcome.h"
#include "Ledger.h"
#include "PdfFiles.h"
#include "Settling.h"
#include "Sha256.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

using namespace Watching;

// Outcomes that say nothing of the file's bytes: the file is tried again on a later scan.
bool TriedAgain(EntryOutcome outcome)
{
    // An outcome that falls to the default is final: Done records it, and the same bytes at that
    // path are not taken again.
    switch (outcome) {
    case EntryOutcome::AnotherJobRunning:
    case EntryOutcome::NoJobLock:
    case EntryOutcome::NotProcessed:
    case EntryOutcome::Interrupted:
    case EntryOutcome::EngineUnavailable:
    case EntryOutcome::ChangedDuringRun:
    case EntryOutcome::Missing:
    case EntryOutcome::DiskUnreadable:
        return true;
    default:
        return false;
    }
}

// "name.pdf" -> "name (2).pdf", "name (3).pdf", ...
QString NumberedName(const QString& name, int n)
{
    // Only the last suffix is split off: "a.b.pdf" with 2 becomes "a.b (2).pdf".
    const QFileInfo file(name);
    const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    return file.completeBaseName() + QStringLiteral(" (%1)").arg(n) + suffix;
}

bool Below(const QString& path, const QString& folder)
{
    // The slash keeps "/in/out2" from counting as below "/in/out". An empty folder means none is
    // set; without that test, every absolute path would start with the bare slash.
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + QLatin1Char('/')));
}

class Watcher
{
public:
    // The folders are made canonical so that Below can compare them as plain text even when one
    // was given through a symbolic link. A folder that does not exist gives an empty path, which
    // Run refuses for input and output and which means no failed folder for the third.
    Watcher(const WatchRequest& request, const WatchHooks& hooks)
        : m_request(request), m_hooks(hooks), m_in(QFileInfo(request.inputFolder).canonicalFilePath()),
          m_out(QFileInfo(request.outputFolder).canonicalFilePath()),
          m_failed(request.failedFolder.isEmpty() ? QString()
                                                  : QFileInfo(request.failedFolder).canonicalFilePath()),
          m_ledger(Watch::LedgerPath(request.inputFolder, request.outputFolder)), m_settling(request.settle)
    {
    }

    bool Run(QString& error)
    {
        // `error` is left empty here: that is how Watch::Run tells a folder that cannot be watched
        // from a ledger that cannot be read.
        if (m_in.isEmpty() || m_out.isEmpty())
            return false;
        if (!m_ledger.Load(error))
            return false;
        QEventLoop loop;
        QFileSystemWatcher events;
        QTimer scan;
        // Single shot, and armed again after Scan returns, so the interval counts from the end of
        // a scan however long its batch took.
        scan.setSingleShot(true);
        QTimer stop;
        // Events at 0, 100 and 250 ms give one scan at 300 ms: the later two find less than 300 ms
        // left and do not restart the timer, so a steady stream of events cannot put the scan off.
        QObject::connect(&events, &QFileSystemWatcher::directoryChanged, &scan, [&scan] {
            // A burst of events is one scan, a moment later.
            if (!scan.isActive() || scan.remainingTime() > 300)
                scan.start(300);
        });
        QObject::connect(&scan, &QTimer::timeout, &loop, [&] {
            Scan(events);
            if (Stopping()) {
                loop.quit();
                return;
            }
            // While a file settles it is looked at again soon; else at the rescan interval.
            const auto soon = std::min<std::chrono::milliseconds>(
                m_request.settle / 2 + std::chrono::milliseconds(100), std::chrono::seconds(1));
            // A settle time of 1 s gives a next look after 600 ms; from 1.8 s upwards it is capped
            // at 1 s.
            scan.start(m_settling.AnySettling() ? soon : m_request.rescan);
        });
        // Repeats every 200 ms, so that a stop asked for between scans need not wait for the
        // rescan interval. For the time a batch runs, Protect passes the same hook on to it.
        QObject::connect(&stop, &QTimer::timeout, &loop, [&] {
            if (Stopping())
                loop.quit();
        });
        stop.start(200);
        scan.start(0);
        loop.exec();
        return true;
    }

private:
    bool Stopping() const { return m_hooks.stopRequested && m_hooks.stopRequested(); }

    void Note(const QString& text) const
    {
        qCInfo(lcJob) << "watch:" << text;
        if (m_hooks.note)
            m_hooks.note(text);
    }

    // One look at the folder: new sub-folders watched, whole files done in one job.
    void Scan(QFileSystemWatcher& events)
    {
        QStringList folders{m_in};
        QDirIterator dirs(m_in, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (dirs.hasNext()) {
            const QString folder = dirs.next();
            // Output and failed folders may lie inside the input folder; watching them would make
            // each copy written there set off another scan.
            if (!Below(folder, m_out) && !Below(folder, m_failed))
                folders << folder;
        }
        // Compared anew on each scan, since the watcher drops a folder that is deleted: one made
        // again under the same name is added again here.
        const QStringList watched = events.directories();
        QStringList added;
        for (const QString& folder : folders) {
            if (!watched.contains(folder))
                added << folder;
        }
        if (!added.isEmpty())
            (void)events.addPaths(added); // a folder the system will not watch is still scanned

        const auto now = Clock::now();
        QSet<QString> present;
        QList<JobEntry> todo;
        QList<QByteArray> digests;
        for (const PdfFiles::Found& found : PdfFiles::CollectFound({m_in}, Operation::Protect)) {
            const QString path = found.path;
            // Without this, copies written below the input folder would come back as new files to
            // do.
            if (Below(QFileInfo(path).path(), m_out) || Below(QFileInfo(path).path(), m_failed))
                continue;
            // Never taken, but each gets its line once a watch.
            if (found.refusal) {
                if (!m_refusedSeen.contains(path)) {
                    m_refusedSeen.insert(path);
                    JobEntry entry{path};
                    entry.refusal = found.refusal;
                    entry.refusalDetail = found.detail;
                    todo << entry;
                    digests << QByteArray();
                }
                continue;
            }
            // Only a regular file is ever opened: a pipe by a PDF's name is never waited on.
            const std::optional<FileOps::FileIdentity> file = FileOps::RegularFileAt(path);
            if (!file)
                continue;
            // The path below the watched folder is the key in the ledger, in Settling and in the
            // lookups of sightings.
            const QString relative = QDir(m_in).relativeFilePath(path);
            present.insert(relative);
            Sighting seen{file->size, file->modifiedNs, file->inode, std::nullopt};
            // The cheap test comes first: a file with the size and time of its last record is
            // passed over without being opened or digested. Forgetting it lets AnySettling turn
            // false, so that scans go back to the slower interval.
            if (const LedgerRecord* last = m_ledger.Latest(relative);
                last && last->size == seen.size && last->modifiedNs == seen.modifiedNs) {
                m_settling.Forget(relative);
                continue;
            }
            // The ledger still holds the old time of a touched file, so without this lookup the
            // file would be settled and digested again on scan after scan. It is not stored: after
            // a restart such a file is digested once more.
            if (const auto same = m_sameBytes.constFind(relative);
                same != m_sameBytes.constEnd() && same->sameFileAs(seen)) {
                m_settling.Forget(relative);
                continue;
            }
            // Asked only of files still to do: it opens the file.
            seen.openForWriting = FileOps::OpenForWriting(path);
            if (!m_settling.Settled(relative, seen, now, SettleIn(QFileInfo(path).path())))
                continue;
            // The settle time is used up here, whatever follows: a file that the batch leaves to
            // be tried again starts settling from the beginning on a later scan.
            m_settling.Forget(relative);
            int error = 0;
            const std::optional<QByteArray> digest = FileOps::DigestOf(path, error);
            if (!digest)
                continue; // unreadable for now; looked at again when it changes
            const QByteArray hex = digest->toHex();
            // Size or time differ from the last record, but the bytes may not. The digest decides,
            // against every record of this path.
            if (m_ledger.Done(relative, hex)) {
                m_sameBytes.insert(relative, seen); // touched, not changed
                continue;
            }
            JobEntry entry{path};
            entry.folderInOutput = FolderOf(relative);
            entry.copyName = CopyNameFor(relative, entry.folderInOutput);
            todo << entry;
            digests << *digest;
        }
        // `present` also holds the files passed over above, so only those gone from the folder, or
        // no longer regular files, lose their settle time.
        m_settling.KeepOnly(present);
        if (!todo.isEmpty())
            Protect(todo, digests);
    }

    // How long a file in `folder` must stay the same.
    std::chrono::milliseconds SettleIn(const QString& folder)
    {
        // The system is asked once for each folder and the answer kept for the whole watch; Done
        // reads the same lookup to decide on a second try.
        auto found = m_writersUnseen.constFind(folder);
        const bool seenBefore = found != m_writersUnseen.constEnd();
        if (!seenBefore)
            found = m_writersUnseen.insert(folder, FileOps::WritersElsewhereUnseen(folder));
        // With 2 s set and 30 s for unseen writers, a file on a share has to stay the same for 30
        // s, or for 2 s if the user chose that time.
        const auto settle =
            SettleFor(m_request.settle, m_request.settleChosen, *found, m_request.unseenWritersSettle);
        if (!seenBefore && *found && !m_request.settleChosen)
            Note(QCoreApplication::translate("Watch", "%1 在网络或 FUSE 磁盘上，其他电脑写入时本机看不到："
                                                      "文件须 %2 秒不变才处理")
                     .arg(folder)
                     .arg(settle.count() / 1000));
        return settle;
    }

    // The folder of a path below the watched folder, empty at its top.
    static QString FolderOf(const QString& relative)
    {
        // QFileInfo gives "." as the path of a bare name: "a.pdf" yields an empty folder,
        // "x/y/a.pdf" yields "x/y".
        const QString folder = QFileInfo(relative).path();
        return folder == QLatin1String(".") ? QString() : folder;
    }

    // A changed file is done again under a new name: an earlier copy is never replaced.
    QString CopyNameFor(const QString& relative, const QString& folderInOutput) const
    {
        const QString folder = folderInOutput.isEmpty() ? QString() : folderInOutput + QLatin1Char('/');
        const QString name = QFileInfo(relative).fileName();
        // Empty means that no number is needed. A recorded name stays taken even if its copy has
        // since been deleted. So a changed "a.pdf" becomes "a (2).pdf", and an input file itself
        // called "a (2).pdf" that turns up later becomes "a (2) (2).pdf".
        if (!m_ledger.Latest(relative) && !m_ledger.CopyRecorded(folder + name))
            return {};
        for (int n = 2;; ++n) {
            const QString numbered = NumberedName(name, n);
            if (!m_ledger.CopyRecorded(folder + numbered) &&
                !QFileInfo::exists(m_out + QLatin1Char('/') + folder + numbered))
                return numbered;
        }
    }

    void Protect(const QList<JobEntry>& todo, const QList<QByteArray>& digests)
    {
        JobRequest job = m_request.job;
        job.operation = Operation::Protect;
        job.outputFolder = m_out;
        job.entries = todo;
        // Taken before the batch starts, so that Done records and compares the file as it was then
        // and not as it may have become during the run.
        QList<std::optional<FileOps::FileIdentity>> identities;
        for (const JobEntry& entry : todo)
            identities << FileOps::IdentityOf(entry.path);
        Batch::Hooks hooks;
        hooks.stopRequested = m_hooks.stopRequested;
        // Reports are matched to entries by counting, so the batch has to call entryDone exactly
        // once for each entry, in the order of job.entries.
        int index = 0;
        hooks.entryDone = [&](const EntryReport& report) {
            Done(job, job.entries.at(index), report, digests.at(index), identities.at(index));
            ++index;
        };
        (void)Batch::RunBatch(job, {}, hooks);
    }

    // The order matters: a failure worth a second try leaves first, before the hook or the ledger
    // hears of it. The record is written before the original is removed or moved, so that a run
    // killed in between still finds the file in the ledger.
    void Done(const JobRequest& job, const JobEntry& entry, const EntryReport& report,
              const QByteArray& digest, const std::optional<FileOps::FileIdentity>& identity)
    {
        const QString relative = QDir(m_in).relativeFilePath(entry.path);
        const bool copied = JobOutcome::IsProtected(report.outcome);
        const QString copy = copied ? job.CopyPathFor(entry) : QString();
        // Where another machine may still be writing unseen, a file that reads as damaged may be
        // half-written: tried once more after it settles again, and failed only if it stayed the same.
        if (JobOutcome::MarksFailureName(report.outcome) && identity &&
            m_writersUnseen.value(QFileInfo(entry.path).path())) {
            const Sighting seen{identity->size, identity->modifiedNs, identity->inode, std::nullopt};
            // The first failure stores the sighting and returns. If the next one finds the same
            // size, time and inode, it counts as final; if the file has changed in between, the
            // new sighting replaces the old and the file gets another try.
            const auto earlier = m_failedOnce.constFind(relative);
            if (earlier == m_failedOnce.constEnd() || !earlier->sameFileAs(seen)) {
                m_failedOnce.insert(relative, seen);
                Note(QCoreApplication::translate("Watch", "%1 读起来有损坏，可能另一台电脑仍在写入；"
                                                          "等它不再变化后再试一次")
                         .arg(entry.path));
                return;
            }
        }
        m_failedOnce.remove(relative);
        if (m_hooks.entryDone)
            m_hooks.entryDone(report, copy);
        // A file refused by its name has no bytes in the ledger, and cannot be moved by its name.
        if (TriedAgain(report.outcome) || entry.refusal)
            return;
        LedgerRecord record;
        record.path = relative;
        // These are the values from before the batch: a file changed since then no longer matches
        // its record, and the next scan looks at it again.
        record.size = identity ? identity->size : 0;
        record.modifiedNs = identity ? identity->modifiedNs : 0;
        // Digests travel as raw bytes up to here; the ledger keeps and compares them in hex, as
        // Scan does when it asks.
        record.digest = digest.toHex();
        record.outcome = JobOutcome::Keyword(report.outcome);
        record.copy = copied ? QDir(m_out).relativeFilePath(copy) : QString();
        if (QString error; !m_ledger.Append(record, error))
            Note(QCoreApplication::translate("Watch", "无法记下已处理的文件（%1）：重新启动后它会再处理一次")
                     .arg(error));
        // The original goes only when a copy was made and the identity from before the batch is
        // known. Both identity and digest are handed over, so that a file rewritten in the
        // meantime is kept.
        if (copied && m_request.removeOriginals && identity) {
            const FileOps::Removal removal = FileOps::RemoveIfUnchanged(entry.path, *identity, digest);
            if (removal.result != FileOps::RemovalResult::Removed)
                Note(QCoreApplication::translate("Watch", "%1 的原文件在加密后有改动或无法删除，已保留")
                         .arg(entry.path));
        }
        if (!copied && !m_failed.isEmpty() && JobOutcome::KindOf(report.outcome) == OutcomeKind::Failed)
            MoveToFailed(entry.path, relative);
    }

    void MoveToFailed(const QString& path, const QString& relative)
    {
        // The path below the watched folder is kept: "x/y/a.pdf" goes to "x/y/a.pdf" in the failed
        // folder. `depth` is the number of sub-folders in it, here 2, and 0 for a file at the top.
        const QString target = m_failed + QLatin1Char('/') + relative;
        const QString folder = QFileInfo(target).path();
        const int depth = int(relative.count(QLatin1Char('/')));
        const FileOps::Status made = FileOps::MakeFoldersLike(folder, QFileInfo(path).path(), depth);
        // A failed folder creation is turned into a failed rename that carries its error, so the
        // note below gives the reason for either step. A file that could not be moved stays where
        // it is.
        const FileOps::Renamed moved = made.ok()
                                           ? FileOps::RenameNoReplace(path, target)
                                           : FileOps::Renamed{FileOps::RenameResult::Failed, made.error};
        if (moved.result != FileOps::RenameResult::Done)
            Note(QCoreApplication::translate("Watch", "%1 未能移到失败文件夹，仍在原处（%2）")
                     .arg(path, QString::fromLocal8Bit(std::strerror(moved.error))));
    }

    // Held by reference: the request and the hooks have to outlive the Watcher.
    const WatchRequest& m_request;
    const WatchHooks& m_hooks;
    const QString m_in;
    const QString m_out;
    const QString m_failed;
    Ledger m_ledger;
    Settling m_settling;
    QHash<QString, Sighting> m_sameBytes;  // touched since they were done, with the same bytes
    QHash<QString, bool> m_writersUnseen;  // by folder: a share or FUSE mount
    QHash<QString, Sighting> m_failedOnce; // failed as damaged where writers go unseen, to try again
    QSet<QString> m_refusedSeen;           // files the watch never takes, told of once
};

} // namespace

namespace Watch {

QString LedgerPath(const QString& inputFolder, const QString& outputFolder)
{
    // A zero byte cannot occur in a path, so it keeps pairs apart: without it, "/a" with "/b/c"
    // and "/a/b" with "/c" would both hash "/a/b/c". Both folders count, so another output folder
    // starts an empty ledger, while the same pair reached through a symbolic link finds its old
    // one.
    const QByteArray pair = QFileInfo(inputFolder).canonicalFilePath().toUtf8() + '\0' +
                            QFileInfo(outputFolder).canonicalFilePath().toUtf8();
    return Folders::WorkFolder() + QStringLiteral("/watch-") +
           QString::fromLatin1(QCryptographicHash::hash(pair, QCryptographicHash::Sha256).toHex().left(16)) +
           QStringLiteral(".ledger");
}

bool Run(const WatchRequest& request, const WatchHooks& hooks, QString& error)
{
    if (!QFileInfo(request.inputFolder).isDir()) {
        error = QCoreApplication::translate("Watch", "要监视的文件夹 %1 不存在").arg(request.inputFolder);
        return false;
    }
    // The ledger lies in the work folder, so that folder is made before the Watcher loads or
    // appends to it.
    Folders::EnsureWorkFolder();
    Watcher watcher(request, hooks);
    if (!watcher.Run(error)) {
        if (error.isEmpty())
            error = QCoreApplication::translate("Watch", "无法开始监视 %1").arg(request.inputFolder);
        else
            error = QCoreApplication::translate("Watch", "无法读取已处理文件的记录（%1）").arg(error);
        return false;
    }
    return true;
}

} // namespace Watch
