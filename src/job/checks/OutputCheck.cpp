#include "OutputCheck.h"

#include "JobLog.h"
#include "Opening.h"
#include "PasswordBytes.h"
#include "R6Passwords.h"
#include "Rights.h"
#include "Sha256.h"
#include "WindowedSource.h"

#include <QCoreApplication>
#include <QFile>

#include <qpdf/Pl_Function.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Opening::Opens;
using OutputCheck::Expectation;
using OutputCheck::Finding;
using OutputCheck::PermissionBitsFor;

// A stream's data as a digest, decoded where the reader can, else as stored; the same rule on both
// sides, so a stream in a filter the reader lacks (or an image kept as JPEG) is still compared. A
// digest taken as the data is decoded, so that a large picture is never held whole, on either side.
struct StreamData
{
    bool decoded = false;
    qint64 size = 0;
    QByteArray digest;
    friend bool operator==(const StreamData&, const StreamData&) = default;
};

// Feeds what passes through it to a digest.
class Digest
{
public:
    Digest()
        : m_sink("digest", nullptr, [this](unsigned char const* data, size_t size) {
              m_hash.addData(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
              m_size += qint64(size);
          })
    {
    }
    Pipeline* sink() { return &m_sink; }
    void Reset()
    {
        m_hash.reset();
        m_size = 0;
    }
    StreamData Result(bool decoded) const { return {decoded, m_size, m_hash.result()}; }

private:
    JobDigest::Sha256 m_hash;
    qint64 m_size = 0;
    Pl_Function m_sink;
};

// The stream's bytes as stored, decrypted but not decoded.
StreamData StoredOf(QPDFObjectHandle stream)
{
    Digest digest;
    (void)stream.pipeStreamData(digest.sink(), 0, qpdf_dl_none, false, false);
    return digest.Result(false);
}

// Stored alike: the same filters over the same bytes decode to the same data, so the writer's usual
// copy of a stream is proved without decoding either side. Anything else is decoded and compared.
bool StoredAlike(QPDFObjectHandle a, QPDFObjectHandle b)
{
    QPDFObjectHandle da = a.getDict();
    QPDFObjectHandle db = b.getDict();
    for (const char* key : {"/Filter", "/DecodeParms", "/DL"}) {
        if (da.getKey(key).unparseResolved() != db.getKey(key).unparseResolved())
            return false;
    }
    return StoredOf(a) == StoredOf(b);
}

StreamData DataOf(QPDFObjectHandle stream)
{
    Digest digest;
    bool attempted = false;
    if (stream.pipeStreamData(digest.sink(), &attempted, 0, qpdf_dl_generalized, true, true) && attempted)
        return digest.Result(true);
    digest.Reset();
    (void)stream.pipeStreamData(digest.sink(), 0, qpdf_dl_none, false, false);
    return digest.Result(false);
}

// Compares what a reader of the input and a reader of the copy are shown. Objects are paired as
// they are reached; a pair already being compared counts as equal, so cycles end and an object two
// pages share may be one object on one side and two on the other.
class Comparer
{
public:
    Comparer(QPDF& input, QPDF& copy)
        : m_input(PageNumbers(input)), m_copy(PageNumbers(copy)), m_inputRoot(input.getRoot().getObjGen()),
          m_copyRoot(copy.getRoot().getObjGen())
    {
    }

    // The page tree is compared page by page (a writer may reshape it), and the encryption's
    // extension level is the writer's own.
    static inline const std::set<std::string> WriterOwnedInCatalog{"/Pages", "/Extensions"};

    bool Same(QPDFObjectHandle a, QPDFObjectHandle b)
    {
        if (a.isIndirect() && b.isIndirect()) {
            const auto key = std::make_pair(a.getObjGen(), b.getObjGen());
            if (!m_paired.insert(key).second)
                return true;
        }
        if (a.isNumber() && b.isNumber()) // a writer may turn 1.0 into 1, or round a real
            return std::abs(a.getNumericValue() - b.getNumericValue()) <=
                   1e-4 * std::max(1.0, std::abs(a.getNumericValue()));
        if (a.getTypeCode() != b.getTypeCode())
            return false;
        switch (a.getTypeCode()) {
        case ::ot_null:
            return true;
        case ::ot_boolean:
            return a.getBoolValue() == b.getBoolValue();
        case ::ot_name:
            return a.getName() == b.getName();
        case ::ot_string:
            return a.getStringValue() == b.getStringValue();
        case ::ot_array:
            return SameArray(a, b);
        case ::ot_dictionary:
            return SameDictionary(a, b);
        case ::ot_stream:
            return SameStream(a, b);
        default:
            return a.unparse() == b.unparse();
        }
    }

