/*
 * Builds small PDFs, workbooks and spreadsheets byte by byte, and runs qpdf, pdfinfo and system
 * tools to make, read back or hinder files for the tests. The PDF writers put their objects in a
 * list and pass it to one assembler, which works out the cross-reference table; damaged files come
 * from altering its numbers or its finished bytes. The qpdf readers share one runner that hands
 * over the password in a file, and one parser that turns its JSON into a report. The scoped
 * classes change the environment or mount a disk when constructed and undo it when destroyed, so
 * they must outlive the code that relies on them. A file that cannot be read or written ends the
 * test program through qFatal, while a missing right to mount is reported to the caller.
 */
#include "TestSupport.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include "BuildSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <unistd.h>
#include <vector>
#include <zlib.h>

// Each object's offset is noted just before its body is appended, so the table matches the bytes
// unless `damage` changes it. The header is 9 bytes long, so object 1 is at offset 9. An object's
// number is its list index plus one, and references inside the bodies must be written to fit that.
QByteArray AssemblePdf(const QList<QByteArray>& objects,
                       const std::function<void(QList<qsizetype>& offsets, qsizetype& xref)>& damage)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // `damage` runs once the bodies are laid out but before the table is written, so it can
    // falsify the recorded positions without moving any object. The table itself still goes at the
    // true end of the bodies; a changed `xref` only shows in the startxref number.
    qsizetype xref = pdf.size();
    if (damage)
        damage(offsets, xref);
    // The count is one more than the objects because entry 0 heads the list of free objects: six
    // objects give "0 7" here and /Size 7 in the trailer.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Entries have a fixed width of 20 bytes, line end included, since readers find an entry by
    // multiplying. Hence the padding to ten digits, the blank before the newline and the fixed
    // generation 00000.
    for (qsizetype off : offsets)
        pdf += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    return pdf + "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
}

EngineCommand PlainCommand(const QStringList& words)
{
    // The command is empty only while the first word is added, so that word becomes the Program
    // and the rest become Words. An empty list gives an empty command.
    EngineCommand command;
    for (const QString& word : words)
        command.append(
            {command.isEmpty() ? EngineArgument::Kind::Program : EngineArgument::Kind::Word, word});
    return command;
}

// `text` goes unescaped into a PDF string in parentheses, so it must hold no backslash or
// unbalanced parenthesis. Characters outside Latin-1 are lost in the conversion.
void WriteSamplePdf(const QString& path, const QString& text, int pages)
{
    // Objects: 1 catalog, 2 page tree, 3 font, then a page and its content for each page.
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", "",
                              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray kids;
    for (int page = 0; page < pages; ++page) {
        // Two objects are added per page, so page objects are 4, 6, 8 and so on, each followed by
        // its content stream: with three objects in the list the page is 4 and its content 5.
        const int pageObject = int(objects.size()) + 1;
        const QByteArray shown =
            pages == 1 ? text.toLatin1() : text.toLatin1() + " " + QByteArray::number(page + 1);
        const QByteArray content = "BT /F1 12 Tf 20 100 Td (" + shown + ") Tj ET";
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " +
                       QByteArray::number(pageObject + 1) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>";
        objects << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                       "\nendstream";
        kids += QByteArray::number(pageObject) + " 0 R ";
    }
    // The page tree was left empty above to keep its place as object 2; its list of kids is known
    // only now that the pages are numbered.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    WriteFile(path, AssemblePdf(objects));
}

