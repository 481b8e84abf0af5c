// The Java engine's start-up archive through whole batch runs with the real engine: made when
// missing, used when sound, never trusted when damaged, and made anew for another engine.
#include "BatchRun.h"
#include "Folders.h"
#include "OutputNames.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

namespace {
// What is done to the archive, or to the engine it belongs to, between the first job and the job
// under test.
enum class ArchiveState
{
    Missing,
    Sound,
    // Only the archive is cut; the checksum beside it still describes the whole file, so the two
    // disagree.
    Truncated,
    FlippedByte,
    // The checksum is written anew for the cut file, so comparing the two finds nothing wrong and
    // only the engine run itself can fail.
    TruncatedWithMatchingChecksum,
    // The archive is left as it is and the launcher changes instead.
    KeyChanged,
};

// The Java options of one engine run, and whose run it was.
struct SeenRun
{
    // True if the run worked on one of the test's own PDFs, false for a run that the job adds for
    // its own purposes, such as making the archive.
    bool userFile;
    QString javaOptions;
};

// Gives the value without its name: "JAVA_TOOL_OPTIONS=" is 18 characters long. If the variable is
// not in the list the result is empty, so the checks for an option fail on it.
QString JavaOptionsOf(const EngineOptions& options)
{
    for (const QString& entry : options.environment) {
        if (entry.startsWith("JAVA_TOOL_OPTIONS="))
            return entry.mid(18);
    }
    return {};
}

// Finds the archive and its checksum file alike. Sorting by name puts the archive first, since the
// checksum's name is the same with an ending added.
QStringList ArchivesIn(const QString& folder)
{
    return QDir(folder).entryList({"engine-*"}, QDir::Files, QDir::Name);
}
} // namespace

Q_DECLARE_METATYPE(ArchiveState)

class TestStartupArchive : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void archiveIsTrustedOnlyWhileSound_data();
    void archiveIsTrustedOnlyWhileSound();
    void userOptionsComeFirst();

private:
    JobReport Run(const QStringList& names);
    QString Archive() const;

    std::unique_ptr<ScopedDataHome> m_home;
    std::unique_ptr<ScopedCacheHome> m_cache;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_launcher;
    // Filled by the hook in Run and emptied at the start of each job, so it describes only the
    // latest one.
    QList<SeenRun> m_seen;
};

// Runs before each data row, so a row starts with new homes and a new folder and cannot find an
// archive made by the row before it.
void TestStartupArchive::init()
{
    m_home = std::make_unique<ScopedDataHome>();
    m_cache = std::make_unique<ScopedCacheHome>();
    m_dir = std::make_unique<QTemporaryDir>();
    // The installed launcher, copied so that a row can change what the archive depends on.
    m_launcher = m_dir->filePath("launcher/pdftk");
    // The folder has to exist first, because QFile::copy does not create it.
    QVERIFY(QDir(m_dir->path()).mkdir("launcher"));
    QVERIFY(QFile::copy(InstalledEngine(), m_launcher));
    m_seen.clear();
}

// Taken down in the reverse order of init.
void TestStartupArchive::cleanup()
{
    m_dir.reset();
    m_cache.reset();
    m_home.reset();
}

// Empty both when there is no archive and when there are several, so a caller that gets a path
// also knows that it is the only one.
QString TestStartupArchive::Archive() const
{
    const QStringList archives =
        ArchivesIn(StartupArchive::CacheFolder()).filter(QRegularExpression("\\.jsa$"));
    return archives.size() == 1 ? StartupArchive::CacheFolder() + "/" + archives.first() : QString();
}

// Writes one sample PDF per name into the test folder and puts them through a whole batch job with
// the real engine. The hook only listens in on the way.
JobReport TestStartupArchive::Run(const QStringList& names)
{
    QStringList files;
    for (const QString& name : names) {
        files << m_dir->filePath(name);
        WriteSamplePdf(files.last(), name);
    }
    BatchOptions options;
    options.engine = {m_launcher, false}; // found to be Java when the job runs
    options.runEngine = [this](const EngineCommand& command, const EngineOptions& engineOptions) {
        // The word after the program is the input file of a run on a user's PDF, and a path inside
        // the test folder marks it as such. It is noted before the run, so failed runs are counted
        // too.
        m_seen.append({command.at(1).text.startsWith(m_dir->path()), JavaOptionsOf(engineOptions)});
        return EngineProcess::RunAndWait(command, engineOptions);
    };
    m_seen.clear();
    return Batch::RunBatch(Settings("owner", ""), files, {}, options);
}

