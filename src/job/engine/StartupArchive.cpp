#include "StartupArchive.h"

#include "FileOps.h"
#include "JavaOptions.h"
#include "JobLog.h"
#include "OutputCheck.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

const QString Prefix = QStringLiteral("engine-");
const QString Suffix = QStringLiteral(".jsa");
const QString ChecksumSuffix = QStringLiteral(".sha256");
const QString NewSuffix = QStringLiteral(".new");
// The first bytes of a dynamic class-data archive; a file cut short before them is no archive.
const QByteArray DynamicArchiveMagic("\xa8\xab\x0b\xf0", 4);
constexpr qint64 SmallestArchive = 64 * 1024;

void AddStamp(QCryptographicHash& hash, const QString& path)
{
    const QFileInfo file(path);
    hash.addData(QFile::encodeName(file.canonicalFilePath()));
    hash.addData(QByteArray::number(file.size()) + ' ' +
                 QByteArray::number(file.lastModified().toMSecsSinceEpoch()) + '\n');
}

QByteArray ChecksumOf(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex();
}

bool ChecksumMatches(const QString& archive)
{
    QFile stored(archive + ChecksumSuffix);
    if (!stored.open(QIODevice::ReadOnly))
        return false;
    const QByteArray expected = stored.readAll().trimmed();
    return !expected.isEmpty() && ChecksumOf(archive) == expected;
}

bool LooksWhole(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.size() >= SmallestArchive &&
           file.read(4) == DynamicArchiveMagic;
}

// Removes archives of other keys and anything half-made.
void RemoveOthers(const QString& cacheFolder, const QString& archive)
{
    static const QRegularExpression Ours(QStringLiteral(R"(^engine-[0-9a-f]{16}\.jsa(\.sha256|\.new)?$)"));
    const QString keep = QFileInfo(archive).fileName();
    for (const QString& name : QDir(cacheFolder).entryList(QDir::Files | QDir::Hidden)) {
        if (Ours.match(name).hasMatch() && name != keep && name != keep + ChecksumSuffix)
            (void)QFile::remove(cacheFolder + QLatin1Char('/') + name); // a leftover is tried again next job
    }
}

// A one-page document of the program's own, so that making the archive never puts a user's file at risk.
bool WriteSampleDocument(const QString& path)
{
    try {
        QPDF pdf;
        pdf.emptyPDF();
        QPDFObjectHandle page = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] /Resources << /Font << /F1 << "
                                    "/Type /Font /Subtype /Type1 "
                                    "/BaseFont /Helvetica >> >> >> >>"));
        page.replaceKey("/Contents",
                        QPDFObjectHandle::newStream(&pdf, "BT /F1 12 Tf 20 100 Td (Sealwright) Tj ET"));
        QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
        // The writer keeps the name it is given, not a copy.
        const QByteArray name = QFile::encodeName(path);
        QPDFWriter writer(pdf, name.constData());
        writer.write();
        return true;
    } catch (const std::exception& e) {
        qCInfo(lcJob, "no sample document for a start-up archive: %s", e.what());
        return false; // no sample, no archive: the job runs without one
    }
}

