#include "LargeStreams.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/Pl_Function.hh>
#include <qpdf/QPDFCryptoProvider.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char StandIn[] = "large stream, joined after writing";
constexpr size_t Block = QPDFCryptoImpl::rijndael_buf_size;

// Encrypts what passes through it as a PDF reader decrypts an AES stream: a random first block
// (the CBC start), then the data in CBC mode, padded as PKCS#7 says.
class AesCbcWriter : public Pipeline
{
public:
    AesCbcWriter(const std::string& key, FILE* output)
        : Pipeline("AES stream", nullptr), m_crypto(QPDFCryptoProvider::getImpl()), m_output(output)
    {
        unsigned char start[Block];
        QUtil::initializeWithRandomBytes(start, Block);
        Emit(start, Block);
        std::memcpy(m_chain, start, Block);
        m_crypto->rijndael_init(true, reinterpret_cast<const unsigned char*>(key.data()), key.size(), true,
                                m_chain);
    }
    ~AesCbcWriter() override { m_crypto->rijndael_finalize(); }

    void write(unsigned char const* data, size_t length) override
    {
        while (length > 0) {
            const size_t take = std::min(length, Block - m_filled);
            std::memcpy(m_block + m_filled, data, take);
            m_filled += take;
            data += take;
            length -= take;
            if (m_filled == Block)
                EncryptBlock();
        }
    }
    void finish() override
    {
        const auto pad = static_cast<unsigned char>(Block - m_filled);
        std::memset(m_block + m_filled, pad, pad);
        m_filled = Block;
        EncryptBlock();
    }

    static long long EncryptedLength(long long plain)
    {
        const auto block = static_cast<long long>(Block);
        return block + (plain / block + 1) * block;
    }

private:
    void EncryptBlock()
    {
        unsigned char out[Block];
        m_crypto->rijndael_process(m_block, out);
        Emit(out, Block);
        m_filled = 0;
    }
    void Emit(const unsigned char* data, size_t length)
    {
        if (std::fwrite(data, 1, length, m_output) != length)
            throw std::runtime_error(std::string("writing the copy: ") + std::strerror(errno));
    }

    std::shared_ptr<QPDFCryptoImpl> m_crypto;
    FILE* const m_output;
    unsigned char m_chain[Block];
    unsigned char m_block[Block];
    size_t m_filled = 0;
};

void Put(FILE* output, std::string_view bytes)
{
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), output) != bytes.size())
        throw std::runtime_error(std::string("writing the copy: ") + std::strerror(errno));
}

// `text` from `from` to `to`, a few MiB at a time, `copied` told as each piece is done, so that
// what is behind may be let go.
void PutPiecewise(FILE* output, std::string_view text, size_t from, size_t to,
                  const std::function<void(size_t offset)>& copied)
{
    constexpr size_t Piece = 4 << 20;
    for (size_t at = from; at < to; at += Piece) {
        const size_t end = std::min(to, at + Piece);
        Put(output, text.substr(at, end - at));
        if (copied)
            copied(end);
    }
}

long long NumberAt(std::string_view text, size_t at, size_t* end = nullptr)
{
    long long value = 0;
    const auto [past, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc())
        throw std::runtime_error("the written copy has no number where one belongs");
    if (end)
        *end = size_t(past - text.data());
    return value;
}

// Counts what passes through it, and gives up once past the threshold.
class Counter : public Pipeline
{
public:
    struct Enough : std::runtime_error
    {
        Enough() : std::runtime_error("past the threshold") {}
    };
    Counter() : Pipeline("count", nullptr) {}
    void write(unsigned char const*, size_t length) override
    {
        m_count += length;
        if (m_count > static_cast<unsigned long long>(LargeStreams::Threshold)) {
            m_over = true;
            throw Enough(); // the reader stops reading the stream here
        }
    }
    void finish() override {}
    bool over() const { return m_over; }

private:
    unsigned long long m_count = 0;
    bool m_over = false;
};

