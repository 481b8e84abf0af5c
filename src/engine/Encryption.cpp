#include "Encryption.h"

#include "LargeStreams.h"
#include "PasswordBytes.h"
#include "Rights.h"
#include "WindowedSource.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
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

namespace {

// libqpdf's own file reader makes a seek and a read for each few bytes it parses.
std::shared_ptr<InputSource> Source(const std::string& path)
{
    return std::make_shared<WindowedSource>(path);
}

// A password's bytes, overwritten before their memory is given back.
struct Wiped
{
    std::string text;
    ~Wiped() { PasswordBytes::Wipe(text); }
};

// The input opened as the operation needs it, or why it cannot be.
Result Open(std::unique_ptr<QPDF>& pdf, const EngineRequest::Request& request, std::string& message)
{
    using EngineRequest::Operation;
    try {
        if (request.operation == Operation::Protect) {
            pdf = std::make_unique<QPDF>();
            pdf->processInputSource(Source(request.input));
            if (pdf->isEncrypted()) {
                message = "the input is encrypted already; it cannot be protected again";
                return Result::InputEncrypted;
            }
            return Result::Written;
        }
        // The forms a typed password may take in the file, tried in turn on fresh readers.
        for (const std::string& form : PasswordBytes::Candidates(request.current.text)) {
            pdf = std::make_unique<QPDF>();
            try {
                pdf->processInputSource(Source(request.input), form.c_str());
            } catch (const QPDFExc& e) {
                if (e.getErrorCode() == qpdf_e_password)
                    continue;
                throw;
            }
            if (!pdf->isEncrypted()) {
                message = "the input has no password";
                return Result::NotEncrypted;
            }
            if (!pdf->ownerPasswordMatched()) {
                message = "the password given opens the input only as a reader, not as its owner";
                return Result::OpensOnlyAsUser;
            }
            return Result::Written;
        }
        message = "the password given does not open the input";
        return Result::WrongPassword;
    } catch (const QPDFExc& e) {
        message = e.what();
        if (e.getErrorCode() == qpdf_e_password) {
            message = "OWNER OR USER PASSWORD REQUIRED";
            return request.operation == Operation::Protect ? Result::InputEncrypted : Result::WrongPassword;
        }
        return e.getErrorCode() == qpdf_e_unsupported ? Result::UnsupportedSecurity : Result::InputUnreadable;
    } catch (const std::bad_alloc&) {
        throw; // the engine's failure, not the file's
    } catch (const std::exception& e) {
        message = e.what();
        return Result::InputUnreadable;
    }
}

// The new passwords' bytes for the method asked; false with `message` when it cannot hold them.
bool NewPasswords(const EngineRequest::Request& request, Wiped& owner, Wiped& user, std::string& message)
{
    const bool aes256 = request.strength == EngineRequest::Strength::Aes256;
    const int revision = aes256 ? 6 : 4;
    auto ownerBytes = PasswordBytes::ForRevision(request.owner.text, revision);
    auto userBytes = PasswordBytes::ForRevision(request.user.text, revision);
    if (!ownerBytes || !userBytes) {
        message = aes256 ? "a password has characters PDF 2.0 does not allow (SASLprep)"
                         : "a password has invalid characters for AES-128";
        return false;
    }
    owner.text = std::move(*ownerBytes);
    user.text = std::move(*userBytes);
    // Whoever may open the file would hold every right.
    if (!owner.text.empty() && owner.text == user.text) {
        message = "the owner password and the user password are the same";
        return false;
    }
    return true;
}

} // namespace

bool IsRefusal(Result result)
{
    return result != Result::Written && result != Result::WriteFailed;
}