bool Make(const QString& launcher, const QString& archive, const QString& workingFolder,
          const EngineRunner& runEngine, std::chrono::milliseconds timeLimit)
{
    const QString document = workingFolder + QStringLiteral("/archive-sample.pdf");
    const QString copy = workingFolder + QStringLiteral("/archive-sample-copy.pdf");
    const QString written = archive + NewSuffix;
    const auto cleanup = qScopeGuard([&] {
        for (const QString& path : {document, copy, written})
            (void)QFile::remove(path); // in the job's own folders, which are cleared again anyway
    });
    if (!WriteSampleDocument(document))
        return false;
    // Both passwords and every right, so that the archive holds what ordinary runs load.
    ProtectionSettings settings;
    settings.OwnerPassword = QStringLiteral("sealwright-owner");
    settings.UserPassword = QStringLiteral("sealwright-user");
    settings.Permissions = PermissionSet::fromInt(0xFF);
    EngineOptions options;
    options.workingFolder = workingFolder;
    options.timeLimit = timeLimit;
    options.environment << JavaOptions::ToolOptionsEntry(true, {JavaOptions::WriteArchiveAtExit(written)});
    const auto run = runEngine(CommandLine::BuildEngineCommand(launcher, document, copy, settings), options);
    if (!run || !run->succeeded() || !OutputCheck::IsProtectedCopyOf(copy, document, settings) ||
        !LooksWhole(written)) {
        qCInfo(lcJob) << "no start-up archive made; the engine starts without one";
        return false;
    }
    const QByteArray checksum = ChecksumOf(written);
    QSaveFile stored(archive + ChecksumSuffix);
    if (checksum.isEmpty() || !stored.open(QIODevice::WriteOnly) || stored.write(checksum + '\n') < 0 ||
        !stored.commit()) {
        qCInfo(lcJob) << "start-up archive checksum not stored:" << stored.errorString();
        return false;
    }
    if (FileOps::RenameNoReplace(written, archive).result != FileOps::RenameResult::Done) {
        (void)QFile::remove(archive + ChecksumSuffix); // no archive, no checksum: the next job makes both
        return false;
    }
    return true;
}

} // namespace

namespace StartupArchive {

QString CacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/sealwright");
}

QString KeyFor(const QString& launcher)
{
    QFile file(launcher);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray script = file.read(1 << 16);
    const QString text = QString::fromUtf8(script);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(script);
    hash.addData(qgetenv("JAVA_TOOL_OPTIONS") + '\n');

    // The runtime: an absolute .../bin/java the launcher names, else the one on the search path.
    static const QRegularExpression NamedRuntime(QStringLiteral(R"((/[^\s"':;=]*/bin/java)(?![\w.-]))"));
    const QRegularExpressionMatch named = NamedRuntime.match(text);
    const QString java =
        named.hasMatch() ? named.captured(1) : QStandardPaths::findExecutable(QStringLiteral("java"));
    const QFileInfo runtime(QFileInfo(java).canonicalFilePath());
    if (java.isEmpty() || !runtime.isFile())
        return {};
    QDir home = runtime.dir();
    home.cdUp();
    AddStamp(hash, runtime.filePath());
    QFile release(home.filePath(QStringLiteral("release")));
    if (release.open(QIODevice::ReadOnly))
        hash.addData(release.readAll());
    for (const char* part : {"lib/modules", "lib/server/libjvm.so", "lib/server/classes.jsa"})
        AddStamp(hash, home.filePath(QString::fromLatin1(part)));

    static const QRegularExpression Jar(QStringLiteral(R"(/[^\s:"'$]+\.jar)"));
    for (auto it = Jar.globalMatch(text); it.hasNext();)
        AddStamp(hash, it.next().captured());
    return QString::fromLatin1(hash.result().toHex().left(16));
}

std::optional<QString> Prepare(const QString& launcher, const QString& cacheFolder,
                               const QString& workingFolder, const EngineRunner& runEngine,
                               std::chrono::milliseconds timeLimit)
{
    const QString key = KeyFor(launcher);
    if (key.isEmpty() || !QDir().mkpath(cacheFolder)) {
        qCInfo(lcJob) << "no start-up archive: runtime not found or cache folder not made:" << cacheFolder;
        return std::nullopt;
    }
    const QString archive = cacheFolder + QLatin1Char('/') + Prefix + key + Suffix;
    // The Java runtime splits its option variable at blanks.
    if (archive.contains(QRegularExpression(QStringLiteral(R"([\s"'])"))))
        return std::nullopt;
    RemoveOthers(cacheFolder, archive);
    if (QFileInfo::exists(archive)) {
        if (ChecksumMatches(archive))
            return archive;
        qCInfo(lcJob) << "start-up archive does not match its checksum; discarded:" << archive;
        Discard(archive);
        return std::nullopt;
    }
    if (Make(launcher, archive, workingFolder, runEngine, timeLimit))
        return archive;
    return std::nullopt;
}

void Discard(const QString& archive)
{
    // A file that cannot be removed fails its checksum again at the next job.
    (void)QFile::remove(archive);
    (void)QFile::remove(archive + ChecksumSuffix);
}

} // namespace StartupArchive
