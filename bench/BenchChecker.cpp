// What reading the job's files in the checker (a process of its own, limited in time and memory)
// costs against reading them in the program, on real documents: the input's look-up and the copy's
// check, per file, and the checker's peak memory; then a file whose metadata unpacks to 512 MiB,
// read both ways. Usage: BenchChecker [PDF ...]  (default: the PDF manuals under /usr/share/doc)
#include "BatchRun.h"
#include "CheckWorker.h"
#include "OutputCheck.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

const QString OwnEngine =
    QString::fromUtf8(BuildSettings::BuildFolder) + QStringLiteral("/sealwright-engine");
const QString Checker = QString::fromUtf8(BuildSettings::BuildFolder) + QStringLiteral("/sealwright-check");

// The peak resident memory of a running process, from the kernel's count.
long PeakKiB(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

long OwnPeakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A copy written by the own engine, as a job would have it checked.
bool Protect(const QString& input, const QString& copy, const ProtectionSettings& settings)
{
    ProtectionSettings s = settings;
    s.Encryption = EncryptionMethod::Aes256;
    const auto run = EngineProcess::RunAndWait(CommandLine::BuildEngineCommand(OwnEngine, input, copy, s));
    return run && run->succeeded();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    ProtectionSettings settings = Settings(QStringLiteral("owner-pw"), QStringLiteral("user-pw"));
    settings.Encryption = EncryptionMethod::Aes256;
    const OutputCheck::Expectation expected = OutputCheck::ExpectationFor(settings, true);

    QStringList documents;
    for (int i = 1; i < argc; ++i)
        documents << QString::fromLocal8Bit(argv[i]);
    if (documents.isEmpty()) {
        QDirIterator found(QStringLiteral("/usr/share/doc"), {QStringLiteral("*.pdf")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (found.hasNext())
            documents << found.next();
        documents.sort();
        // And one long document of them all, twelve times over.
        const QString joined = dir.filePath(QStringLiteral("joined.pdf"));
        QStringList args{QStringLiteral("--empty"), QStringLiteral("--pages")};
        for (int i = 0; i < 12; ++i)
            args << documents;
        args << QStringLiteral("--") << joined;
        if (QProcess::execute(QStringLiteral("qpdf"), args) == 0)
            documents << joined;
    }

    bool ok = true;
    CheckWorker worker(Checker, BuildSettings::CheckMemoryLimitMiB, dir.path());
    const std::chrono::seconds limit(600);
    out << "document                              pages   look in/out (ms)   check in/out (ms)   checker "
           "peak\n";
    for (const QString& document : documents) {
        const QString copy = dir.filePath(QStringLiteral("copy.pdf"));
        QFile::remove(copy);
        if (!Protect(document, copy, settings)) {
            out << document << ": not protected, left out\n";
            continue;
        }
        const double lookIn = MedianMs(5, [&] { (void)InputCheck::Look(document); });
        const double lookOut =
            MedianMs(5, [&] { ok = worker.Look(document, {}, limit).answer.has_value() && ok; });
        const double checkIn =
            MedianMs(5, [&] { ok = OutputCheck::Check(copy, document, expected).sound && ok; });
        const double checkOut = MedianMs(5, [&] {
            const auto reading = worker.Check(copy, document, expected, limit);
            ok = reading.answer && reading.answer->sound && ok;
        });
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {document});
        info.waitForFinished();
        QByteArray pages;
        for (const QByteArray& line : info.readAllStandardOutput().split('\n')) {
            if (line.startsWith("Pages:"))
                pages = line.mid(6).trimmed();
        }
        out << QFileInfo(document).fileName().left(36).leftJustified(38) << pages.rightJustified(5) << "   "
            << QString::number(lookIn, 'f', 1).rightJustified(7) << " / "
            << QString::number(lookOut, 'f', 1).leftJustified(8) << "  "
            << QString::number(checkIn, 'f', 1).rightJustified(7) << " / "
            << QString::number(checkOut, 'f', 1).leftJustified(8) << "  " << PeakKiB(worker.pid()) / 1024
            << " MiB\n";
    }

    // Metadata that unpacks to 512 MiB: the checker stops at its bound; read in the program, it
    // would be held whole (and copied) by the program itself.
    const QString swelling = dir.filePath(QStringLiteral("swelling.pdf"));
    WriteSwellingPdf(swelling, Swelling::Metadata, 512);
    QElapsedTimer timer;
    timer.start();
    CheckWorker bounded(Checker, BuildSettings::CheckMemoryLimitMiB, dir.path());
    const auto reading = bounded.Look(swelling, {}, limit);
    out << "\n512 MiB metadata, checker: " << (reading.answer ? "answered" : "stopped") << " in "
        << timer.elapsed() << " ms, checker peak " << PeakKiB(bounded.pid()) / 1024 << " MiB, program peak "
        << OwnPeakKiB() / 1024 << " MiB\n";
    timer.restart();
    (void)InputCheck::Look(swelling);
    out << "512 MiB metadata, in the program: " << timer.elapsed() << " ms, program peak "
        << OwnPeakKiB() / 1024 << " MiB\n";
    return ok ? 0 : 1;
}
