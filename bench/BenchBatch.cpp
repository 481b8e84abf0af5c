// Compares the batch run (private names, read-back and page check, no-replace renames) with a plain loop that
// calls the engine directly with the same arguments. Usage: BenchBatch [N]   (default 50)
#include "BatchRun.h"
#include "OutputNames.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

namespace {
FileList MakeInputs(const QString& folder, int count)
{
    FileList files;
    for (int i = 0; i < count; ++i) {
        files << folder + QStringLiteral("/doc-%1.pdf").arg(i, 3, 10, QLatin1Char('0'));
        WriteSamplePdf(files.last(), QStringLiteral("document %1").arg(i));
    }
    return files;
}

long PeakKiB(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50;
    QTextStream out(stdout);
    ProtectionSettings settings;
    settings.OwnerPassword = QStringLiteral("owner-pw");
    settings.UserPassword = QStringLiteral("user-pw");
    settings.Permissions = Permission::Printing | Permission::CopyContents;
    const EngineSource engine = DefaultEngineSource();

    QTemporaryDir plainDir;
    QTemporaryDir batchDir;
    const FileList plainInputs = MakeInputs(plainDir.path(), count);
    const FileList batchInputs = MakeInputs(batchDir.path(), count);

    // One run first, so that neither side pays for a cold disk cache.
    (void)RunAndWait(
        BuildEngineCommand(engine.path, plainInputs.first(), plainDir.filePath("warm.pdf"), settings));

    // Plain, batch, batch, plain: each side runs half its files early and half late, so that
    // neither gains from running after the other has warmed the caches.
    const qsizetype half = count / 2;
    int plainOk = 0;
    double plainSeconds = 0;
    const auto timePlain = [&](const FileList& inputs) {
        QElapsedTimer timer;
        timer.start();
        for (const QString& input : inputs) {
            const auto run =
                RunAndWait(BuildEngineCommand(engine.path, input, OutputPathFor(input), settings));
            plainOk += run && run->succeeded();
        }
        plainSeconds += timer.nsecsElapsed() / 1e9;
    };
    int batchOk = 0;
    double batchSeconds = 0;
    const auto timeBatch = [&](const FileList& inputs) {
        QElapsedTimer timer;
        timer.start();
        batchOk += RunBatch(settings, inputs, {}).protectedFiles();
        batchSeconds += timer.nsecsElapsed() / 1e9;
    };
    timePlain(plainInputs.mid(0, half));
    timeBatch(batchInputs.mid(0, half));
    timeBatch(batchInputs.mid(half));
    timePlain(plainInputs.mid(half));

    out << "files:             " << count << " (plain loop protected " << plainOk << ", batch run protected "
        << batchOk << ")\n";
    out << "plain loop:        " << QString::number(plainSeconds, 'f', 2) << " s ("
        << QString::number(plainSeconds / count * 1000, 'f', 0) << " ms a file)\n";
    out << "batch run:         " << QString::number(batchSeconds, 'f', 2) << " s ("
        << QString::number(batchSeconds / count * 1000, 'f', 0) << " ms a file)\n";
    out << "ratio batch/plain: " << QString::number(batchSeconds / plainSeconds, 'f', 3) << " (overhead "
        << QString::number((batchSeconds / plainSeconds - 1) * 100, 'f', 1) << "%, target at most 10%)\n";
    out << "peak memory:       " << PeakKiB(RUSAGE_SELF) << " KiB this process, " << PeakKiB(RUSAGE_CHILDREN)
        << " KiB largest engine process\n";
    return plainOk == count && batchOk == count ? 0 : 1;
}