// True when the stream's stored data, as the reader finds it, is longer than the threshold:
// a stream whose /Length says less is read to its endstream all the same. Counted, never held.
bool StoredLongerThanThreshold(QPDFObjectHandle& stream)
{
    Counter counter;
    try {
        (void)stream.pipeStreamData(&counter, 0, qpdf_dl_none, true, false);
    } catch (const Counter::Enough&) {
    }
    return counter.over();
}

// Where one stand-in sits in the written copy.
struct Place
{
    QPDFObjGen original;
    QPDFObjGen written;
    size_t object = 0;      // "N G obj"
    size_t lengthStart = 0; // the digits of its /Length
    size_t lengthEnd = 0;
    size_t dataStart = 0;
    size_t dataEnd = 0;
};

} // namespace

namespace LargeStreams {

std::vector<QPDFObjGen> ReplaceWithStandIns(QPDF& pdf)
{
    std::vector<QPDFObjGen> large;
    for (QPDFObjectHandle& object : pdf.getAllObjects()) {
        if (!object.isStream())
            continue;
        QPDFObjectHandle dict = object.getDict();
        QPDFObjectHandle length = dict.getKey("/Length");
        const bool saysLarge = length.isInteger() && length.getIntValue() > Threshold;
        if (!saysLarge && !StoredLongerThanThreshold(object))
            continue;
        large.push_back(object.getObjGen());
        object.replaceStreamData(StandIn, dict.getKey("/Filter"), dict.getKey("/DecodeParms"));
    }
    return large;
}

void PrepareWriter(QPDFWriter& writer)
{
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.setCompressStreams(false);
    writer.setDecodeLevel(qpdf_dl_none);
}

StandInCopy::StandInCopy(const std::string& output)
{
    const size_t slash = output.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : output.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    m_file = ::fdopen(fd, "w+b");
    if (m_file == nullptr)
        ::close(fd);
}

StandInCopy::~StandInCopy()
{
    if (m_map != nullptr)
        ::munmap(m_map, m_size);
    if (m_file != nullptr)
        (void)std::fclose(m_file); // unnamed: closing it is removing it
}

std::string_view StandInCopy::Map(std::string& error)
{
    struct stat status
    {
    };
    if (std::fflush(m_file) != 0 || std::ferror(m_file) != 0 || ::fstat(::fileno(m_file), &status) != 0) {
        error = std::string("writing the copy: ") + std::strerror(errno);
        return {};
    }
    m_size = size_t(status.st_size);
    void* map =
        m_size == 0 ? MAP_FAILED : ::mmap(nullptr, m_size, PROT_READ, MAP_SHARED, ::fileno(m_file), 0);
    if (map == MAP_FAILED) {
        error = std::string("reading the copy back: ") + std::strerror(errno);
        return {};
    }
    m_map = map;
    (void)::madvise(m_map, m_size, MADV_SEQUENTIAL);
    return {static_cast<const char*>(m_map), m_size};
}

void StandInCopy::Release(size_t offset)
{
    const auto page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t end = std::min(offset, m_size) / page * page;
    if (m_map == nullptr || end <= m_released)
        return;
    // Read again from the file if it is ever needed: nothing is lost by letting the pages go.
    (void)::madvise(static_cast<char*>(m_map) + m_released, end - m_released, MADV_DONTNEED);
    m_released = end;
}

std::string Join(std::string_view written, QPDFWriter& writer, const std::vector<QPDFObjGen>& large,
                 QPDF& source, const std::string& password, FILE* output,
                 const std::function<void(size_t offset)>& copied)
{
    try {
        // The key the copy's streams are encrypted with, read back as a reader would.
        QPDF copy;
        copy.setSuppressWarnings(true);
        copy.processMemoryFile("copy", written.data(), written.size(), password.c_str());
        int revision = 0;
        int permissions = 0;
        if (!copy.isEncrypted(revision, permissions) || (revision != 4 && revision != 6))
            return "the written copy is not encrypted as asked";
        const std::string fileKey = copy.getEncryptionKey();

        // The cross-reference table: "xref\n0 N\n", then N entries of 20 bytes.
        const size_t startxref = written.rfind("startxref");
        if (startxref == std::string_view::npos)
            return "the written copy has no startxref";
        const auto table = size_t(NumberAt(written, startxref + 10));
        if (written.substr(table, 7) != "xref\n0 ")
            return "the written copy has no plain cross-reference table";
        size_t entriesStart = 0;
        const auto count = size_t(NumberAt(written, table + 7, &entriesStart));
        ++entriesStart; // its line end
        const size_t entriesEnd = entriesStart + 20 * count;
        std::vector<long long> offsets(count);
        for (size_t i = 0; i < count; ++i)
            offsets[i] = NumberAt(written, entriesStart + 20 * i);

        std::vector<Place> places;
        for (const QPDFObjGen& original : large) {
            Place place;
            place.original = original;
            place.written = writer.getRenumberedObjGen(original);
            const auto number = size_t(place.written.getObj());
            if (number == 0)
                continue; // nothing reaches it: the writer left it out, as it does any such object
            if (number >= count)
                return "a large stream is beyond the written copy's table";
            place.object = size_t(offsets[number]);
            const size_t stream = written.find(">>\nstream\n", place.object);
            const size_t length = written.rfind("/Length ", stream);
            if (stream == std::string_view::npos || length == std::string_view::npos || length < place.object)
                return "a large stream's dictionary is not where the table says";
            place.lengthStart = length + 8;
            const long long encrypted = NumberAt(written, place.lengthStart, &place.lengthEnd);
            place.dataStart = stream + 10;
            place.dataEnd = place.dataStart + size_t(encrypted);
            if (written.substr(place.dataEnd, 9) != "endstream")
                return "a large stream's data is not where its length says";
            places.push_back(place);
        }
        std::sort(places.begin(), places.end(),
                  [](const Place& a, const Place& b) { return a.object < b.object; });

        // The copy again, each stand-in's data and length replaced; later offsets move by the difference.
        std::map<size_t, long long> shiftAfter; // object offset -> how far everything after it moves
        long long shift = 0;
        size_t at = 0;
        for (const Place& place : places) {
            QPDFObjectHandle stream = source.getObjectByObjGen(place.original);
            long long plain = 0;
            Pl_Function counter("count", nullptr, [&plain](unsigned char const*, size_t n) {
                plain += static_cast<long long>(n);
            });
            stream.pipeStreamData(&counter, 0, qpdf_dl_none);
            const long long encrypted = AesCbcWriter::EncryptedLength(plain);
            const std::string digits = std::to_string(encrypted);
            PutPiecewise(output, written, at, place.lengthStart, copied);
            Put(output, digits);
            Put(output, written.substr(place.lengthEnd, place.dataStart - place.lengthEnd));
            const std::string key = revision == 6
                                        ? fileKey
                                        : QPDF::compute_data_key(fileKey, place.written.getObj(),
                                                                 place.written.getGen(), true, 4, 4);
            AesCbcWriter aes(key, output);
            stream.pipeStreamData(&aes, 0, qpdf_dl_none);
            at = place.dataEnd;
            if (copied)
                copied(at);
            shift += static_cast<long long>(digits.size()) -
                     static_cast<long long>(place.lengthEnd - place.lengthStart) + encrypted -
                     static_cast<long long>(place.dataEnd - place.dataStart);
            shiftAfter[place.object] = shift;
        }
        const auto moved = [&shiftAfter](long long offset) {
            const auto before = shiftAfter.lower_bound(size_t(offset));
            return before == shiftAfter.begin() ? offset : offset + std::prev(before)->second;
        };
        PutPiecewise(output, written, at, entriesStart, copied);
        for (size_t i = 0; i < count; ++i) {
            std::string entry(written.substr(entriesStart + 20 * i, 20));
            if (entry[17] == 'n') {
                const std::string number = std::to_string(moved(offsets[i]));
                entry.replace(0, 10, std::string(10 - number.size(), '0') + number);
            }
            Put(output, entry);
        }
        const size_t tableNumber = startxref + 10;
        size_t tableNumberEnd = 0;
        (void)NumberAt(written, tableNumber, &tableNumberEnd);
        Put(output, written.substr(entriesEnd, tableNumber - entriesEnd));
        Put(output, std::to_string(table + shift));
        Put(output, written.substr(tableNumberEnd));
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

} // namespace LargeStreams
