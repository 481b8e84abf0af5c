// The program's own engine against the Java engine and against qpdf itself: 50 one-page files and
// one 400-page file, real pages (a Debian manual's), through the batch run with the own engine (AES-256,
// every check on) served by one engine process for the job and started once per file, one job for each
// file, a plain loop of the Java engine, and a plain loop of `qpdf --encrypt U O 256 --`; three rounds,
// each half early and half late (A B C D E E D C B A). Then the own engine's peak memory on a 400-page file
// and on 100 MB files; its, the whole job's and qpdf's on three large files, with the job's time and qpdf's;
// its accept/refuse decisions beside the Java engine's on every kind of file the tests make, and its copy of
// a damaged table. Usage: BenchOwnEngine
#include "BatchRun.h"
#include "BuildSettings.h"
#include "CommandLine.h"
#include "EngineProcess.h"
#include "OutputCheck.h"
#include "OutputNames.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>
#include <tuple>

namespace {

const QString OwnEngine =
    QString::fromUtf8(BuildSettings::BuildFolder) + QStringLiteral("/sealwright-engine");

ProtectionSettings Aes256Settings()
{
    ProtectionSettings settings = Settings(QStringLiteral("所有者-owner"), QStringLiteral("读者-user"),
                                           Permission::Printing | Permission::CopyContents);
    settings.Encryption = EncryptionMethod::Aes256;
    return settings;
}

struct Variant
{
    QString name;
    std::function<int(const FileList&)> protect;
    double seconds = 0;
    int protectedFiles = 0;
};

// Real pages: a Debian manual's, one file for each `pages` of them.
QString g_document;
FileList Copies(const QString& folder, const QString& tag, int count, int pages)
{
    return RealPageFiles(folder, tag, count, pages, g_document);
}

bool RunsClean(const EngineCommand& command)
{
    const auto run = EngineProcess::RunAndWait(command, {{}, {}, std::chrono::seconds(30)});
    return run && run->succeeded();
}

// Times each variant on its own copies of the files, first half A B C, second half C B A.
void Measure(QList<Variant>& variants, const QString& folder, const QString& tag, int count, int pages)
{
    QList<FileList> inputs;
    for (qsizetype v = 0; v < variants.size(); ++v) {
        QDir(folder + QStringLiteral("/") + tag + QString::number(v)).removeRecursively();
        QDir(folder).mkdir(tag + QString::number(v));
        inputs << Copies(folder + QStringLiteral("/") + tag + QString::number(v), tag, count, pages);
    }
    const auto time = [&](qsizetype v, const FileList& part) {
        QElapsedTimer timer;
        timer.start();
        variants[v].protectedFiles += variants[v].protect(part);
        variants[v].seconds += timer.nsecsElapsed() / 1e9;
    };
    const qsizetype half = count / 2;
    for (qsizetype v = 0; v < variants.size(); ++v)
        time(v, inputs[v].mid(0, half));
    for (qsizetype v = variants.size() - 1; v >= 0; --v)
        time(v, inputs[v].mid(half));
}

// A PDF of about `mebibytes` MiB whose pages each show one picture of `perPicture` MiB (as a scan
// is), written without Qt's help to keep the bench's own memory small.
// A scan: one page for each picture of `pictures` MiB. With `lying`, the first picture's /Length
// says 1, as some broken writers leave it.
void WritePicturesPdf(const QString& path, const QList<int>& pictures, bool lying = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const qsizetype pages = pictures.size();
    QList<qint64> offsets;
    // As a scan's JPEG pictures are: nothing left to compress, kept as they are by every writer.
    quint64 state = 0x9E3779B97F4A7C15ull;
    const auto noise = [&state](qsizetype size) {
        QByteArray picture(size, '\0');
        for (qsizetype i = 0; i < picture.size(); ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            picture[i] = char(state);
        }
        return picture;
    };
    const auto object = [&](const QByteArray& body) {
        offsets << file.pos();
        file.write(QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n");
    };
    file.write("%PDF-1.7\n");
    // 1 catalog, 2 pages, then picture, contents and page for each page.
    QByteArray kids;
    for (qsizetype p = 0; p < pages; ++p)
        kids += QByteArray::number(5 + 3 * p) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
    for (qsizetype p = 0; p < pages; ++p) {
        const QByteArray n = QByteArray::number(3 + 3 * p);
        const QByteArray picture = noise(qsizetype(pictures[p]) << 20);
        const QByteArray length = lying && p == 0 ? QByteArray("1") : QByteArray::number(picture.size());
        object("<< /Type /XObject /Subtype /Image /Width 1024 /Height " +
               QByteArray::number(pictures[p] * 1024 / 3) +
               " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " + length +
               " >>\nstream\n" + picture + "\nendstream");
        const QByteArray contents = "q 612 0 0 792 0 0 cm /Im Do Q";
        object("<< /Length " + QByteArray::number(contents.size()) + " >>\nstream\n" + contents +
               "\nendstream");
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im " + n +
               " 0 R >> >> /Contents " + QByteArray::number(4 + 3 * p) + " 0 R >>");
    }
    const qint64 table = file.pos();
    file.write("xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n");
    for (const qint64 offset : offsets)
        file.write(QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n");
    file.write("trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) +
               " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n");
}

void WriteScanPdf(const QString& path, int mebibytes, int perPicture)
{
    WritePicturesPdf(path, QList<int>(std::max(1, mebibytes / perPicture), perPicture));
}

// The peak memory of `program` with `arguments` and every process below it that it waited for, as
// /usr/bin/time reads it, in KiB; -1 when it failed.
long TreePeakKiB(const QString& program, const QStringList& arguments)
{
    QProcess time;
    time.start(QStringLiteral("/usr/bin/time"),
               QStringList{QStringLiteral("-f"), QStringLiteral("%M"), program} << arguments);
    time.waitForFinished(600000);
    const QList<QByteArray> lines = time.readAllStandardError().trimmed().split('\n');
    // qpdf ends with 3 where it warned (a repaired file) and still wrote the copy.
    return time.exitCode() == 0 || time.exitCode() == 3 ? lines.last().toLong() : -1;
}

// The peak memory of the own engine protecting `input`, in KiB, measured by a process of its own.
long EnginePeakKiB(const QString& input, const QString& output, const ProtectionSettings& settings)
{
    QProcess time;
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("%M"), OwnEngine};
    for (const EngineArgument& a : CommandLine::BuildEngineCommand(OwnEngine, input, output, settings).mid(1))
        arguments << a.text; // the bench's own passwords, typed nowhere else
    time.start(QStringLiteral("/usr/bin/time"), arguments);
    time.waitForFinished(600000);
    const QList<QByteArray> lines = time.readAllStandardError().trimmed().split('\n');
    QFile::remove(output);
    return time.exitCode() == 0 ? lines.last().toLong() : -1;
}

QString Fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString Decision(const QString& engine, const QString& input, const QString& output)
{
    QFile::remove(output);
    const auto run = EngineProcess::RunAndWait(
        CommandLine::BuildEngineCommand(engine, input, output, Settings(QStringLiteral("o"), QString())),
        {{}, {}, std::chrono::seconds(20)});
    if (!run)
        return QStringLiteral("not started");
    if (run->timedOut)
        return QStringLiteral("ran out of time");
    return run->succeeded() ? QStringLiteral("protects")
                            : QStringLiteral("refuses (%1)").arg(run->exitStatus);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const ScopedDataHome home;
    QTemporaryDir folder;
    const ProtectionSettings settings = Aes256Settings();
    const QString java = InstalledEngine();

    g_document = RealDocument(folder.path());
    out << "pages of " << g_document << "\n";
    // The own engine's peak memory, measured before any other child runs: the largest child so far.
    (void)QFile::copy(Copies(folder.path(), QStringLiteral("big-source"), 1, 400).first(),
                      folder.filePath(QStringLiteral("big.pdf")));
    ProtectionSettings literal = settings;
    (void)RunsClean(CommandLine::BuildEngineCommand(OwnEngine, folder.filePath(QStringLiteral("big.pdf")),
                                                    folder.filePath(QStringLiteral("big-out.pdf")), literal));
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const long ownPeakKiB = usage.ru_maxrss;

    const auto makeVariants = [&] {
        return QList<Variant>{
            {QStringLiteral("batch, own engine AES-256"),
             [&](const FileList& files) {
                 BatchOptions options;
                 options.ownEngine = {OwnEngine, false};
                 return Batch::RunBatch(settings, files, {}, options).protectedFiles();
             }},
            {QStringLiteral("batch, own engine once per file"),
             [&](const FileList& files) {
                 BatchOptions options;
                 options.ownEngine = {OwnEngine, false};
                 options.serveOwnEngine = false;
                 return Batch::RunBatch(settings, files, {}, options).protectedFiles();
             }},
            {QStringLiteral("one-file jobs, own engine AES-256"),
             [&](const FileList& files) {
                 BatchOptions options;
                 options.ownEngine = {OwnEngine, false};
                 int ok = 0;
                 for (const QString& f : files)
                     ok += Batch::RunBatch(settings, {f}, {}, options).protectedFiles();
                 return ok;
             }},
            {QStringLiteral("plain loop, Java engine"),
             [&](const FileList& files) {
                 int ok = 0;
                 for (const QString& f : files)
                     ok += RunsClean(CommandLine::BuildEngineCommand(
                         java, f, f + QStringLiteral(".out"),
                         Settings(QStringLiteral("owner"), QStringLiteral("user"))));
                 return ok;
             }},
            {QStringLiteral("plain loop, qpdf --encrypt 256"),
             [&](const FileList& files) {
                 int ok = 0;
                 for (const QString& f : files)
                     ok += RunsClean(
                         PlainCommand({QStringLiteral("/usr/bin/qpdf"), QStringLiteral("--encrypt"),
                                       QStringLiteral("user"), QStringLiteral("owner"), QStringLiteral("256"),
                                       QStringLiteral("--"), f, f + QStringLiteral(".out")}));
                 return ok;
             }},
        };
    };
    bool ok = true;
    for (auto [tag, count, pages] :
         {std::tuple{QStringLiteral("small"), 50, 1}, std::tuple{QStringLiteral("large"), 2, 400}}) {
        QList<Variant> variants = makeVariants();
        constexpr int Rounds = 3;
        for (int round = 0; round < Rounds; ++round)
            Measure(variants, folder.path(), tag, count, pages);
        count *= Rounds;
        out << count << (pages == 1 ? " one-page files" : " runs on one 400-page file") << " in " << Rounds
            << " rounds:\n";
        for (const Variant& v : variants) {
            out << QStringLiteral("  %1 %2 s (%3 ms a file, %4 protected)\n")
                       .arg(v.name + QLatin1Char(':'), -34)
                       .arg(Fixed(v.seconds, 2))
                       .arg(Fixed(v.seconds / count * 1000, 0))
                       .arg(v.protectedFiles);
            ok = ok && v.protectedFiles == count;
        }
        out << "  own batch / Java loop " << Fixed(variants[0].seconds / variants[3].seconds, 3)
            << ", own batch / qpdf loop " << Fixed(variants[0].seconds / variants[4].seconds, 3)
            << (pages == 1 ? " (target at most 1.0)" : " (target at most 1.5)")
            << ", once per file / qpdf loop " << Fixed(variants[1].seconds / variants[4].seconds, 3)
            << ", one-file jobs / qpdf loop " << Fixed(variants[2].seconds / variants[4].seconds, 3)
            << " (target at most 1.5)\n";
    }
    out << "own engine peak memory, 400 pages: " << ownPeakKiB << " KiB\n";
    for (const auto& [name, perPicture] : {std::pair{QStringLiteral("100 pictures of 1 MiB"), 1},
                                           std::pair{QStringLiteral("one picture of 100 MiB"), 100}}) {
        const QString scan = folder.filePath(QStringLiteral("scan.pdf"));
        WriteScanPdf(scan, 100, perPicture);
        const long peak = EnginePeakKiB(scan, folder.filePath(QStringLiteral("scan-out.pdf")), settings);
        const double input = QFileInfo(scan).size() / 1024.0;
        out << "own engine peak memory, 100 MB file, " << name << ": " << peak << " KiB, "
            << Fixed(peak / input, 2) << "x the input (target at most 1.2)\n";
        QFile::remove(scan);
    }
    // Three large files: the own engine alone, the whole job (the command-line program, its engine
    // and its checker) and qpdf itself on the same input, A B C C B A, each the larger of its two.
    {
        const QString passwordFile = folder.filePath(QStringLiteral("owner-password"));
        WriteFile(passwordFile, "owner\n");
        const QString cli = QString::fromUtf8(BuildSettings::BuildFolder) + QStringLiteral("/sealwright-cli");
        QList<int> mixed(20, 7);
        mixed << 9;
        for (const auto& [name, pictures, lying] :
             {std::tuple{QStringLiteral("a 100 MB scan, one picture"), QList<int>{100}, false},
              std::tuple{QStringLiteral("twenty 7 MiB pictures and one of 9 MiB"), mixed, false},
              std::tuple{QStringLiteral("a 100 MiB picture whose /Length says 1"), QList<int>{100}, true}}) {
            const QString input = folder.filePath(QStringLiteral("large.pdf"));
            WritePicturesPdf(input, pictures, lying);
            const double inputKiB = QFileInfo(input).size() / 1024.0;
            long engine = 0;
            long job = 0;
            long qpdf = 0;
            double jobSeconds = 0;
            double qpdfSeconds = 0;
            QElapsedTimer timer;
            const auto runEngine = [&] {
                engine = std::max(
                    engine, EnginePeakKiB(input, folder.filePath(QStringLiteral("large-out.pdf")), settings));
            };
            const auto runJob = [&] {
                QDir(folder.filePath(QStringLiteral("large-job"))).removeRecursively();
                timer.start();
                job = std::max(
                    job, TreePeakKiB(cli, {QStringLiteral("protect"), QStringLiteral("--owner-password-file"),
                                           passwordFile, QStringLiteral("--encryption"),
                                           QStringLiteral("aes256"), QStringLiteral("--output-folder"),
                                           folder.filePath(QStringLiteral("large-job")), input}));
                jobSeconds += timer.nsecsElapsed() / 1e9;
            };
            const auto runQpdf = [&] {
                timer.start();
                qpdf = std::max(
                    qpdf, TreePeakKiB(QStringLiteral("qpdf"),
                                      {QStringLiteral("--encrypt"), QStringLiteral("reader"),
                                       QStringLiteral("owner"), QStringLiteral("256"), QStringLiteral("--"),
                                       input, folder.filePath(QStringLiteral("large-qpdf.pdf"))}));
                qpdfSeconds += timer.nsecsElapsed() / 1e9;
            };
            runEngine();
            runJob();
            runQpdf();
            runQpdf();
            runJob();
            runEngine();
            const long bound = std::max(long(inputKiB * 1.3), qpdf + 64 * 1024);
            out << name << " (" << Fixed(inputKiB / 1024, 0) << " MiB): own engine " << engine
                << " KiB, whole job " << job << " KiB, qpdf " << qpdf << " KiB; job / input "
                << Fixed(job / inputKiB, 2) << ", job / qpdf " << Fixed(double(job) / double(qpdf), 2)
                << " (target at most " << bound << " KiB); time, the command line's job "
                << Fixed(jobSeconds / 2, 2) << " s, qpdf " << Fixed(qpdfSeconds / 2, 2) << " s, job / qpdf "
                << Fixed(jobSeconds / qpdfSeconds, 2) << " (target at most 1.2)\n";
            ok = ok && job > 0 && job <= bound;
            QFile::remove(input);
            QFile::remove(folder.filePath(QStringLiteral("large-qpdf.pdf")));
        }
    }
    // A whole job on a 60 MB scan of one picture, engine included: the command-line program's peak
    // and its children's, as /usr/bin/time reads them.
    {
        const QString scan = folder.filePath(QStringLiteral("job/scan.pdf"));
        QDir(folder.path()).mkdir(QStringLiteral("job"));
        WriteScanPdf(scan, 60, 60);
        const double input = QFileInfo(scan).size() / 1024.0;
        const QString passwordFile = folder.filePath(QStringLiteral("password"));
        WriteFile(passwordFile, "owner\n");
        QProcess time;
        time.start(QStringLiteral("/usr/bin/time"),
                   {QStringLiteral("-f"), QStringLiteral("%M"),
                    QString::fromUtf8(BuildSettings::BuildFolder) + QStringLiteral("/sealwright-cli"),
                    QStringLiteral("protect"), QStringLiteral("--owner-password-file"), passwordFile,
                    QStringLiteral("--encryption"), QStringLiteral("aes256"), scan});
        time.waitForFinished(600000);
        const long peak = time.readAllStandardError().trimmed().split('\n').last().toLong();
        const bool protectedScan = time.readAllStandardOutput().startsWith("protected");
        out << "a job on a 60 MB scan of one picture: peak " << peak << " KiB, " << Fixed(peak / input, 2)
            << "x the file (target at most 1.3)" << (protectedScan ? "" : ", NOT PROTECTED") << "\n";
        ok = ok && protectedScan;
    }
    out << "\n";

    // The same decisions as the Java engine, file by file.
    struct Fixture
    {
        QString name;
        std::function<void(const QString&)> make;
    };
    const QList<Fixture> fixtures{
        {QStringLiteral("sample"), [](const QString& p) { WriteSamplePdf(p); }},
        {QStringLiteral("400 pages"), [](const QString& p) { WriteSamplePdf(p, QStringLiteral("p"), 400); }},
        {QStringLiteral("picture"), [](const QString& p) { WritePicturePdf(p); }},
        {QStringLiteral("picture entry at the font"),
         [](const QString& p) { WritePicturePdf(p, Damage::ImageEntryAtFont); }},
        {QStringLiteral("table not where it says"),
         [](const QString& p) { WritePicturePdf(p, Damage::StartXrefOff); }},
        {QStringLiteral("table that names itself"), [](const QString& p) { WriteLoopingPdf(p); }},
        {QStringLiteral("not a PDF"), [](const QString& p) { WriteFile(p, "no PDF at all"); }},
        {QStringLiteral("empty"), [](const QString& p) { WriteFile(p, {}); }},
        {QStringLiteral("cut in half"),
         [](const QString& p) {
             WriteSamplePdf(p);
             WriteFile(p, ReadAll(p).left(ReadAll(p).size() / 2));
         }},
        {QStringLiteral("user password"),
         [&](const QString& p) {
             WriteSamplePdf(p + QStringLiteral(".plain"));
             EncryptWithQpdf(p + QStringLiteral(".plain"), p, QStringLiteral("u"), QStringLiteral("o2"));
         }},
        {QStringLiteral("owner password only"),
         [&](const QString& p) {
             WriteSamplePdf(p + QStringLiteral(".plain"));
             EncryptWithQpdf(p + QStringLiteral(".plain"), p, QString(), QStringLiteral("o2"));
         }},
    };
    out << "decisions (Java engine / own engine):\n";
    for (const Fixture& fixture : fixtures) {
        const QString input = folder.filePath(QStringLiteral("fixture.pdf"));
        fixture.make(input);
        const QString javas = Decision(java, input, folder.filePath(QStringLiteral("java.pdf")));
        const QString ours = Decision(OwnEngine, input, folder.filePath(QStringLiteral("own.pdf")));
        out << QStringLiteral("  %1 %2 / %3%4\n")
                   .arg(fixture.name + QLatin1Char(':'), -28)
                   .arg(javas, ours,
                        javas.left(5) == ours.left(5) ? QString() : QStringLiteral("   <- differs"));
    }

    // A damaged table: the own engine's copy shows the pages as qpdf repairs them.
    const QString damaged = folder.filePath(QStringLiteral("damaged.pdf"));
    WritePicturePdf(damaged, Damage::ImageEntryAtFont);
    const QString copy = folder.filePath(QStringLiteral("damaged-copy.pdf"));
    const bool written = RunsClean(CommandLine::BuildEngineCommand(OwnEngine, damaged, copy, settings));
    const OutputCheck::Verdict verdict =
        OutputCheck::Check(copy, damaged, OutputCheck::ExpectationFor(settings, true));
    out << "\ndamaged table, picture entry at the font: own engine's copy "
        << (written && verdict.sound ? "shows the pages as qpdf repairs them" : "DIFFERS from qpdf's repair")
        << (verdict.inputRepaired ? " (the input needed repair)" : "") << "\n";
    return ok && verdict.sound ? 0 : 1;
}