// Only two MiB are ever compressed, whatever the size asked for; the rest is copies of the second
// one. Gives an empty array for a size below 1 or when zlib cannot start.
QByteArray FlateZeros(int mebibytes)
{
    const QByteArray zeros(1 << 20, '\0');
    z_stream z{};
    if (mebibytes < 1 || deflateInit(&z, 9) != Z_OK)
        return {};
    // Makes one deflate call and returns just the bytes it produced. A single 64 KiB buffer is
    // enough because a MiB of zeros shrinks to about 1 KiB. The calls share `z`, so their order is
    // the order of the stream.
    const auto deflated = [&z, &zeros](int flush) {
        QByteArray out(1 << 16, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        // Finishing feeds no more input; it only closes the stream.
        z.avail_in = flush == Z_FINISH ? 0 : uInt(zeros.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        (void)deflate(&z, flush);
        out.resize(out.size() - qsizetype(z.avail_out));
        return out;
    };
    // After a full flush nothing refers back, so every further MiB compresses to the same bytes.
    const QByteArray first = deflated(Z_FULL_FLUSH);
    // The first piece also carries the zlib header, so it may appear only once; this second piece
    // has none and is the one that can be repeated.
    const QByteArray next = deflated(Z_FULL_FLUSH);
    QByteArray tail = deflated(Z_FINISH);
    deflateEnd(&z);
    // The stream's checksum, for all the zeros: Adler-32 of n zero bytes is (n mod 65521) << 16 | 1.
    const quint64 total = quint64(mebibytes) << 20;
    // For 1 MiB, 1048576 mod 65521 is 240, so the checksum is 0x00F00001.
    const quint32 adler = quint32((total % 65521) << 16 | 1);
    // zlib ended the stream with a checksum of the two MiB it really saw. Those four bytes are
    // replaced with the one for the full length, highest byte first, or a reader that checks it
    // would reject the data.
    tail.chop(4);
    for (int shift = 24; shift >= 0; shift -= 8)
        tail.append(char((adler >> shift) & 0xff));
    // `first` already counts as one MiB, so a size of 1 repeats `next` zero times.
    return first + next.repeated(mebibytes - 1) + tail;
}

// Both variants have the same six objects with the same numbers: the swelling stream takes place 4
// (page content) or 5 (metadata), and a short plain stream fills the other. /Length is the
// compressed size, as the file holds it.
void WriteSwellingPdf(const QString& path, Swelling where, int mebibytes)
{
    const QByteArray data = FlateZeros(mebibytes);
    const QByteArray stream = "<< /Length " + QByteArray::number(data.size()) + " /Filter /FlateDecode" +
                              (where == Swelling::Metadata ? " /Type /Metadata /Subtype /XML" : "") +
                              " >>\nstream\n" + data + "\nendstream";
    const QByteArray text = "BT /F1 12 Tf 20 100 Td (swelling) Tj ET";
    const QByteArray plain =
        "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream";
    WriteFile(path, AssemblePdf({"<< /Type /Catalog /Pages 2 0 R /Metadata 5 0 R >>",
                                 "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                                 "/Resources << /Font << /F1 6 0 R >> >> >>",
                                 where == Swelling::PageContent ? stream : plain,
                                 where == Swelling::Metadata ? stream : plain,
                                 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}));
}

void WriteLoopingPdf(const QString& path)
{
    WriteSamplePdf(path, QStringLiteral("looping"));
    QByteArray pdf = ReadAll(path);
    // Skips the 10 bytes of the keyword and its newline to reach the number, which runs to the
    // next line end.
    const qsizetype start = pdf.lastIndexOf("startxref\n") + 10;
    const QByteArray xref = pdf.mid(start, pdf.indexOf('\n', start) - start);
    // The trailer lies after the objects and the table, so lengthening it moves none of them and
    // the recorded offsets stay right. /Prev then names the very table the reader has just read.
    pdf.replace("/Root 1 0 R >>", "/Root 1 0 R /Prev " + xref + " >>");
    WriteFile(path, pdf);
}

void WritePicturePdf(const QString& path, Damage damage)
{
    const QByteArray content = "BT /F1 12 Tf 20 150 Td (picture) Tj ET q 80 0 0 80 60 20 cm /Im1 Do Q";
    // The length is given because the first pixel is a zero byte, at which a plain C string would
    // end.
    const QByteArray pixels("\x00\x40\x80\xff", 4);
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R "
        "/Resources << /Font << /F1 3 0 R >> /XObject << /Im1 6 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 "
        "/Length 4 >>\nstream\n" +
            pixels + "\nendstream"};
    // List indexes are one below object numbers: index 5 is the picture, object 6, and index 2 the
    // font, object 3. The 7 bytes taken from `xref` make startxref point into the end of the last
    // object.
    WriteFile(path, AssemblePdf(objects, [damage](QList<qsizetype>& offsets, qsizetype& xref) {
                  if (damage == Damage::ImageEntryAtFont)
                      offsets[5] = offsets[2];
                  if (damage == Damage::StartXrefOff)
                      xref -= 7;
              }));
}

// A process that is gone has no stat file, so failing to open it means it has ended.
bool ProcessRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state ...": the name may hold blanks and parentheses.
    const QByteArray line = stat.readAll();
    // Searching for the last parenthesis steps over any in the name: in "42 (a) b) S 1" it finds
    // the one before " S", and two bytes on is the state. Z is a zombie and X a dead process.
    const QByteArray state = line.mid(line.lastIndexOf(')') + 2, 1);
    return state != "Z" && state != "X";
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // Ending the program here keeps a missing file from passing for an empty one.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Replaces whatever the file held; a short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

namespace {
// The password travels as raw bytes in a file: a command-line argument would be re-encoded.
QByteArray RunQpdf(const QByteArray& password, const QStringList& arguments, int* exitCode = nullptr)
{
    // The folder and the password in it are removed on return, so qpdf must have finished by then.
    // The wait below therefore has no time limit.
    QTemporaryDir dir;
    const QString passwordFile = dir.filePath(QStringLiteral("password"));
    WriteFile(passwordFile, password + '\n');
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), QStringList{QStringLiteral("--password-mode=bytes"),
                                                   QStringLiteral("--password-file=") + passwordFile} +
                                           arguments);
    qpdf.waitForFinished(-1);
    // A crash is reported as -1, which no real exit status can be mistaken for.
    if (exitCode)
        *exitCode = qpdf.exitStatus() == QProcess::NormalExit ? qpdf.exitCode() : -1;
    return qpdf.readAllStandardOutput();
}
} // namespace