    // Two dictionaries' own entries, less `ignored`, by structure.
    bool SameEntries(QPDFObjectHandle a, QPDFObjectHandle b, const std::set<std::string>& ignored)
    {
        if (!a.isDictionary() || !b.isDictionary())
            return a.isDictionary() == b.isDictionary();
        return SameKeys(a, b, ignored);
    }

    // A page as a reader shows it; pages reached through a link or an annotation compare by number.
    bool SamePage(QPDFPageObjectHelper a, QPDFPageObjectHelper b)
    {
        for (const char* key : {"/MediaBox", "/CropBox", "/Resources"}) {
            if (!Same(a.getAttribute(key, false), b.getAttribute(key, false)))
                return false;
        }
        if (Rotation(a) != Rotation(b))
            return false;
        for (const char* key : {"/BleedBox", "/TrimBox", "/ArtBox", "/Group", "/UserUnit"}) {
            if (!Same(a.getObjectHandle().getKey(key), b.getObjectHandle().getKey(key)))
                return false;
        }
        return SameContent(a, b) && Same(Annotations(a), Annotations(b));
    }

private:
    static std::map<QPDFObjGen, int> PageNumbers(QPDF& pdf)
    {
        std::map<QPDFObjGen, int> numbers;
        int n = 0;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages())
            numbers[page.getObjectHandle().getObjGen()] = n++;
        return numbers;
    }

    static int Rotation(QPDFPageObjectHelper& page)
    {
        QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
        const int degrees = rotate.isInteger() ? int(rotate.getIntValue()) : 0;
        return ((degrees % 360) + 360) % 360;
    }

    static QPDFObjectHandle Annotations(QPDFPageObjectHelper& page)
    {
        QPDFObjectHandle annots = page.getObjectHandle().getKey("/Annots");
        return annots.isArray() ? annots : QPDFObjectHandle::newArray();
    }

    // Stream by stream where the writer kept them apart, each as a lone stream is judged (stored
    // alike, else decoded, else as stored): a stream that does not decode then holds back only
    // itself, not the plain ones beside it that the writer compressed.
    static bool SameContent(QPDFPageObjectHelper& a, QPDFPageObjectHelper& b)
    {
        std::vector<QPDFObjectHandle> as = a.getPageContents();
        std::vector<QPDFObjectHandle> bs = b.getPageContents();
        if (as.size() == bs.size() &&
            std::equal(as.begin(), as.end(), bs.begin(), [](QPDFObjectHandle x, QPDFObjectHandle y) {
                return StoredAlike(x, y) || DataOf(x) == DataOf(y);
            }))
            return true;
        return Content(a) == Content(b);
    }

    // The page's content streams as one text: a writer may join or split them. Where one does not
    // decode, its partial output differs from run to run: the streams are compared as stored.
    static StreamData Content(QPDFPageObjectHelper& page)
    {
        Digest digest;
        std::vector<QPDFObjectHandle> streams = page.getPageContents();
        for (const qpdf_stream_decode_level_e level : {qpdf_dl_generalized, qpdf_dl_none}) {
            const bool decode = level != qpdf_dl_none;
            bool whole = true;
            for (QPDFObjectHandle& stream : streams) {
                whole = stream.pipeStreamData(digest.sink(), 0, level, decode, decode) && whole;
                digest.sink()->write(reinterpret_cast<const unsigned char*>("\n"), 1);
            }
            if (whole || !decode)
                return digest.Result(decode);
            digest.Reset();
        }
        return digest.Result(false);
    }

    bool SameArray(QPDFObjectHandle a, QPDFObjectHandle b)
    {
        const int n = a.getArrayNItems();
        if (n != b.getArrayNItems())
            return false;
        for (int i = 0; i < n; ++i) {
            if (!Same(a.getArrayItem(i), b.getArrayItem(i)))
                return false;
        }
        return true;
    }