Result Write(const EngineRequest::Request& request, std::string& message)
{
    using EngineRequest::Operation;
    const bool encrypting =
        request.operation != Operation::Unprotect && (request.owner.given || request.user.given);
    Wiped owner;
    Wiped user;
    if (encrypting && !NewPasswords(request, owner, user, message))
        return Result::PasswordRefused;
    std::unique_ptr<QPDF> input;
    if (const Result opened = Open(input, request, message); opened != Result::Written)
        return opened;
    QPDF& pdf = *input;
    // No catalog, no document: the file's fault, as any reader says, never the engine's.
    if (!pdf.getTrailer().getKey("/Root").isDictionary()) {
        message = "the file has no document catalog (/Root); it is not a whole PDF";
        return Result::InputUnreadable;
    }
    // The writer puts the real count in /Size, but only when the trailer has the key; a copy
    // without it is damaged for every reader.
    if (!pdf.getTrailer().hasKey("/Size"))
        pdf.getTrailer().replaceKey("/Size", QPDFObjectHandle::newInteger(0));
    // Held whole by the writer otherwise: a scan's one large picture would need three times its size.
    // Only an input read as it is stored can be joined from its stored bytes.
    const std::vector<QPDFObjGen> large = encrypting && request.operation == Operation::Protect
                                              ? LargeStreams::ReplaceWithStandIns(pdf)
                                              : std::vector<QPDFObjGen>{};
    OutputFile output(request.output);
    if (output.file() == nullptr) {
        message = request.output + ": " + std::strerror(output.error());
        return Result::WriteFailed;
    }
    std::optional<LargeStreams::StandInCopy> standIns;
    try {
        QPDFWriter writer(pdf);
        if (large.empty()) {
            writer.setOutputFile(request.output.c_str(), output.file(), false);
        } else {
            standIns.emplace(request.output);
            // Where no unnamed file can be made, the copy with its stand-ins is held in memory.
            if (standIns->file() != nullptr)
                writer.setOutputFile("the copy with stand-ins", standIns->file(), false);
            else
                writer.setOutputMemory();
            LargeStreams::PrepareWriter(writer);
        }
        // Without new parameters the writer keeps the input's encryption.
        writer.setPreserveEncryption(false);
        if (encrypting) {
            const unsigned p = request.permissions;
            const qpdf_r3_print_e print = (p & Rights::PrintHighBit) ? qpdf_r3p_full
                                          : (p & Rights::PrintBit)   ? qpdf_r3p_low
                                                                     : qpdf_r3p_none;
            const bool accessibility = p & Rights::AccessibilityBit;
            const bool extract = p & Rights::ExtractBit;
            const bool assemble = p & Rights::AssembleBit;
            const bool annotate = p & Rights::AnnotateBit;
            const bool fillIn = p & Rights::FillInBit;
            const bool modify = p & Rights::ModifyBit;
            if (request.strength == EngineRequest::Strength::Aes256)
                writer.setR6EncryptionParameters(user.text.c_str(), owner.text.c_str(), accessibility,
                                                 extract, assemble, annotate, fillIn, modify, print, true);
            else
                writer.setR4EncryptionParametersInsecure(user.text.c_str(), owner.text.c_str(), accessibility,
                                                         extract, assemble, annotate, fillIn, modify, print,
                                                         true, true);
        }
        writer.write();
        if (!large.empty()) {
            // The input read again, for the large streams' own bytes.
            QPDF source;
            source.setSuppressWarnings(true);
            source.processInputSource(Source(request.input));
            std::shared_ptr<Buffer> inMemory;
            std::string_view written;
            if (standIns->file() != nullptr) {
                std::string unread;
                written = standIns->Map(unread);
                if (written.empty()) {
                    message = unread;
                    return Result::WriteFailed;
                }
            } else {
                inMemory = writer.getBufferSharedPointer();
                written = {reinterpret_cast<const char*>(inMemory->getBuffer()), inMemory->getSize()};
            }
            const std::string joined = LargeStreams::Join(written, writer, large, source,
                                                          owner.text.empty() ? user.text : owner.text,
                                                          output.file(), [&standIns](size_t offset) {
                                                              if (standIns->file() != nullptr)
                                                                  standIns->Release(offset);
                                                          });
            if (!joined.empty()) {
                message = joined;
                return Result::WriteFailed;
            }
        }
    } catch (const std::bad_alloc&) {
        throw; // the engine's failure: its caller says so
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
