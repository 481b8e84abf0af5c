// How the copy check judges a broad set of PDFs made here: the installed engine protects each, and
// the check must pass every sound copy of an undamaged file (no false failures) and catch the
// copies the engine got wrong. Prints one line a file and the counts.
// Usage: BenchCheckCorpus [folder to keep the corpus in]
//
// Sources: Debian's own PDF documents under /usr/share/doc; manual pages set by groff and turned
// into PDF by Ghostscript; pages drawn by Qt's PDF writer (CJK text, pictures, gradients, links);
// the same rewritten by poppler's pdftocairo; qpdf-made variants of each (object streams,
// linearized, uncompressed, merged with shared resources, with an attachment); files written here
// with inherited boxes and rotation, shared fonts and pictures, forms and annotations; and damaged
// files of the kinds found in the wild (a broken cross-reference table, a table not where the file
// says or no pointer to it at all, a stream with a wrong length, an object stream an update
// overrides, a form whose fields are damaged). Tools that are missing leave their part out.
//
// Each damaged file goes through both engines: a copy that holds what the repaired original holds
// must pass (its original kept), and a copy the engine made of the same file with one word on its
// page changed must fail.
#include "BuildSettings.h"
#include "CommandLine.h"
#include "EngineProcess.h"
#include "OutputCheck.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextStream>

namespace {

struct Item
{
    QString path;
    bool damaged = false;
    QString changed; // for a damaged file: the same file with a word on its page changed
};

bool Run(const QString& program, const QStringList& arguments, const QString& stdoutFile = {})
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return false;
    QProcess process;
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
           (process.exitCode() == 0 || (program == QLatin1String("qpdf") && process.exitCode() == 3));
}

QByteArray Stream(const QByteArray& dict, const QByteArray& data)
{
    return "<< " + dict + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

// Three pages that inherit box, rotation and resources from the page tree, share one font and one
// picture, carry a filled-in form, a note with a pop-up, and a link to the last page.
QByteArray InheritedFormsAndAnnotations()
{
    const QByteArray pixels(16 * 16, '\x7f');
    QList<QByteArray> o{
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 11 0 R] /NeedAppearances true >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 300 400] /Rotate 90 "
        "/Resources << /Font << /F1 6 0 R >> /XObject << /Im 7 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /Contents 8 0 R /Annots [10 0 R 12 0 R 13 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /Contents 9 0 R /CropBox [10 10 290 390] /Annots [11 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /Contents 8 0 R /Rotate 0 /MediaBox [0 0 595 842] >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>",
        Stream(
            "/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceGray /BitsPerComponent 8",
            pixels),
        Stream("", "BT /F1 14 Tf 30 300 Td (shared content) Tj ET q 40 0 0 40 30 200 cm /Im Do Q"),
        Stream("", "BT /F1 10 Tf 30 300 Td (second page) Tj ET q 20 0 0 20 30 100 cm /Im Do Q"),
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Zhang San) /Rect [30 250 200 270] /P 3 0 R "
        "/DA (/Helv 10 Tf 0 g) >>",
        "<< /Type /Annot /Subtype /Widget /FT /Btn /T (agree) /V /Yes /AS /Yes /Rect [30 220 45 235] /P 4 0 "
        "R "
        "/MK << >> >>",
        "<< /Type /Annot /Subtype /Text /Rect [200 300 220 320] /Contents (a note) /Popup 14 0 R /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Link /Rect [30 30 120 50] /Border [0 0 0] /Dest [5 0 R /Fit] >>",
        "<< /Type /Annot /Subtype /Popup /Rect [220 300 320 360] /Parent 12 0 R >>",
    };
    return AssemblePdf(o);
}

void DrawWithQt(const QString& path, bool links)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A5));
    writer.setTitle(QStringLiteral("corpus"));
    if (links) {
        QTextDocument doc;
        doc.setHtml(
            QStringLiteral("<h1>标题 Title</h1><p>正文 text with <a href='https://example.com/'>a link</a>"
                           " and <b>bold</b> and <i>italic</i>.</p>")
                .repeated(30));
        doc.print(&writer);
        return;
    }
    QPainter p(&writer);
    QImage picture(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 4, 128));
    for (int page = 0; page < 3; ++page) {
        if (page)
            writer.newPage();
        QLinearGradient gradient(0, 0, 2000, 2000);
        gradient.setColorAt(0, Qt::yellow);
        gradient.setColorAt(1, Qt::blue);
        p.fillRect(QRect(100, 100, 2000, 1000), gradient);
        p.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 20));
        p.drawText(200, 1600, QStringLiteral("第 %1 页：中文与 English").arg(page + 1));
        p.drawImage(QRect(200, 2000, 1200, 1200), picture);
    }
}