    // Keys whose value is null count as absent, as readers take them; so do filter parameters
    // that say nothing (an empty array or dictionary, or only nulls), which a writer may drop.
    static bool SaysNothing(const std::string& key, QPDFObjectHandle value)
    {
        if (value.isNull())
            return true;
        if (key != "/DecodeParms")
            return false;
        if (value.isDictionary())
            return value.getKeys().empty();
        if (!value.isArray())
            return false;
        for (int i = 0; i < value.getArrayNItems(); ++i) {
            if (!value.getArrayItem(i).isNull() &&
                !(value.getArrayItem(i).isDictionary() && value.getArrayItem(i).getKeys().empty()))
                return false;
        }
        return true;
    }

    static std::set<std::string> Keys(QPDFObjectHandle dict, const std::set<std::string>& ignored)
    {
        std::set<std::string> keys;
        for (const std::string& key : dict.getKeys()) {
            if (!ignored.count(key) && !SaysNothing(key, dict.getKey(key)))
                keys.insert(key);
        }
        return keys;
    }

    bool SameKeys(QPDFObjectHandle a, QPDFObjectHandle b, const std::set<std::string>& ignored)
    {
        const std::set<std::string> keys = Keys(a, ignored);
        if (keys != Keys(b, ignored))
            return false;
        for (const std::string& key : keys) {
            if (!Same(a.getKey(key), b.getKey(key)))
                return false;
        }
        return true;
    }

    static bool HasNoArea(QPDFObjectHandle annotation)
    {
        QPDFObjectHandle rect = annotation.getKey("/Rect");
        if (!annotation.getKey("/Subtype").isName() || !rect.isRectangle())
            return false;
        const QPDFObjectHandle::Rectangle r = rect.getArrayAsRectangle();
        return r.llx == r.urx || r.lly == r.ury;
    }

    bool SameDictionary(QPDFObjectHandle a, QPDFObjectHandle b)
    {
        const auto pageA = m_input.find(a.getObjGen());
        const auto pageB = m_copy.find(b.getObjGen());
        const bool isPageA = a.isIndirect() && pageA != m_input.end();
        const bool isPageB = b.isIndirect() && pageB != m_copy.end();
        if (isPageA || isPageB)
            return isPageA && isPageB && pageA->second == pageB->second;
        // The catalog by the catalog's rules, however it is reached (a catalog that names itself).
        if (a.getObjGen() == m_inputRoot && b.getObjGen() == m_copyRoot)
            return SameKeys(a, b, WriterOwnedInCatalog);
        // A signature's own bytes are void in any copy (the bytes it signed are gone), and engines
        // differ on whether its /Contents string is encrypted; only asked-for signed files get here.
        static const std::set<std::string> SignatureBytes{"/Contents", "/ByteRange"};
        if (a.getKey("/Type").isNameAndEquals("/Sig") && b.getKey("/Type").isNameAndEquals("/Sig"))
            return SameKeys(a, b, SignatureBytes);
        // An annotation without area (an invisible signature's widget) shows nothing; some engines
        // drop its appearance.
        static const std::set<std::string> Appearance{"/AP"};
        if (HasNoArea(a) && HasNoArea(b))
            return SameKeys(a, b, Appearance);
        return SameKeys(a, b, {});
    }

    bool SameStream(QPDFObjectHandle a, QPDFObjectHandle b)
    {
        // Decoded, the way the data was stored does not matter; stored as it is, it does.
        static const std::set<std::string> Storage{"/Length", "/Filter", "/DecodeParms", "/DL"};
        static const std::set<std::string> LengthOnly{"/Length"};
        if (StoredAlike(a, b)) // the storage keys are equal: either set gives the same answer
            return SameKeys(a.getDict(), b.getDict(), Storage);
        const StreamData da = DataOf(a);
        const StreamData db = DataOf(b);
        if (!(da == db))
            return false;
        return SameKeys(a.getDict(), b.getDict(), da.decoded ? Storage : LengthOnly);
    }

    std::map<QPDFObjGen, int> m_input;
    std::map<QPDFObjGen, int> m_copy;
    QPDFObjGen m_inputRoot;
    QPDFObjGen m_copyRoot;
    std::set<std::pair<QPDFObjGen, QPDFObjGen>> m_paired;
};

// The password bytes a file of `revision` holds for `password`, by the one rule the engine follows.
std::string BytesFor(const QString& password, int revision)
{
    return PasswordBytes::ForRevision(password.toUtf8().toStdString(), revision)
        .value_or(password.toUtf8().toStdString());
}

int RevisionOf(EncryptionMethod method)
{
    return method == EncryptionMethod::Aes256 ? 6 : 4;
}

