#include "Encryption.h"

#include "LargeStreams.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// The copy, written straight to its file: a stream at a time, never the whole file in memory.
// Not synced here: the batch run syncs the copy itself before it gives it its name.
class OutputFile
{
public:
    explicit OutputFile(const std::string& path) : m_path(path)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            m_error = errno;
            return;
        }
        m_file = ::fdopen(fd, "wb");
        if (m_file == nullptr) {
            m_error = errno;
            ::close(fd);
        }
        m_created = true;
    }
    // A copy not finished is no copy: it goes.
    ~OutputFile()
    {
        if (m_file != nullptr)
            (void)std::fclose(m_file); // it goes anyway
        if (m_created && !m_finished)
            (void)::unlink(m_path.c_str());
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    FILE* file() const { return m_file; }
    int error() const { return m_error; }

    // 0, or the errno of a write the buffer hid until now (a full disk shows up here, or at close).
    int Finish()
    {
        const bool flushed = std::fflush(m_file) == 0 && std::ferror(m_file) == 0;
        int error = flushed ? 0 : (errno != 0 ? errno : EIO);
        const int closed = std::fclose(m_file);
        m_file = nullptr;
        if (error == 0 && closed != 0 && errno != EINTR)
            error = errno;
        m_finished = error == 0;
        return error;
    }

private:
    const std::string m_path;
    FILE* m_file = nullptr;
    int m_error = 0;
    bool m_created = false;
    bool m_finished = false;
};

} // namespace

namespace Encryption {

Rights RightsFor(const std::vector<std::string>& keywords)
{
    Rights r;
    for (const std::string& k : keywords) {
        if (k == "printing")
            r.printHigh = r.printLow = true;
        else if (k == "degradedprinting")
            r.printLow = true;
        else if (k == "modifycontents")
            r.modifyOther = r.assemble = true;
        else if (k == "assembly")
            r.assemble = true;
        else if (k == "copycontents")
            r.extract = r.accessibility = true;
        else if (k == "screenreaders")
            r.accessibility = true;
        else if (k == "modifyannotations")
            r.annotateAndForm = r.formFilling = true;
        else if (k == "fillin")
            r.formFilling = true;
    }
    return r;
}

std::optional<std::string> Latin1FromUtf8(const std::string& utf8)
{
    std::string latin1;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            latin1 += char(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            latin1 += char(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            return std::nullopt;
        }
    }
    return latin1;
}

Result Protect(const EngineRequest::Request& request, const std::string& owner, const std::string& user,
               std::string& message)
{
    QPDF pdf;
    try {
        pdf.processFile(request.input.c_str());
    } catch (const QPDFExc& e) {
        message = e.getErrorCode() == qpdf_e_password ? "OWNER OR USER PASSWORD REQUIRED" : e.what();
        return e.getErrorCode() == qpdf_e_password ? Result::InputEncrypted : Result::InputUnreadable;
    } catch (const std::exception& e) {
        message = e.what();
        return Result::InputUnreadable;
    }
    if (pdf.isEncrypted()) {
        message = "the input is encrypted already; it cannot be protected again";
        return Result::InputEncrypted;
    }
    const bool encrypting = request.owner.given || request.user.given;
    // Held whole by the writer otherwise: a scan's one large picture would need three times its size.
    const std::vector<QPDFObjGen> large =
        encrypting ? LargeStreams::ReplaceWithStandIns(pdf) : std::vector<QPDFObjGen>{};
    OutputFile output(request.output);
    if (output.file() == nullptr) {
        message = request.output + ": " + std::strerror(output.error());
        return Result::WriteFailed;
    }
    try {
        QPDFWriter writer(pdf);
        if (large.empty()) {
            writer.setOutputFile(request.output.c_str(), output.file(), false);
        } else {
            writer.setOutputMemory();
            LargeStreams::PrepareWriter(writer);
        }
        if (request.owner.given || request.user.given) {
            const Rights r = RightsFor(request.rights);
            const qpdf_r3_print_e print = r.printHigh  ? qpdf_r3p_full
                                          : r.printLow ? qpdf_r3p_low
                                                       : qpdf_r3p_none;
            if (request.strength == EngineRequest::Strength::Aes256)
                writer.setR6EncryptionParameters(user.c_str(), owner.c_str(), r.accessibility, r.extract,
                                                 r.assemble, r.annotateAndForm, r.formFilling, r.modifyOther,
                                                 print, true);
            else
                writer.setR4EncryptionParametersInsecure(user.c_str(), owner.c_str(), r.accessibility,
                                                         r.extract, r.assemble, r.annotateAndForm,
                                                         r.formFilling, r.modifyOther, print, true, true);
        }
        writer.write();
        if (!large.empty()) {
            // The input read again, for the large streams' own bytes.
            QPDF source;
            source.setSuppressWarnings(true);
            source.processFile(request.input.c_str());
            const std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
            const std::string joined = LargeStreams::Join(
                std::string_view(reinterpret_cast<const char*>(written->getBuffer()), written->getSize()),
                writer, large, source, owner.empty() ? user : owner, output.file());
            if (!joined.empty()) {
                message = joined;
                return Result::WriteFailed;
            }
        }
    } catch (const std::exception& e) {
        message = e.what(); // a full disk included: the copy goes with `output`
        return Result::WriteFailed;
    }
    if (const int error = output.Finish()) {
        message = request.output + ": " + std::strerror(error);
        return Result::WriteFailed;
    }
    return Result::Written;
}

} // namespace Encryption