// The same file with `word` on its page replaced by a word as long: every offset stays right, so the
// damage is the same and only what the page shows differs.
QString WithWordChanged(const QString& path, const QByteArray& word)
{
    QByteArray bytes = ReadAll(path);
    QByteArray other = word;
    other[0] = other[0] == 'X' ? 'Y' : 'X';
    if (!bytes.contains("(" + word + ")"))
        return {};
    bytes.replace("(" + word + ")", "(" + other + ")");
    const QString changed = QString(path).replace(QStringLiteral(".pdf"), QStringLiteral("-changed.pdf"));
    WriteFile(changed, bytes);
    return changed;
}

// A one-page form whose fields are damaged: one is no dictionary, one is its own kid.
QByteArray DamagedForm()
{
    return AssemblePdf({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R 7 0 R] >> >>",
                        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                        "/Resources << /Font << /F1 5 0 R >> >> >>",
                        Stream("", "BT /F1 12 Tf 20 150 Td (picture) Tj ET"),
                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", "42",
                        "<< /T (name) /FT /Tx /V (Ann) /Kids [7 0 R] >>"});
}

// `base` with its objects in an object stream, and an update appended that overrides the catalog,
// which sits in that object stream, with a value of its own.
bool WriteOverriddenObjectStream(const QString& base, const QString& out)
{
    const QString packed = out + QStringLiteral(".packed");
    if (!Run(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), base, packed}))
        return false;
    QByteArray bytes = ReadAll(packed);
    const auto removePacked = qScopeGuard([&] { QFile::remove(packed); });
    const qsizetype start = bytes.lastIndexOf("startxref\n") + 10;
    const QByteArray previous = bytes.mid(start, bytes.indexOf('\n', start) - start);
    const qsizetype sizeAt = bytes.lastIndexOf("/Size ");
    const int size = bytes.mid(sizeAt + 6, 12).split(' ').first().split('/').first().toInt();
    const qsizetype rootAt = bytes.lastIndexOf("/Root ");
    const QByteArray root = bytes.mid(rootAt + 6, 12).split(' ').first();
    // The catalog as it stands, with one private value more.
    const QString shown = out + QStringLiteral(".catalog");
    if (!Run(QStringLiteral("qpdf"), {QStringLiteral("--show-object=") + QString::fromLatin1(root), packed},
             shown))
        return false;
    QByteArray dictionary = ReadAll(shown).trimmed();
    QFile::remove(shown);
    dictionary.chop(2);
    const QByteArray catalog = root + " 0 obj\n" + dictionary +
                               " /PieceInfo << /Private << /Data (kept by the update) >> >> >>\nendobj\n";
    // The catalog sits in the object stream; the update gives it a new version of its own.
    const qsizetype at = bytes.size();
    bytes += catalog;
    const qsizetype table = bytes.size();
    bytes += "xref\n0 1\n0000000000 65535 f \n" + root + " 1\n" +
             QByteArray::number(at).rightJustified(10, '0') + " 00000 n \ntrailer\n<< /Size " +
             QByteArray::number(size) + " /Root " + root + " 0 R /Prev " + previous + " >>\nstartxref\n" +
             QByteArray::number(table) + "\n%%EOF\n";
    WriteFile(out, bytes);
    return true;
}