// The "-" sends the result to standard output, which is returned as it is. The exit status is not
// passed on, so a wrong password shows as output without the expected text.
QByteArray DecryptedWithQpdf(const QString& path, const QString& password)
{
    return RunQpdf(password.toLatin1(),
                   {QStringLiteral("--decrypt"), QStringLiteral("--qdf"),
                    QStringLiteral("--object-streams=disable"), path, QStringLiteral("-")});
}

namespace {
// Both public forms come here and differ only in how they turn the password into bytes.
QpdfReport Inspect(const QString& path, const QByteArray& password)
{
    int exitCode = -1;
    const QByteArray json =
        RunQpdf(password, {QStringLiteral("--json"), QStringLiteral("--json-key=encrypt"), path}, &exitCode);
    QpdfReport report;
    // The recovered user password is written as raw bytes, which are no JSON text; it is not needed.
    QByteArray text;
    // Drops the whole line, which relies on qpdf printing one key to a line; the remaining lines
    // still have to form valid JSON.
    for (const QByteArray& line : json.split('\n')) {
        if (!line.contains("\"recovereduserpassword\""))
            text += line + '\n';
    }
    const QJsonObject encrypt =
        QJsonDocument::fromJson(text).object().value(QStringLiteral("encrypt")).toObject();
    // Exit status 3 means warnings only; 2 means the file could not be read.
    report.readable = exitCode >= 0 && exitCode != 2 && !encrypt.isEmpty();
    // An unreadable file leaves every other field at its default. Text that did not parse ends
    // here too, as it gives an empty object.
    if (!report.readable)
        return report;
    report.encrypted = encrypt.value(QStringLiteral("encrypted")).toBool();
    report.ownerPasswordMatched = encrypt.value(QStringLiteral("ownerpasswordmatched")).toBool();
    report.userPasswordMatched = encrypt.value(QStringLiteral("userpasswordmatched")).toBool();
    report.bits =
        encrypt.value(QStringLiteral("parameters")).toObject().value(QStringLiteral("bits")).toInt();
    const QJsonObject caps = encrypt.value(QStringLiteral("capabilities")).toObject();
    // Only rights set to true are listed, so a right that is missing from the list was refused.
    for (auto it = caps.begin(); it != caps.end(); ++it) {
        if (it.value().toBool())
            report.capabilities << it.key();
    }
    report.capabilities.sort();
    return report;
}
} // namespace

// An "é" is sent as the single byte E9 here, but as C3 A9 by the UTF-8 form below, so the two can
// give different answers for the same file.
QpdfReport InspectWithQpdf(const QString& path, const QString& password)
{
    return Inspect(path, password.toLatin1());
}

QpdfReport InspectWithQpdfUtf8(const QString& path, const QString& password)
{
    return Inspect(path, password.toUtf8());
}

// True only if the file opens and is encrypted. Without the second test, a file with no encryption
// would pass with whatever password was given. The text must match pdfinfo's column spacing
// exactly.
bool PdfinfoOpens(const QString& path, const QString& password, bool asOwner)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"),
                  {asOwner ? QStringLiteral("-opw") : QStringLiteral("-upw"), password, path});
    if (!pdfinfo.waitForFinished(60000))
        qFatal("pdfinfo did not finish");
    return pdfinfo.exitStatus() == QProcess::NormalExit && pdfinfo.exitCode() == 0 &&
           pdfinfo.readAllStandardOutput().contains("Encrypted:       yes");
}