// How the copy's passwords are proved: whether the owner password (or the user password, where no
// owner password is asked) opens it as it should, and how any other password opens it.
struct PasswordProof
{
    std::function<Finding()> ownerOpens;
    std::function<Opens(const std::string& bytes)> opensWith;
};

// By whole openings with libqpdf, `copy` opened by the owner password: cheap at AES-128.
PasswordProof ByOpening(QPDF& copy, const QString& path, const Expectation& expected)
{
    return {[&copy, &expected] {
                // Without an owner password the writer makes one of its own; the user password opens it.
                return (expected.ownerPassword.isEmpty() ? copy.userPasswordMatched()
                                                         : copy.ownerPasswordMatched())
                           ? Finding::None
                           : Finding::OwnerPasswordFails;
            },
            [&path](const std::string& bytes) { return Opening::OpensWith(path, bytes); }};
}

// From the copy's own hashes at AES-256; `fileKey` gets the key the owner password unlocks.
PasswordProof ByHashes(const std::optional<R6Passwords::Entries>& entries, const Expectation& expected,
                       std::string& fileKey)
{
    return {[&entries, &expected, &fileKey] {
                if (!entries)
                    return Finding::OwnerPasswordFails;
                const bool owned = !expected.ownerPassword.isEmpty();
                const std::string bytes = BytesFor(owned ? expected.ownerPassword : expected.userPassword,
                                                   RevisionOf(EncryptionMethod::Aes256));
                if (owned ? !R6Passwords::IsOwner(*entries, bytes) : !R6Passwords::IsUser(*entries, bytes))
                    return Finding::OwnerPasswordFails;
                fileKey = owned ? R6Passwords::OwnerFileKey(*entries, bytes)
                                : R6Passwords::UserFileKey(*entries, bytes);
                switch (R6Passwords::PermissionsSeal(*entries, fileKey)) {
                case R6Passwords::Seal::Matches:
                    return Finding::None;
                case R6Passwords::Seal::OtherRights: // readers may go by /P or by /Perms
                    qCInfo(lcJob) << "the copy's sealed rights are not its stated ones";
                    return Finding::WrongRights;
                case R6Passwords::Seal::NotThisKey:
                    break;
                }
                qCInfo(lcJob) << "the owner password unlocks a key the copy was not sealed with";
                return Finding::OwnerPasswordFails;
            },
            [&entries, &fileKey](const std::string& bytes) {
                return entries ? R6Passwords::OpensWith(*entries, bytes, fileKey) : Opens::Not;
            }};
}

// The copy holds the encryption asked for; every password opens it as asked and no more.
Finding ProvesPasswordsAndRights(QPDF& copy, const Expectation& expected, const PasswordProof& proof)
{
    int revision = 0;
    int permissions = 0;
    int version = 0;
    QPDF::encryption_method_e streams = QPDF::e_none;
    QPDF::encryption_method_e strings = QPDF::e_none;
    QPDF::encryption_method_e files = QPDF::e_none;
    if (!copy.isEncrypted(revision, permissions, version, streams, strings, files)) {
        qCInfo(lcJob) << "copy is not encrypted";
        return Finding::NotEncrypted;
    }
    const int wanted = RevisionOf(expected.method);
    const QPDF::encryption_method_e cipher =
        expected.method == EncryptionMethod::Aes256 ? QPDF::e_aesv3 : QPDF::e_aes;
    if (revision != wanted || streams != cipher || strings != cipher) {
        qCInfo(lcJob, "copy is encrypted with revision %d, not %d as asked", revision, wanted);
        return Finding::WrongMethod;
    }
    if (const Finding finding = proof.ownerOpens(); finding != Finding::None) {
        if (finding == Finding::OwnerPasswordFails)
            qCInfo(lcJob) << "the owner password does not open the copy as owner";
        return finding;
    }
    const unsigned bits = unsigned(permissions) & Rights::Granting;
    if (bits != PermissionBitsFor(expected)) {
        qCInfo(lcJob, "copy grants rights %#x, not %#x as asked", bits, PermissionBitsFor(expected));
        return Finding::WrongRights;
    }
    // A reader who has the user password, or none where none is asked, is a reader and no more.
    if (!expected.ownerPassword.isEmpty() &&
        proof.opensWith(BytesFor(expected.userPassword, wanted)) != Opens::AsUser) {
        qCInfo(lcJob) << "the user password does not open the copy as a reader";
        return Finding::UserPasswordFails;
    }
    if (!expected.userPassword.isEmpty() && proof.opensWith("") != Opens::Not) {
        qCInfo(lcJob) << "copy opens without its user password";
        return Finding::OpensWithoutPassword;
    }
    for (const QString& former : expected.formerPasswords) {
        if (former == expected.ownerPassword || former == expected.userPassword)
            continue; // kept on purpose
        for (const std::string& form : PasswordBytes::Candidates(former.toUtf8().toStdString())) {
            const Opens opens = proof.opensWith(form);
            if (opens == Opens::AsOwner || (opens == Opens::AsUser && !expected.userPassword.isEmpty())) {
                qCInfo(lcJob) << "copy still opens with a former password";
                return Finding::FormerPasswordOpens;
            }
        }
    }
    return Finding::None;
}

