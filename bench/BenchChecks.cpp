// What the batch run's own safety steps cost: reading a copy back and comparing its pages with the
// input (on 50 small files and on one of 400 pages), and giving the engine a private name for its
// input (a hard link, or the copy made where no hard link is possible). Usage: BenchChecks
#include "FileOps.h"
#include "InputCheck.h"
#include "OutputCheck.h"
#include "OutputNames.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <qpdf/QPDF.hh>

#include <algorithm>
#include <functional>
#include <vector>

namespace {
QString Ms(double ms)
{
    return QString::number(ms, 'f', 1) + QStringLiteral(" ms");
}

bool Protect(const QString& input, const QString& output, const ProtectionSettings& settings)
{
    const auto run = EngineProcess::RunAndWait(
        CommandLine::BuildEngineCommand(InstalledEngine(), input, output, settings));
    return run && run->succeeded();
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const ProtectionSettings settings = Settings(QStringLiteral("owner-pw"), QStringLiteral("user-pw"));
    QTemporaryDir dir;
    bool ok = true;

    // 50 small files, as in the batch benchmark.
    QStringList inputs;
    for (int i = 0; i < 50; ++i) {
        inputs << dir.filePath(QStringLiteral("doc-%1.pdf").arg(i));
        WriteSamplePdf(inputs.last(), QStringLiteral("document %1").arg(i));
        ok = Protect(inputs.last(), OutputNames::OutputPathFor(inputs.last()), settings) && ok;
    }
    const double small = MedianMs(5, [&] {
        for (const QString& input : inputs)
            ok = OutputCheck::IsProtectedCopyOf(OutputNames::OutputPathFor(input), input, settings) && ok;
    });
    out << "check, 50 one-page files:   " << Ms(small) << " in all (" << Ms(small / 50) << " a file)\n";

    const QString big = dir.filePath(QStringLiteral("big.pdf"));
    WriteSamplePdf(big, QStringLiteral("page"), 400);
    QElapsedTimer engineTimer;
    engineTimer.start();
    ok = Protect(big, OutputNames::OutputPathFor(big), settings) && ok;
    const double engineMs = engineTimer.nsecsElapsed() / 1e6;
    const double check = MedianMs(5, [&] {
        ok = OutputCheck::IsProtectedCopyOf(OutputNames::OutputPathFor(big), big, settings) && ok;
    });
    out << "check, one 400-page file:   " << Ms(check) << " (the engine took " << Ms(engineMs) << ", "
        << QString::number(check / engineMs * 100, 'f', 1) << "% of it)\n";

    // The input's look-up (encrypted, signed, PDF/A) is the one parse the job made before it read
    // signatures and metadata; what those add shows beside a bare parse.
    const QByteArray bigName = QFile::encodeName(big);
    const double parse = MedianMs(9, [&] {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(bigName.constData());
        ok = !pdf.isEncrypted() && ok;
    });
    const double look = MedianMs(9, [&] { ok = !InputCheck::Look(big).encrypted && ok; });
    out << "input look-up, 400 pages:   " << Ms(look) << " (a bare parse " << Ms(parse) << ", +"
        << QString::number((look - parse) / parse * 100, 'f', 1) << "%)\n";

    // A 100 MiB input: a hard link beside it, and the copy made when the source is on a file system
    // that takes no link from the input's folder (as on FAT sticks, where no link is possible at all).
    const qint64 size = 100 << 20;
    const QString largeHere = dir.filePath(QStringLiteral("large.pdf"));
    WriteFile(largeHere, QByteArray(size, 'x'));
    const double link =
        MedianMs(5, [&] { QFile::remove(FileOps::CreatePrivateInput(largeHere, dir.path()).path); });
    out << "private name, hard link:    " << Ms(link) << "\n";
    const QString shm = QStringLiteral("/dev/shm");
    if (QFileInfo(shm).isWritable()) {
        QTemporaryDir elsewhere(shm + QStringLiteral("/bench-XXXXXX"));
        const QString largeThere = elsewhere.filePath(QStringLiteral("large.pdf"));
        WriteFile(largeThere, QByteArray(size, 'x'));
        const double copy =
            MedianMs(3, [&] { QFile::remove(FileOps::CreatePrivateInput(largeThere, dir.path()).path); });
        out << "private name, copy 100 MiB: " << Ms(copy) << " ("
            << QString::number(double(size >> 20) / (copy / 1000), 'f', 0) << " MiB/s)\n";
    }
    return ok ? 0 : 1;
}