// The flags describe the second job only; the job that prepares the archive beforehand is not
// counted in them.
void TestStartupArchive::archiveIsTrustedOnlyWhileSound_data()
{
    QTest::addColumn<ArchiveState>("state");
    QTest::addColumn<bool>("made");    // this job makes an archive
    QTest::addColumn<bool>("used");    // the files' engine runs start with it
    QTest::addColumn<bool>("retried"); // a run with it failed and ran again without it
    QTest::addColumn<bool>("kept");    // an archive is there after the job

    QTest::newRow("none yet: made and used") << ArchiveState::Missing << true << true << false << true;
    QTest::newRow("sound: used") << ArchiveState::Sound << false << true << false << true;
    // Damage found beforehand costs no failed run: the files run without an archive, none is made
    // in this job, and the damaged one is gone afterwards.
    QTest::newRow("truncated: found before the job")
        << ArchiveState::Truncated << false << false << false << false;
    QTest::newRow("one byte flipped: found before the job")
        << ArchiveState::FlippedByte << false << false << false << false;
    // The only row in which an engine run starts with a bad archive. That run fails and is
    // repeated without it, and the archive is then removed.
    QTest::newRow("truncated under a matching checksum: retried without it")
        << ArchiveState::TruncatedWithMatchingChecksum << false << true << true << false;
    QTest::newRow("engine changed: a new one") << ArchiveState::KeyChanged << true << true << false << true;
}