void EncryptWithQpdf(const QString& in, const QString& out, const QString& userPassword,
                     const QString& ownerPassword, const QString& method, const QStringList& rights)
{
    // "256" passes only its key length; "rc4" and "128" share the length 128 and are told apart by
    // --use-aes. Any other method is treated as "128".
    const bool rc4 = method == QLatin1String("rc4");
    QStringList args;
    // qpdf refuses to write RC4 without this. It is a general option, so it stands before
    // --encrypt, whose own options run up to the "--".
    if (rc4)
        args << QStringLiteral("--allow-weak-crypto");
    args << QStringLiteral("--encrypt") << userPassword << ownerPassword
         << (method == QLatin1String("256") ? method : QStringLiteral("128"));
    if (method != QLatin1String("256"))
        args << (rc4 ? QStringLiteral("--use-aes=n") : QStringLiteral("--use-aes=y"));
    args << rights << QStringLiteral("--") << in << out;
    // 3: written, with a warning about an option the method ignores.
    const int rc = QProcess::execute(QStringLiteral("qpdf"), args);
    if (rc != 0 && rc != 3)
        qFatal("qpdf could not encrypt %s", qPrintable(in));
}

// An immutable folder cannot be deleted either, so a test must make it writable again before its
// temporary folder is cleaned up. If chattr is missing or the file system does not support the
// flag, the result is false.
bool SetFolderWritable(const QString& folder, bool writable)
{
    if (::geteuid() == 0)
        return QProcess::execute(QStringLiteral("chattr"),
                                 {writable ? QStringLiteral("-i") : QStringLiteral("+i"), folder}) == 0;
    // The execute bits stay so that the folder can still be entered and its files opened. The
    // permissions are replaced as a whole, so group and others lose theirs.
    const QFile::Permissions owner = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser;
    return QFile::setPermissions(folder, writable ? owner | QFile::WriteOwner | QFile::WriteUser : owner);
}

QStringList FilesIn(const QString& folder)
{
    // Hidden files are included so that leftovers with a leading dot show up; subfolders are not
    // listed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList TreeOf(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, so sorting is what makes two listings comparable.
    files.sort();
    return files;
}

// `runs` must be at least 1. With an even number the upper of the two middle timings is taken: of
// 4 runs, the third fastest.
double MedianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QString RealDocument(const QString& scratch)
{
    // The first match is in the order the file system gives, not by name, so different machines
    // may use different documents.
    QDirIterator it(QStringLiteral("/usr/share/doc"), {QStringLiteral("*.pdf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    if (it.hasNext())
        return it.next();
    const QString made = scratch + QStringLiteral("/made.pdf");
    WriteSamplePdf(made, QStringLiteral("document"), 36);
    return made;
}

FileList RealPageFiles(const QString& folder, const QString& tag, int count, int pages,
                       const QString& document)
{
    QProcess npages;
    npages.start(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), document});
    npages.waitForFinished(-1);
    // If qpdf gives no number this is 1, which keeps the remainder below from dividing by zero.
    const int inDocument = qMax(1, npages.readAllStandardOutput().trimmed().toInt());
    FileList files;
    // Carries on from file to file, so neighbouring files hold different pages where the document
    // is long enough.
    int next = 0;
    for (int i = 0; i < count; ++i) {
        files << folder + QStringLiteral("/%1-%2.pdf").arg(tag).arg(i, 4, 10, QLatin1Char('0'));
        QStringList selection{QStringLiteral("--empty"), QStringLiteral("--pages")};
        // Each pass takes an unbroken range up to the document's end at most. With 10 pages in the
        // document and 4 to a file, the files get 1-4, then 5-8, then 9-10 followed by 1-2.
        for (int left = pages; left > 0;) {
            const int first = next % inDocument + 1;
            const int take = qMin(left, inDocument - first + 1);
            selection << document << QStringLiteral("%1-%2").arg(first).arg(first + take - 1);
            left -= take;
            next += take;
        }
        QProcess qpdf;
        qpdf.start(QStringLiteral("qpdf"), selection << QStringLiteral("--") << files.last());
        qpdf.waitForFinished(-1);
    }
    return files;
}

// Saves the old value before the body overwrites it. Only the pointer `name` is kept, so it must
// stay valid as long as the object; a string literal does.
ScopedFolderVariable::ScopedFolderVariable(const char* name, const QString& path)
    : m_name(name), m_previous(qgetenv(name)), m_hadPrevious(qEnvironmentVariableIsSet(name))
{
    qputenv(name, QFile::encodeName(path));
}

ScopedFolderVariable::~ScopedFolderVariable()
{
    // A variable that was unset is removed again rather than left empty, as programs can tell the
    // two apart. Objects for the same variable must end in reverse order for the first value to
    // come back.
    if (m_hadPrevious)
        qputenv(m_name, m_previous);
    else
        qunsetenv(m_name);
}

namespace {
QString ProgramCacheFolder()
{
    // Made at the first call and removed when the program ends, so every ScopedDataHome gets the
    // same path.
    static const QTemporaryDir folder;
    return folder.path();
}
} // namespace

// The folders are declared before the variables in the class, and that order matters: their paths
// exist when the variables are set, and the variables are restored before the folders are deleted.
ScopedDataHome::ScopedDataHome()
    : m_data("XDG_DATA_HOME", m_dir.path()), m_cache("XDG_CACHE_HOME", ProgramCacheFolder()),
      m_runtime("XDG_RUNTIME_DIR", m_runtimeDir.path()), m_config("XDG_CONFIG_HOME", m_configDir.path())
{
}

QString InstalledEngine()
{
    return QString::fromUtf8(BuildSettings::InstalledEnginePath);
}

ScopedSmallDisk::ScopedSmallDisk(const QString& folder, qint64 bytes) : m_folder(folder)
{
    // Leaves m_mounted false, so the destructor will not try to unmount anything.
    if (::geteuid() != 0 || !QDir().mkpath(folder))
        return;
    m_mounted =
        QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"), folder}) == 0;
}

ScopedSmallDisk::~ScopedSmallDisk()
{
    // The lazy unmount detaches the folder even while a process still has a file open on it.
    if (m_mounted && QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder}) != 0)
        qWarning("could not unmount %s", qPrintable(m_folder));
}