// Field values by full name: what a reader fills the form with.
std::map<std::string, QPDFObjectHandle> FieldValues(QPDF& pdf)
{
    std::map<std::string, QPDFObjectHandle> values;
    QPDFAcroFormDocumentHelper form(pdf);
    if (!form.hasAcroForm())
        return values;
    for (QPDFFormFieldObjectHelper& field : form.getFormFields())
        values[field.getFullyQualifiedName()] = field.getValue();
    return values;
}

Finding DocumentPartsFinding(Comparer& compare, QPDF& input, QPDF& copy)
{
    // The document's own parts beside its pages: bookmarks, named destinations, page labels, its
    // metadata, structure tree, open action and the like.
    if (!compare.SameEntries(input.getRoot(), copy.getRoot(), Comparer::WriterOwnedInCatalog)) {
        qCInfo(lcJob) << "copy differs from its input in the document's own parts";
        return Finding::DocumentParts;
    }
    // The document information, less what a writer stamps on every file it writes.
    static const std::set<std::string> WriterStamps{"/Producer", "/ModDate"};
    QPDFObjectHandle inputInfo = input.getTrailer().getKey("/Info");
    QPDFObjectHandle copyInfo = copy.getTrailer().getKey("/Info");
    if (!inputInfo.isDictionary())
        inputInfo = QPDFObjectHandle::newDictionary();
    if (!copyInfo.isDictionary())
        copyInfo = QPDFObjectHandle::newDictionary();
    if (!compare.SameEntries(inputInfo, copyInfo, WriterStamps)) {
        qCInfo(lcJob) << "copy differs from its input in the document information";
        return Finding::DocumentInformation;
    }
    const auto inputFields = FieldValues(input);
    const auto copyFields = FieldValues(copy);
    if (inputFields.size() != copyFields.size())
        return Finding::FormFields;
    for (const auto& [name, value] : inputFields) {
        const auto other = copyFields.find(name);
        if (other == copyFields.end() || !compare.Same(value, other->second))
            return Finding::FormFields;
    }
    QPDFEmbeddedFileDocumentHelper inputFiles(input);
    QPDFEmbeddedFileDocumentHelper copyFiles(copy);
    const auto a = inputFiles.getEmbeddedFiles();
    const auto b = copyFiles.getEmbeddedFiles();
    if (a.size() != b.size())
        return Finding::AttachedFiles;
    for (const auto& [name, fileSpec] : a) {
        const auto other = b.find(name);
        if (other == b.end() ||
            !compare.Same(fileSpec->getEmbeddedFileStream(), other->second->getEmbeddedFileStream()))
            return Finding::AttachedFiles;
    }
    return Finding::None;
}

// A warning by its kind: its words, without the object numbers and offsets that differ between a
// file and its copy.
std::string KindOf(const QPDFExc& warning)
{
    std::string kind;
    bool inNumber = false;
    for (const char c : warning.getMessageDetail()) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit)
            kind += c;
        else if (!inNumber)
            kind += '#';
        inNumber = digit;
    }
    return kind;
}

// A faithful copy of a damaged input inherits its damage, and reads with the same warnings; it is
// judged by what it holds, which the comparison has done. A warning of a kind the input never
// gave is damage the engine made.
bool DamageInheritedOnly(const std::vector<QPDFExc>& copyWarnings, const std::vector<QPDFExc>& inputWarnings)
{
    std::set<std::string> inherited;
    for (const QPDFExc& warning : inputWarnings)
        inherited.insert(KindOf(warning));
    for (const QPDFExc& warning : copyWarnings) {
        if (!inherited.count(KindOf(warning))) {
            qCInfo(lcJob, "copy reads with a warning its input does not give: %s", warning.what());
            return false;
        }
    }
    return true;
}

} // namespace

