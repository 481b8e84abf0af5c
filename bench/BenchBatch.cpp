// Compares three ways of protecting the same number of files: a plain loop that runs the engine
// directly, the batch run (private names, read-back and page check, no-replace renames) with the
// engine started as it is, and the batch run with the Java engine's start-up options. Prints the
// times, their ratios to the plain loop, what making the start-up archive costs once, and peak
// memory. Usage: BenchBatch [N]   (default 50)
#include "BatchRun.h"
#include "OutputNames.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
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

struct Variant
{
    Variant(QString n, std::function<int(const FileList&)> p) : name(std::move(n)), protect(std::move(p)) {}

    QString name;
    std::function<int(const FileList&)> protect; // returns how many were protected
    QTemporaryDir folder;
    FileList inputs;
    double seconds = 0;
    int protectedFiles = 0;

    void Time(const FileList& part)
    {
        QElapsedTimer timer;
        timer.start();
        protectedFiles += protect(part);
        seconds += timer.nsecsElapsed() / 1e9;
    }
};

QString Fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50;
    QTextStream out(stdout);
    const ScopedDataHome home; // a private work folder, and a private cache for the archive
    ProtectionSettings settings;
    settings.OwnerPassword = QStringLiteral("owner-pw");
    settings.UserPassword = QStringLiteral("user-pw");
    settings.Permissions = Permission::Printing | Permission::CopyContents;
    const EngineSource engine = Engine::DefaultSource();

    Variant plain{QStringLiteral("plain engine loop"), [&](const FileList& inputs) {
                      int ok = 0;
                      for (const QString& input : inputs) {
                          const auto run = EngineProcess::RunAndWait(CommandLine::BuildEngineCommand(
                              engine.path, input, OutputNames::OutputPathFor(input), settings));
                          ok += run && run->succeeded();
                      }
                      return ok;
                  }};
    const auto batch = [&](bool quickStart) {
        return [&, quickStart](const FileList& inputs) {
            BatchOptions options;
            options.quickStart = quickStart;
            return Batch::RunBatch(settings, inputs, {}, options).protectedFiles();
        };
    };
    Variant asIs{QStringLiteral("batch, engine as it is"), batch(false)};
    Variant quick{QStringLiteral("batch, quick start"), batch(true)};
    Variant* variants[] = {&plain, &asIs, &quick};
    for (Variant* v : variants)
        v->inputs = MakeInputs(v->folder.path(), count);

    // The archive is made once, as the first job on a machine would; timed on its own.
    QTemporaryDir scratch;
    QElapsedTimer making;
    making.start();
    const bool archived = StartupArchive::Prepare(engine.path, StartupArchive::CacheFolder(), scratch.path(),
                                                  EngineProcess::RunAndWait, std::chrono::minutes(1))
                              .has_value();
    const double makingMs = making.nsecsElapsed() / 1e6;
    QElapsedTimer checking;
    checking.start();
    (void)StartupArchive::Prepare(engine.path, StartupArchive::CacheFolder(), scratch.path(),
                                  EngineProcess::RunAndWait, std::chrono::minutes(1));
    const double checkingMs = checking.nsecsElapsed() / 1e6;
    QElapsedTimer oneRun;
    oneRun.start();
    (void)EngineProcess::RunAndWait(CommandLine::BuildEngineCommand(engine.path, plain.inputs.first(),
                                                                    scratch.filePath("warm.pdf"), settings));
    const double oneRunMs = oneRun.nsecsElapsed() / 1e6;

    // A B C C B A: each variant runs half its files early and half late, so that none gains from
    // the caches the others warmed.
    const qsizetype half = count / 2;
    for (Variant* v : variants)
        v->Time(v->inputs.mid(0, half));
    for (auto it = std::rbegin(variants); it != std::rend(variants); ++it)
        (*it)->Time((*it)->inputs.mid(half));

    out << "files: " << count << "\n";
    for (const Variant* v : variants) {
        out << QStringLiteral("%1 %2 s (%3 ms a file, %4 protected), ratio to the plain loop %5\n")
                   .arg(v->name + QLatin1Char(':'), -25)
                   .arg(Fixed(v->seconds, 2))
                   .arg(Fixed(v->seconds / count * 1000, 0))
                   .arg(v->protectedFiles)
                   .arg(Fixed(v->seconds / plain.seconds, 3));
    }
    out << "start-up archive:          " << (archived ? "made" : "NOT made") << " in " << Fixed(makingMs, 0)
        << " ms (one plain engine run: " << Fixed(oneRunMs, 0) << " ms); checked before each job in "
        << Fixed(checkingMs, 1) << " ms\n";
    out << "targets:                   batch as it is at most 1.10, quick start at most 0.80\n";
    out << "peak memory:               " << PeakKiB(RUSAGE_SELF) << " KiB this process, "
        << PeakKiB(RUSAGE_CHILDREN) << " KiB largest engine process\n";
    bool ok = archived;
    for (const Variant* v : variants)
        ok = ok && v->protectedFiles == count;
    return ok ? 0 : 1;
}
