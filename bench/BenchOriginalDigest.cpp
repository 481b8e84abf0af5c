// What judging an original by its bytes costs a job: the job reads the original whole twice (before
// the engine runs, and again before the original is kept or removed). Printed beside a whole entry's
// time on a 400-page file, and as the reading time of a 200 MB file.
// Usage: BenchOriginalDigest
#include "BatchRun.h"
#include "BuildSettings.h"
#include "FileOps.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

const QString OwnEngine =
    QString::fromUtf8(BuildSettings::BuildFolder) + QStringLiteral("/sealwright-engine");

// Milliseconds for reading `path` whole twice, as a job does, the best of `rounds`.
double TwoDigestsMs(const QString& path, int rounds)
{
    double best = 1e18;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        int error = 0;
        for (int n = 0; n < 2; ++n) {
            if (!FileOps::DigestOf(path, error))
                return -1;
        }
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

QString Fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const ScopedDataHome home;
    QTemporaryDir folder;

    // A whole entry on the 400-page file: own engine, AES-256, every check on, backups off (the
    // removal's guarded comparison included).
    ProtectionSettings settings = Settings(QStringLiteral("owner"), QStringLiteral("user"));
    settings.Encryption = EncryptionMethod::Aes256;
    settings.BackupOriginals = false;
    BatchOptions options;
    options.ownEngine = {OwnEngine, false};
    constexpr int Rounds = 5;
    double entryMs = 0;
    int protectedFiles = 0;
    const QString big = folder.filePath(QStringLiteral("400.pdf"));
    for (int i = 0; i < Rounds; ++i) {
        WriteSamplePdf(big, QStringLiteral("page"), 400);
        QElapsedTimer timer;
        timer.start();
        protectedFiles += Batch::RunBatch(settings, {big}, {}, options).protectedFiles();
        entryMs += timer.nsecsElapsed() / 1e6;
        QFile::remove(folder.filePath(QStringLiteral("400（已加密）.pdf")));
    }
    entryMs /= Rounds;
    WriteSamplePdf(big, QStringLiteral("page"), 400);
    const double digest400 = TwoDigestsMs(big, Rounds);
    out << "400-page file (" << QFile(big).size() / 1024 << " KiB): entry " << Fixed(entryMs, 1)
        << " ms, reading the original twice " << Fixed(digest400, 2)
        << " ms = " << Fixed(100 * digest400 / entryMs, 1) << " % of the entry (target at most 10 %)\n";

    // 200 MB, already in the page cache as it is right after the engine read it.
    const QString large = folder.filePath(QStringLiteral("200.bin"));
    {
        QFile file(large);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block(1 << 20, '\0');
        quint64 state = 0x9E3779B97F4A7C15ull;
        for (int mib = 0; mib < 200; ++mib) {
            for (qsizetype i = 0; i < block.size(); ++i) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                block[i] = char(state);
            }
            file.write(block);
        }
    }
    const double digest200 = TwoDigestsMs(large, 3);
    out << "200 MB file: reading it twice " << Fixed(digest200, 0) << " ms ("
        << Fixed(2 * 200.0 / (digest200 / 1000), 0) << " MB/s)\n";
    return protectedFiles == Rounds && digest400 >= 0 && digest200 >= 0 ? 0 : 1;
}
