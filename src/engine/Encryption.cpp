#include "Encryption.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

#include <qpdf/Buffer.hh>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// 0, or the errno of the step that failed: open, write or close. Not synced here: the batch run
// syncs the copy itself before it gives it its name, and sees a late error there.
int WriteFile(const std::string& path, const unsigned char* data, size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int error = 0;
    while (size > 0 && error == 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        data += n;
        size -= size_t(n);
    }
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error;
}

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
    std::shared_ptr<Buffer> written;
    try {
        // Written to memory first and then to the file with every error looked at: a full disk must
        // fail the run, not leave a copy cut short behind a success.
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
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
        written = writer.getBufferSharedPointer();
    } catch (const std::exception& e) {
        message = e.what();
        return Result::WriteFailed;
    }
    if (const int error = WriteFile(request.output, written->getBuffer(), written->getSize())) {
        message = request.output + ": " + std::strerror(error);
        (void)::unlink(request.output.c_str()); // a copy cut short is no copy
        return Result::WriteFailed;
    }
    return Result::Written;
}

} // namespace Encryption