void TestStartupArchive::archiveIsTrustedOnlyWhileSound()
{
    QFETCH(ArchiveState, state);
    QFETCH(bool, made);
    QFETCH(bool, used);
    QFETCH(bool, retried);
    QFETCH(bool, kept);

    QString earlier;
    // In the other states an ordinary job makes a real archive first, so the damage is done to
    // what the program itself produced.
    if (state != ArchiveState::Missing) {
        QCOMPARE(Run({"first.pdf"}).protectedFiles(), 1);
        earlier = Archive();
        QVERIFY(!earlier.isEmpty());
    }
    // For Missing the path is empty and the size 0, but neither is used in that case.
    const qint64 size = QFileInfo(earlier).size();
    QFile archive(earlier);
    switch (state) {
    case ArchiveState::Missing:
    case ArchiveState::Sound:
        break;
    case ArchiveState::Truncated:
        // Gives the owner the right to write before the change, which a read-only file would
        // refuse.
        QVERIFY(QFile::setPermissions(earlier, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(archive.resize(size / 2));
        break;
    case ArchiveState::FlippedByte: {
        QVERIFY(QFile::setPermissions(earlier, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(archive.open(QIODevice::ReadWrite));
        archive.seek(size / 2);
        // peek leaves the position where it is, so the write replaces the very byte that was read.
        // Flipping one bit always gives another value, for instance 0x41 becomes 0x51, and the
        // size stays the same.
        const char byte = archive.peek(1).at(0);
        archive.write(QByteArray(1, char(byte ^ 0x10)));
        archive.close();
        break;
    }
    case ArchiveState::TruncatedWithMatchingChecksum: {
        QVERIFY(QFile::setPermissions(earlier, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(archive.resize(size / 2));
        QVERIFY(archive.open(QIODevice::ReadOnly));
        // Calculated from the bytes left after the cut and stored as hex digits under the
        // archive's name plus .sha256.
        WriteFile(earlier + ".sha256",
                  QCryptographicHash::hash(archive.readAll(), QCryptographicHash::Sha256).toHex());
        archive.close();
        break;
    }
    case ArchiveState::KeyChanged: {
        QFile launcher(m_launcher);
        // Changes the content of the launcher copy, while the copy must still work: the job below
        // runs through it.
        QVERIFY(launcher.open(QIODevice::Append));
        launcher.write("# a newer engine\n");
        break;
    }
    }

    // Whatever state the archive is in, both files must come out protected; it may affect speed
    // but never the result.
    const JobReport outcome = Run({"a.pdf", "b.pdf"});
    QCOMPARE(outcome.protectedFiles(), 2);
    for (const char* name : {"a（已加密）.pdf", "b（已加密）.pdf"})
        QVERIFY(InspectWithQpdf(m_dir->filePath(name), "owner").ownerPasswordMatched);

    const auto makingRuns = std::count_if(m_seen.begin(), m_seen.end(), [](const SeenRun& run) {
        return !run.userFile && run.javaOptions.contains("-XX:ArchiveClassesAtExit=");
    });
    QCOMPARE(makingRuns, made ? 1 : 0);
    QList<SeenRun> fileRuns;
    std::copy_if(m_seen.begin(), m_seen.end(), std::back_inserter(fileRuns),
                 [](const SeenRun& run) { return run.userFile; });
    // With a retry there are three runs: a.pdf with the archive, a.pdf again without it, then
    // b.pdf. Otherwise there is one run per file.
    QCOMPARE(fileRuns.size(), retried ? 3 : 2);
    for (const SeenRun& run : fileRuns) {
        QVERIFY2(run.javaOptions.contains("-XX:TieredStopAtLevel=1") && run.javaOptions.contains("-Xmx"),
                 qPrintable(run.javaOptions));
    }
    // The first run on a file tells whether the job began with the archive; in the retry row the
    // later runs no longer do.
    QCOMPARE(fileRuns.first().javaOptions.contains("-XX:SharedArchiveFile=" + StartupArchive::CacheFolder()),
             used);
    if (retried) // the retry, and the next file, run without the archive that failed
        QVERIFY(!fileRuns[1].javaOptions.contains("SharedArchiveFile") &&
                !fileRuns[2].javaOptions.contains("SharedArchiveFile"));

    const QString now = Archive();
    QCOMPARE(!now.isEmpty(), kept);
    if (kept) {
        QVERIFY(QFileInfo::exists(now + ".sha256"));
        // Exactly one pair may be left. After an engine change this also means that the old
        // archive and its checksum have been cleared away.
        QCOMPARE(ArchivesIn(StartupArchive::CacheFolder()),
                 (QStringList{QFileInfo(now).fileName(), QFileInfo(now).fileName() + ".sha256"}));
    } else {
        // Looks for the checksum too, so a damaged archive must not leave its checksum behind.
        QVERIFY(ArchivesIn(StartupArchive::CacheFolder()).isEmpty());
    }
    if (state == ArchiveState::KeyChanged)
        QVERIFY(now != earlier);
    // A crashing engine's log and the engine's own folders stay out of the user's folders.
    QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // Hidden files and subfolders are searched as well, since one of the unwanted names starts
    // with a dot.
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        QVERIFY2(!name.startsWith("hs_err") && !name.startsWith(".sealwright"), qPrintable(name));
    }
    QCOMPARE(QDir(Folders::WorkFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

void TestStartupArchive::userOptionsComeFirst()
{
    const QByteArray previous = qgetenv("JAVA_TOOL_OPTIONS");
    // Set in this process's own environment, from which the job has to take it over for the
    // engine.
    qputenv("JAVA_TOOL_OPTIONS", "-Dsealwright.test=kept");
    const JobReport outcome = Run({"a.pdf"});
    // Put back before the checks, because a failing one leaves the function at once and later
    // tests would inherit the value.
    qputenv("JAVA_TOOL_OPTIONS", previous);
    QCOMPARE(outcome.protectedFiles(), 1);
    // Goes through the noted runs without filtering, so a run that makes the archive must keep the
    // user's options too. They come first, then a blank, then the program's own, starting with
    // -Xmx.
    for (const SeenRun& run : m_seen)
        QVERIFY2(run.javaOptions.startsWith("-Dsealwright.test=kept -Xmx"), qPrintable(run.javaOptions));
}

QTEST_GUILESS_MAIN(TestStartupArchive)
#include "test_startup_archive.moc"