QList<Item> MakeCorpus(const QString& folder)
{
    QList<Item> items;
    QStringList bases;
    for (const QString& root : {QStringLiteral("/usr/share/doc")}) {
        QDirIterator it(root, {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString copy =
                folder + QStringLiteral("/debian-") + it.next().section(QLatin1Char('/'), -1);
            if (QFile::copy(it.filePath(), copy))
                bases << copy;
        }
    }
    for (const char* page : {"ls", "bash", "tar", "find", "sed", "grep", "qpdf", "ssh", "apt-get", "dpkg"}) {
        const QString ps = folder + QStringLiteral("/man-%1.ps").arg(QLatin1String(page));
        const QString pdf = folder + QStringLiteral("/man-%1.pdf").arg(QLatin1String(page));
        if (Run(QStringLiteral("man"), {QStringLiteral("-t"), QLatin1String(page)}, ps) &&
            Run(QStringLiteral("ps2pdf"), {ps, pdf}))
            bases << pdf;
        QFile::remove(ps);
    }
    DrawWithQt(folder + QStringLiteral("/qt-drawn.pdf"), false);
    DrawWithQt(folder + QStringLiteral("/qt-text.pdf"), true);
    bases << folder + QStringLiteral("/qt-drawn.pdf") << folder + QStringLiteral("/qt-text.pdf");
    WriteFile(folder + QStringLiteral("/inherited-forms-annots.pdf"), InheritedFormsAndAnnotations());
    bases << folder + QStringLiteral("/inherited-forms-annots.pdf");
    WriteSamplePdf(folder + QStringLiteral("/sample-400.pdf"), QStringLiteral("page"), 400);
    WritePicturePdf(folder + QStringLiteral("/picture.pdf"));
    bases << folder + QStringLiteral("/sample-400.pdf") << folder + QStringLiteral("/picture.pdf");
    for (const QString& base : QStringList(bases)) {
        const QString cairo = QString(base).replace(QStringLiteral(".pdf"), QStringLiteral("-cairo.pdf"));
        if (!base.contains(QStringLiteral("400")) &&
            Run(QStringLiteral("pdftocairo"), {QStringLiteral("-pdf"), base, cairo}))
            bases << cairo;
    }
    for (const QString& base : bases) {
        items.append({base, false, {}});
        const auto variant = [&](const QString& suffix, const QStringList& options) {
            const QString out =
                QString(base).replace(QStringLiteral(".pdf"), suffix + QStringLiteral(".pdf"));
            if (Run(QStringLiteral("qpdf"), options + QStringList{base, out}))
                items.append({out, false, {}});
        };
        variant(QStringLiteral("-objstm"), {QStringLiteral("--object-streams=generate")});
        variant(QStringLiteral("-linear"), {QStringLiteral("--linearize")});
        variant(QStringLiteral("-plain"),
                {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable")});
        variant(QStringLiteral("-attached"),
                {QStringLiteral("--add-attachment"), bases.first(), QStringLiteral("--")});
        const QString merged = QString(base).replace(QStringLiteral(".pdf"), QStringLiteral("-merged.pdf"));
        if (!base.contains(QStringLiteral("400")) &&
            Run(QStringLiteral("qpdf"), {QStringLiteral("--empty"), QStringLiteral("--pages"), base, base,
                                         QStringLiteral("--"), merged}))
            items.append({merged, false, {}});
    }
    // Damaged files: readers repair them; an engine may read another object for one.
    const auto damaged = [&](const QString& name, const std::function<void(const QString&)>& make) {
        const QString path = folder + QStringLiteral("/damaged-") + name + QStringLiteral(".pdf");
        make(path);
        if (QFileInfo::exists(path))
            items.append({path, true, WithWordChanged(path, "picture")});
    };
    damaged(QStringLiteral("image-at-font"),
            [](const QString& p) { WritePicturePdf(p, Damage::ImageEntryAtFont); });
    damaged(QStringLiteral("startxref-off"),
            [](const QString& p) { WritePicturePdf(p, Damage::StartXrefOff); });
    damaged(QStringLiteral("no-startxref"), [](const QString& p) {
        WritePicturePdf(p);
        const QByteArray bytes = ReadAll(p);
        WriteFile(p, bytes.left(bytes.lastIndexOf("startxref")));
    });
    damaged(QStringLiteral("wrong-length"), [](const QString& p) {
        WritePicturePdf(p);
        QByteArray bytes = ReadAll(p);
        // The page's content stream says it is 25 bytes longer than it is.
        const qsizetype at = bytes.indexOf("/Length ", bytes.indexOf("5 0 obj"));
        const qsizetype end = bytes.indexOf(' ', at + 8);
        const int length = bytes.mid(at + 8, end - at - 8).toInt();
        bytes.replace(at + 8, end - at - 8,
                      QByteArray::number(length + 25).rightJustified(end - at - 8, '0'));
        WriteFile(p, bytes);
    });
    damaged(QStringLiteral("form-fields"), [](const QString& p) { WriteFile(p, DamagedForm()); });
    damaged(QStringLiteral("object-stream-update"), [&](const QString& p) {
        const QString base = p + QStringLiteral(".base.pdf");
        WritePicturePdf(base);
        if (!WriteOverriddenObjectStream(base, p))
            QFile::remove(p);
        QFile::remove(base);
    });
    for (const QString& base : QStringList(bases).mid(0, 6)) {
        QByteArray bytes = ReadAll(base);
        const QString cut = QString(base).replace(QStringLiteral(".pdf"), QStringLiteral("-no-table.pdf"));
        const qsizetype table = bytes.lastIndexOf("startxref");
        if (table > 0) {
            WriteFile(cut, bytes.left(table) + "startxref\n999999\n%%EOF\n");
            items.append({cut, true, {}});
        }
    }
    return items;
}

struct Counts
{
    int sound = 0, falseFailures = 0, refused = 0, caught = 0, repaired = 0, damagedPassed = 0;
    int changedCaught = 0, changedPassed = 0;
    double checkMs = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QDir().mkpath(folder);
    const QList<Item> corpus = MakeCorpus(folder);
    const ProtectionSettings settings = Settings(QStringLiteral("owner-pw"), QStringLiteral("user-pw"),
                                                 Permission::Printing | Permission::FillIn);
    const QList<std::pair<QString, QString>> engines{
        {QStringLiteral("Java engine"), InstalledEngine()},
        {QStringLiteral("own engine"),
         QString::fromUtf8(BuildSettings::BuildFolder) + QStringLiteral("/sealwright-engine")}};
    const QString copy = folder + QStringLiteral("/copy.pdf");
    // The engine's copy of `input`, checked against `original`; nothing when the engine refused.
    const auto protectAndCheck = [&](const QString& engine, const QString& input, const QString& original,
                                     Counts& counts) -> std::optional<OutputCheck::Verdict> {
        QFile::remove(copy);
        const auto run =
            EngineProcess::RunAndWait(CommandLine::BuildEngineCommand(engine, input, copy, settings),
                                      {{}, {}, std::chrono::seconds(60)});
        if (!run || !run->succeeded())
            return std::nullopt;
        QElapsedTimer timer;
        timer.start();
        const OutputCheck::Verdict verdict = OutputCheck::Check(
            copy, original, OutputCheck::ExpectationFor(settings, engine != InstalledEngine()));
        counts.checkMs += timer.nsecsElapsed() / 1e6;
        return verdict;
    };
    bool ok = true;
    for (const auto& [engineName, engine] : engines) {
        Counts counts;
        out << "== " << engineName << "\n";
        for (const Item& item : corpus) {
            const auto verdict = protectAndCheck(engine, item.path, item.path, counts);
            QString verdictText;
            if (!verdict) {
                ++counts.refused;
                verdictText = QStringLiteral("engine refused");
            } else {
                if (verdict->sound && verdict->inputRepaired)
                    ++counts.repaired;
                if (!item.damaged)
                    verdict->sound ? ++counts.sound : ++counts.falseFailures;
                else
                    verdict->sound ? ++counts.damagedPassed : ++counts.caught;
                verdictText = !verdict->sound ? QStringLiteral("CHECK FAILED")
                              : verdict->inputRepaired
                                  ? QStringLiteral("sound, input repaired: original kept")
                                  : QStringLiteral("sound");
            }
            // The same damage with a word changed on the page: that copy must never pass for this file.
            if (!item.changed.isEmpty()) {
                const auto changed = protectAndCheck(engine, item.changed, item.path, counts);
                if (changed && changed->sound)
                    ++counts.changedPassed;
                else if (changed)
                    ++counts.changedCaught;
                verdictText += !changed         ? QStringLiteral("; changed page: engine refused")
                               : changed->sound ? QStringLiteral("; changed page: PASSED")
                                                : QStringLiteral("; changed page: caught");
            }
            out << (item.damaged ? "damaged   " : "undamaged ") << QFileInfo(item.path).fileName() << ": "
                << verdictText << "\n";
            out.flush();
        }
        out << corpus.size() << " files; undamaged: " << counts.sound << " passed, " << counts.falseFailures
            << " false failures; damaged: " << counts.caught << " caught, " << counts.damagedPassed
            << " passed; " << counts.repaired << " passed with a repaired input (original kept); "
            << counts.refused
            << " refused by the engine; damaged with a word changed: " << counts.changedCaught << " caught, "
            << counts.changedPassed << " passed; check time "
            << QString::number(counts.checkMs / 1000, 'f', 1) << " s in all\n\n";
        ok = ok && counts.falseFailures == 0 && counts.changedPassed == 0;
    }
    return ok ? 0 : 1;
}