bool ScopedSmallDisk::makeReadOnly()
{
    // Remounting keeps the files already there; only later writes fail. False if the disk was
    // never mounted.
    return m_mounted &&
           QProcess::execute(QStringLiteral("mount"),
                             {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_folder}) == 0;
}

// Call it only after mounted() has returned true: it writes to whatever file system holds the
// folder. The filler file stays, and so does the shortage.
void ScopedSmallDisk::fill()
{
    QFile filler(m_folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return;
    const QByteArray block(4096, 'f');
    // QFile buffers its writes, so the flush is what makes a full disk show up at the block that
    // no longer fits.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
}

namespace {
// Entries are stored in the order given. Each must be closed before the next is opened, since a
// QuaZip archive writes one at a time, and closing the archive writes its directory, without which
// it cannot be read.
void WriteZip(const QString& path, const QList<std::pair<QString, QByteArray>>& entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        qFatal("cannot write %s", qPrintable(path));
    for (const auto& [name, bytes] : entries) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s in %s", qPrintable(name), qPrintable(path));
        file.close();
    }
    zip.close();
}
} // namespace

// `sheetData` and the strings go in as raw XML, so the caller must escape them. Each string is the
// inside of an <si>, such as "<t>pay</t>", and cells refer to it by its place, counting from 0.
// The sheet's file has an unusual name, so a reader has to follow rId7 through the relationships
// to find it.
void WriteXlsx(const QString& path, const QString& sheetData, const QStringList& sharedStrings)
{
    const QString main = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    QString shared = "<sst " + main + ">";
    for (const QString& item : sharedStrings)
        shared += "<si>" + item + "</si>";
    shared += "</sst>";
    WriteZip(
        path,
        {{"[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
         {"xl/workbook.xml",
          ("<workbook " + main +
           " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<sheets><sheet name=\"工资\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>")
              .toUtf8()},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId7\" Target=\"worksheets/pay.xml\" Type=\"worksheet\"/></Relationships>"},
         {"xl/sharedStrings.xml", shared.toUtf8()},
         {"xl/worksheets/pay.xml",
          ("<worksheet " + main + "><sheetData>" + sheetData + "</sheetData></worksheet>").toUtf8()}});
}

// `rows` and `automaticStyles` are inserted as raw XML and may use only the prefixes declared
// here: office, table, style, number and text. The mimetype entry comes first, where the format
// expects it.
void WriteOds(const QString& path, const QString& rows, const QString& automaticStyles)
{
    WriteZip(path,
             {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
              {"content.xml",
               ("<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
                "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:automatic-styles>" +
                automaticStyles +
                "</office:automatic-styles><office:body>"
                "<office:spreadsheet><table:table table:name=\"Sheet1\">" +
                rows + "</table:table></office:spreadsheet></office:body></office:document-content>")
                   .toUtf8()}});
}
