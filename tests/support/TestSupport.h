// Helpers the tests share: sample PDFs, reading files back with qpdf, a private data folder.
#pragma once

#include "EngineProcess.h"
#include "ProtectionSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

inline ProtectionSettings Settings(const QString& owner, const QString& user, PermissionSet permissions = {})
{
    ProtectionSettings s;
    s.OwnerPassword = owner;
    s.UserPassword = user;
    s.Permissions = permissions;
    return s;
}

// A command of plain words, the program first.
EngineCommand PlainCommand(const QStringList& words);

// A whole PDF of `objects`, numbered from 1, the first the catalog. `damage` may change where the
// cross-reference table says each object, and the table itself, are.
QByteArray AssemblePdf(const QList<QByteArray>& objects,
                       const std::function<void(QList<qsizetype>& offsets, qsizetype& xref)>& damage = {});

// Writes a small PDF with `text` on each page (followed by the page number when there are several).
void WriteSamplePdf(const QString& path, const QString& text = QStringLiteral("sample"), int pages = 1);
// Writes a small PDF whose cross-reference section names itself as the previous one: a damaged
// file of a kind found in the wild, on which the engine never ends.
void WriteLoopingPdf(const QString& path);
// Damage of the kinds found in the wild, to a one-page PDF with text in a font and a picture.
enum class Damage
{
    None,
    ImageEntryAtFont, // the picture's cross-reference entry points at the font object
    StartXrefOff,     // the cross-reference table is not where the file says; readers rebuild it
};
void WritePicturePdf(const QString& path, Damage damage = Damage::None);
// Flate data that unpacks to `mebibytes` MiB of zero bytes, made in a moment at about a thousandth
// of that size: one compressed MiB, its history cut, repeated.
QByteArray FlateZeros(int mebibytes);
// A one-page PDF, a few MiB on the disk, with one stream that unpacks to `mebibytes` MiB of zeros:
// its document metadata (which a reader holds whole), or its page's content (which it may stream).
enum class Swelling
{
    Metadata,
    PageContent,
};
void WriteSwellingPdf(const QString& path, Swelling where, int mebibytes);
QByteArray ReadAll(const QString& path);
// True while process `pid` has not ended (a zombie has ended).
bool ProcessRuns(qint64 pid);
// A workbook of one sheet: `sheetData` is the worksheet's <sheetData> content, `sharedStrings` the
// <si> items of its shared strings.
void WriteXlsx(const QString& path, const QString& sheetData, const QStringList& sharedStrings = {});
// A spreadsheet whose first table holds `rows` (the <table:table-row> elements), with the data and
// cell styles `automaticStyles` defines.
void WriteOds(const QString& path, const QString& rows, const QString& automaticStyles = {});
void WriteFile(const QString& path, const QByteArray& bytes);

// What qpdf, an independent PDF reader, makes of a file opened with exactly `password`: the
// Latin-1 bytes the engine writes, with none of qpdf's guesses at other encodings.
struct QpdfReport
{
    bool readable = false;
    bool encrypted = false;
    bool ownerPasswordMatched = false;
    bool userPasswordMatched = false;
    int bits = 0;
    QStringList capabilities; // the rights granted without the owner password, sorted
};
QpdfReport InspectWithQpdf(const QString& path, const QString& password);
// The same with the password's UTF-8 bytes, as AES-256 files hold them.
QpdfReport InspectWithQpdfUtf8(const QString& path, const QString& password);

// Whether poppler's pdfinfo, a second independent reader, opens the file with `password` as the
// owner password, or as the user password.
bool PdfinfoOpens(const QString& path, const QString& password, bool asOwner);

// The file's bytes as qpdf writes them decrypted and uncompressed, so page text can be searched.
QByteArray DecryptedWithQpdf(const QString& path, const QString& password);

// Encrypts with qpdf itself, an independent writer: inputs the engine must reject or open, and
// copies the check must judge. `method` is "128" (AES), "256", or "rc4" (128-bit RC4, as old
// files have it); `rights` are qpdf's own options for them.
void EncryptWithQpdf(const QString& in, const QString& out, const QString& userPassword,
                     const QString& ownerPassword, const QString& method = QStringLiteral("128"),
                     const QStringList& rights = {});

// Makes a folder take no new file, or take them again. Permission bits do not stop the superuser,
// so for it the folder is made immutable. False when neither works here.
bool SetFolderWritable(const QString& folder, bool writable);

// Every file name in `folder`, sorted.
QStringList FilesIn(const QString& folder);
// Every file below `folder`, by its path there, sorted.
QStringList TreeOf(const QString& folder);

// The median of `runs` timings of `work`, in milliseconds; for the benchmarks.
double MedianMs(int runs, const std::function<void()>& work);

// A real document for the benchmarks: the first PDF manual under /usr/share/doc, else one of this
// program's making in `scratch`.
QString RealDocument(const QString& scratch);
// `count` files in `folder` named "<tag>-NNNN.pdf", each `pages` pages of `document` (its pages in
// turn, the document repeated as needed), made by qpdf.
FileList RealPageFiles(const QString& folder, const QString& tag, int count, int pages,
                       const QString& document);

// Points an XDG folder variable at `path` for the life of the object.
class ScopedFolderVariable
{
public:
    ScopedFolderVariable(const char* name, const QString& path);
    ~ScopedFolderVariable();
    Q_DISABLE_COPY_MOVE(ScopedFolderVariable)

private:
    const char* m_name;
    QByteArray m_previous;
    bool m_hadPrevious;
};

// Points the user's data folder (and so the work and engine folders) at a private temporary
// folder for the life of the object, and the user's cache folder at one private folder for the
// whole test program, so that the engine's start-up archive is made once a program, not once a job.
// Also the user's configuration folder, where the windows remember choices.
class ScopedDataHome
{
public:
    ScopedDataHome();
    QString path() const { return m_dir.path(); }
    // The user's runtime folder, where the job keeps its second lock; private to this object too,
    // so that test programs running side by side do not see each other's jobs.
    QString runtimePath() const { return m_runtimeDir.path(); }

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_runtimeDir;
    QTemporaryDir m_configDir;
    ScopedFolderVariable m_data;
    ScopedFolderVariable m_cache;
    ScopedFolderVariable m_runtime;
    ScopedFolderVariable m_config;
};

// Points the user's cache folder at a private temporary folder of its own.
class ScopedCacheHome
{
public:
    ScopedCacheHome() : m_cache("XDG_CACHE_HOME", m_dir.path()) {}
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    ScopedFolderVariable m_cache;
};

// The engine the build found.
QString InstalledEngine();

// A small file system of its own, mounted on `folder` (made if missing) for the life of the object:
// a disk that fills, or that is mounted read-only. Only the superuser may mount; elsewhere
// mounted() is false and the caller skips.
class ScopedSmallDisk
{
public:
    ScopedSmallDisk(const QString& folder, qint64 bytes);
    ~ScopedSmallDisk();
    Q_DISABLE_COPY_MOVE(ScopedSmallDisk)

    bool mounted() const { return m_mounted; }
    bool makeReadOnly();
    // Writes a file that takes all the room left.
    void fill();

private:
    QString m_folder;
    bool m_mounted = false;
};
