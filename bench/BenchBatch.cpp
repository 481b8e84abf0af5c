// Compares ways of protecting the same files with the Java engine: a plain loop that runs the
// engine directly, the batch run (private names, read-back and page check, no-replace renames) with
// the engine started as it is and with its start-up options, once per file, and the batch run with
// one engine kept for the whole job. The files are pages of a real document (a Debian manual),
// one page each, then the same document made 400 pages long. Prints the times, their ratios to the
// plain loop, what making the start-up archive costs once, and peak memory.
// With --flat N, one job of N one-page files on the kept engine: the cost of each stretch of
// entries and the kept engine's memory as the job goes on.
// Usage: BenchBatch [N] | BenchBatch --flat N   (default 50)
#include "BatchRun.h"
#include "JavaWorker.h"
#include "OutputNames.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

namespace {
// The resident memory of one running process, in KiB.
long OwnResidentKiB(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// The resident memory of a running process and the processes below it, in KiB: the kept engine's
// guard, and the server with the machine in it.
long ResidentKiB(pid_t pid)
{
    long total = 0;
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (children.open(QIODevice::ReadOnly)) {
        for (const QByteArray& child : children.readAll().split(' ')) {
            if (child.trimmed().toInt() > 0)
                total += ResidentKiB(pid_t(child.trimmed().toInt()));
        }
    }
    return total + OwnResidentKiB(pid);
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

// One job of `count` files on the kept engine: each stretch's cost per entry, and the engine's memory.
int Flat(int count, const ProtectionSettings& settings, const QString& document)
{
    QTextStream out(stdout);
    QTemporaryDir folder;
    const FileList inputs = RealPageFiles(folder.path(), QStringLiteral("doc"), count, 1, document);
    BatchOptions options;
    QElapsedTimer clock;
    QList<qint64> doneAt;
    QList<std::pair<int, long>> memory;
    options.entryDone = [&](const EntryReport&) { doneAt << clock.nsecsElapsed(); };
    options.runEngine = [&](const EngineCommand& command, const EngineOptions& engineOptions) {
        const auto run = EngineProcess::RunAndWait(command, engineOptions);
        const int entry = int(doneAt.size()) + 1;
        if (engineOptions.javaWorker && (entry % (count / 10 > 0 ? count / 10 : 1) == 0 || entry == 10))
            memory << std::pair{entry, ResidentKiB(engineOptions.javaWorker->pid())};
        return run;
    };
    clock.start();
    const int protectedFiles = Batch::RunBatch(settings, inputs, {}, options).protectedFiles();
    out << "one job of " << count << " one-page files on the kept engine, " << protectedFiles
        << " protected\n";
    const int stretch = qMax(1, count / 10);
    for (int start = 0; start + stretch <= doneAt.size(); start += stretch) {
        const qint64 from = start == 0 ? 0 : doneAt.at(start - 1);
        out << QStringLiteral("  entries %1-%2: %3 ms an entry\n")
                   .arg(start + 1)
                   .arg(start + stretch)
                   .arg(Fixed((doneAt.at(start + stretch - 1) - from) / 1e6 / stretch, 1));
    }
    for (const auto& [entry, kib] : memory)
        out << QStringLiteral("  kept engine after entry %1: %2 KiB resident\n").arg(entry).arg(kib);
    return protectedFiles == count ? 0 : 1;
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const ScopedDataHome home; // a private work folder, and a private cache for the archive
    ProtectionSettings settings;
    settings.OwnerPassword = QStringLiteral("owner-pw");
    settings.UserPassword = QStringLiteral("user-pw");
    settings.Permissions = Permission::Printing | Permission::CopyContents;
    const EngineSource engine = Engine::DefaultSource();
    QTemporaryDir scratch;
    const QString document = RealDocument(scratch.path());
    if (app.arguments().value(1) == QLatin1String("--flat"))
        return Flat(qMax(10, app.arguments().value(2).toInt()), settings, document);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50;

    Variant plain{QStringLiteral("plain engine loop"), [&](const FileList& inputs) {
                      int ok = 0;
                      for (const QString& input : inputs) {
                          const auto run = EngineProcess::RunAndWait(CommandLine::BuildEngineCommand(
                              engine.path, input, OutputNames::OutputPathFor(input), settings));
                          ok += run && run->succeeded();
                      }
                      return ok;
                  }};
    const auto batch = [&](bool quickStart, bool kept) {
        return [&, quickStart, kept](const FileList& inputs) {
            BatchOptions options;
            options.quickStart = quickStart;
            if (!kept)
                options.keptJavaEngine.clear();
            return Batch::RunBatch(settings, inputs, {}, options).protectedFiles();
        };
    };
    Variant asIs{QStringLiteral("batch, engine as it is"), batch(false, false)};
    Variant quick{QStringLiteral("batch, quick start"), batch(true, false)};
    Variant kept{QStringLiteral("batch, engine kept"), batch(true, true)};
    Variant* variants[] = {&plain, &asIs, &quick, &kept};
    for (Variant* v : variants)
        v->inputs = RealPageFiles(v->folder.path(), QStringLiteral("doc"), count, 1, document);

    // The archive is made once, as the first job on a machine would; timed on its own.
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

    // A B C D D C B A: each variant runs half its files early and half late, so that none gains from
    // the caches the others warmed.
    const qsizetype half = count / 2;
    for (Variant* v : variants)
        v->Time(v->inputs.mid(0, half));
    for (auto it = std::rbegin(variants); it != std::rend(variants); ++it)
        (*it)->Time((*it)->inputs.mid(half));

    out << "document: " << document << "\n";
    out << "files: " << count << " one-page files\n";
    const auto print = [&](int files) {
        for (const Variant* v : variants) {
            out << QStringLiteral("%1 %2 s (%3 ms a file, %4 protected), ratio to the plain loop %5\n")
                       .arg(v->name + QLatin1Char(':'), -25)
                       .arg(Fixed(v->seconds, 2))
                       .arg(Fixed(v->seconds / files * 1000, 0))
                       .arg(v->protectedFiles)
                       .arg(Fixed(v->seconds / plain.seconds, 3));
        }
    };
    print(count);
    bool ok = archived;
    for (const Variant* v : variants)
        ok = ok && v->protectedFiles == count;

    // The same on one 400-page file, three times each, A B C D D C B A again.
    for (Variant* v : variants) {
        v->seconds = 0;
        v->protectedFiles = 0;
        v->inputs = RealPageFiles(v->folder.path(), QStringLiteral("long"), 4, 400, document);
    }
    for (Variant* v : variants)
        v->Time(v->inputs.mid(0, 2));
    for (auto it = std::rbegin(variants); it != std::rend(variants); ++it)
        (*it)->Time((*it)->inputs.mid(2));
    out << "one 400-page file, 4 runs each:\n";
    print(4);
    for (const Variant* v : variants)
        ok = ok && v->protectedFiles == 4;

    out << "start-up archive:          " << (archived ? "made" : "NOT made") << " in " << Fixed(makingMs, 0)
        << " ms (one plain engine run: " << Fixed(oneRunMs, 0) << " ms); checked before each job in "
        << Fixed(checkingMs, 1) << " ms\n";
    out << "targets:                   engine kept at most 0.25 of the plain loop on one-page files\n";
    out << "peak memory:               " << PeakKiB(RUSAGE_SELF) << " KiB this process, "
        << PeakKiB(RUSAGE_CHILDREN) << " KiB largest engine process run on its own\n";
    return ok ? 0 : 1;
}