namespace OutputCheck {

Expectation ExpectationFor(const ProtectionSettings& settings, bool ownEngine)
{
    Expectation expected;
    expected.encrypted = !settings.OwnerPassword.isEmpty() || !settings.UserPassword.isEmpty();
    expected.method = settings.Encryption;
    expected.ownerPassword = settings.OwnerPassword;
    expected.userPassword = settings.UserPassword;
    expected.rights = settings.Permissions;
    expected.screenReadersAlways = ownEngine;
    return expected;
}

unsigned PermissionBitsFor(const Expectation& expected)
{
    const unsigned bits = Rights::BitsFor(unsigned(expected.rights.toInt()));
    // PDF 2.0 readers always let screen readers in, and libqpdf's writer says so from revision 4 on.
    return expected.screenReadersAlways || expected.method == EncryptionMethod::Aes256
               ? bits | Rights::AccessibilityBit
               : bits;
}

Verdict Refused(Finding finding, int page = 0)
{
    return {false, false, finding, page};
}

Verdict Check(const QString& copy, const QString& input, const Expectation& expected)
{
    try {
        // Opened by the owner password, or by the user password when there is no owner password.
        const QString& password =
            expected.ownerPassword.isEmpty() ? expected.userPassword : expected.ownerPassword;
        QPDF written;
        written.setSuppressWarnings(true);
        // A damaged copy must fail here, not be silently rebuilt by the reader.
        written.setAttemptRecovery(false);
        if (expected.encrypted && expected.method == EncryptionMethod::Aes256) {
            // Its encryption read first by a reader with no key (the dictionary is not encrypted),
            // then its passwords proved from its hashes; the copy is then read with the key the owner
            // password unlocks.
            const std::string noKey(64, '0');
            QPDF keyless;
            keyless.setSuppressWarnings(true);
            keyless.setAttemptRecovery(false);
            keyless.setPasswordIsHexKey(true);
            keyless.processInputSource(
                std::make_shared<WindowedSource>(QFile::encodeName(copy).toStdString()), noKey.c_str());
            const std::optional<R6Passwords::Entries> entries =
                R6Passwords::Read(keyless.getTrailer().getKey("/Encrypt"));
            std::string fileKey;
            if (const Finding finding =
                    ProvesPasswordsAndRights(keyless, expected, ByHashes(entries, expected, fileKey));
                finding != Finding::None)
                return Refused(finding);
            written.setPasswordIsHexKey(true);
            std::string hexKey = QUtil::hex_encode(fileKey);
            PasswordBytes::Wipe(fileKey);
            written.processInputSource(
                std::make_shared<WindowedSource>(QFile::encodeName(copy).toStdString()), hexKey.c_str());
            PasswordBytes::Wipe(hexKey);
        } else if (expected.encrypted) {
            written.processInputSource(
                std::make_shared<WindowedSource>(QFile::encodeName(copy).toStdString()),
                BytesFor(password, RevisionOf(expected.method)).c_str());
            if (const Finding finding =
                    ProvesPasswordsAndRights(written, expected, ByOpening(written, copy, expected));
                finding != Finding::None)
                return Refused(finding);
        } else {
            written.processInputSource(
                std::make_shared<WindowedSource>(QFile::encodeName(copy).toStdString()));
            if (written.isEncrypted()) {
                qCInfo(lcJob) << "copy is still encrypted";
                return Refused(Finding::StillEncrypted);
            }
        }

        // The input may be damaged in ways the engine mends; the reader may mend them too, and says so.
        Opens opened = Opens::Not;
        const std::unique_ptr<QPDF> reader = Opening::OpenTyped(input, expected.inputPassword, opened);
        if (!reader) {
            qCInfo(lcJob) << "the input no longer opens with its password";
            return Refused(Finding::InputNoLongerOpens);
        }
        QPDF& original = *reader;
        std::vector<QPDFPageObjectHelper> copyPages = QPDFPageDocumentHelper(written).getAllPages();
        std::vector<QPDFPageObjectHelper> inputPages = QPDFPageDocumentHelper(original).getAllPages();
        if (copyPages.size() != inputPages.size())
            return Refused(Finding::PageCount);
        Comparer compare(original, written);
        for (size_t i = 0; i < copyPages.size(); ++i) {
            if (!compare.SamePage(inputPages[i], copyPages[i])) {
                qCInfo(lcJob) << "copy differs from its input on page" << i + 1;
                return Refused(Finding::Page, int(i) + 1);
            }
        }
        if (const Finding finding = DocumentPartsFinding(compare, original, written);
            finding != Finding::None) {
            qCInfo(lcJob) << "copy differs from its input beside its pages";
            return Refused(finding);
        }
        // Read only now: reading the streams is where damage shows.
        const std::vector<QPDFExc> inputWarnings = original.getWarnings();
        if (!DamageInheritedOnly(written.getWarnings(), inputWarnings))
            return Refused(Finding::NewDamage);
        return {true, !inputWarnings.empty()};
    } catch (const QPDFExc& e) {
        qCInfo(lcJob, "copy not readable as asked: %s", e.what());
        return Refused(e.getErrorCode() == qpdf_e_password ? Finding::OwnerPasswordFails
                                                           : Finding::Unreadable);
    } catch (const std::bad_alloc&) {
        throw; // the reader's own failure, never the copy's: no verdict is given
    } catch (const std::exception& e) {
        // A file the reader cannot open is exactly what this check is for.
        qCInfo(lcJob, "copy not readable as asked: %s", e.what());
        return Refused(Finding::Unreadable);
    }
}

QString FindingText(const Verdict& verdict)
{
    const auto text = [](const char* words) { return QCoreApplication::translate("OutputCheck", words); };
    switch (verdict.finding) {
    case Finding::None:
        return {};
    case Finding::Unreadable:
        return text(QT_TRANSLATE_NOOP("OutputCheck", "加密后的文件无法完整读取"));
    case Finding::NotEncrypted:
        return text(QT_TRANSLATE_NOOP("OutputCheck", "加密后的文件没有密码"));
    case Finding::WrongMethod:
        return text(QT_TRANSLATE_NOOP("OutputCheck", "加密后的文件不是用所选的方式加密的"));
    case Finding::OwnerPasswordFails:
        return text(QT_TRANSLATE_NOOP("OutputCheck", "管理员密码打不开加密后的文件"));
    case Finding::WrongRights:
        return text(QT_TRANSLATE_NOOP("OutputCheck", "加密后的文件给出的权限与所选的不同"));
    case Finding::UserPasswordFails:
        return text(QT_TRANSLATE_NOOP("OutputCheck", "用户密码打不开加密后的文件"));
    case Finding::OpensWithoutPassword:
        return text(QT_TRANSLATE_NOOP("OutputCheck", "加密后的文件不用密码就能打开"));
    case Finding::FormerPasswordOpens:
        return text(QT_TRANSLATE_NOOP("OutputCheck", "原来的密码仍能打开新的文件"));
    case Finding::StillEncrypted:
        return text(QT_TRANSLATE_NOOP("OutputCheck", "新的文件仍有密码"));
    case Finding::InputNoLongerOpens:
        return text(QT_TRANSLATE_NOOP("OutputCheck", "原文件已无法用它的密码打开"));
    case Finding::PageCount:
        return text(QT_TRANSLATE_NOOP("OutputCheck", "页数与原文件不同"));
    case Finding::Page:
        return QCoreApplication::translate("OutputCheck", "第 %1 页与原文件不同").arg(verdict.page);
    case Finding::DocumentParts:
        return text(QT_TRANSLATE_NOOP("OutputCheck", "书签、页码标签或文档结构与原文件不同"));
    case Finding::DocumentInformation:
        return text(QT_TRANSLATE_NOOP("OutputCheck", "文档信息（标题、作者等）与原文件不同"));
    case Finding::FormFields:
        return text(QT_TRANSLATE_NOOP("OutputCheck", "表单中填写的内容与原文件不同"));
    case Finding::AttachedFiles:
        return text(QT_TRANSLATE_NOOP("OutputCheck", "附件与原文件不同或缺失"));
    case Finding::NewDamage:
        return text(QT_TRANSLATE_NOOP("OutputCheck", "加密后的文件有原文件没有的损坏"));
    }
    return {};
}

Verdict Check(const QString& copy, const QString& input, const ProtectionSettings& settings)
{
    return Check(copy, input, ExpectationFor(settings));
}

bool IsProtectedCopyOf(const QString& copy, const QString& input, const ProtectionSettings& settings)
{
    return Check(copy, input, settings).sound;
}

} // namespace OutputCheck
