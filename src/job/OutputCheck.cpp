#include "OutputCheck.h"

#include <QFile>

#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <string>
#include <vector>

namespace {

// A page's content streams, decoded where the reader can, else as stored; the same rule on both
// sides, so a stream in a filter the reader lacks is still compared.
std::string PageContent(QPDFPageObjectHelper& page)
{
    std::string content;
    for (QPDFObjectHandle& stream : page.getPageContents()) {
        std::string decoded;
        Pl_String sink("page content", nullptr, decoded);
        if (stream.pipeStreamData(&sink, 0, qpdf_dl_generalized, true)) {
            content += decoded;
        } else {
            const auto raw = stream.getRawStreamData();
            content.append(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
        }
        content += '\n';
    }
    return content;
}

bool OpensAsAsked(QPDF& copy, const ProtectionSettings& settings)
{
    const bool wantsEncryption = !settings.OwnerPassword.isEmpty() || !settings.UserPassword.isEmpty();
    if (!wantsEncryption)
        return true;
    if (!copy.isEncrypted())
        return false;
    return settings.OwnerPassword.isEmpty() ? copy.userPasswordMatched() : copy.ownerPasswordMatched();
}

// The password bytes the engine writes into the file: Latin-1, the only characters it takes.
std::string EnginePasswordBytes(const QString& password)
{
    return password.toLatin1().toStdString();
}

} // namespace

namespace OutputCheck {

bool IsProtectedCopyOf(const QString& copy, const QString& input, const ProtectionSettings& settings)
{
    try {
        const QString& password =
            settings.OwnerPassword.isEmpty() ? settings.UserPassword : settings.OwnerPassword;
        QPDF written;
        written.setSuppressWarnings(true);
        // A damaged copy must fail here, not be silently rebuilt by the reader.
        written.setAttemptRecovery(false);
        written.processFile(QFile::encodeName(copy).constData(), EnginePasswordBytes(password).c_str());
        if (!OpensAsAsked(written, settings))
            return false;

        // The input may be damaged in ways the engine mends; the reader may mend them too.
        QPDF original;
        original.setSuppressWarnings(true);
        original.processFile(QFile::encodeName(input).constData());

        std::vector<QPDFPageObjectHelper> copyPages = QPDFPageDocumentHelper(written).getAllPages();
        std::vector<QPDFPageObjectHelper> inputPages = QPDFPageDocumentHelper(original).getAllPages();
        if (copyPages.size() != inputPages.size())
            return false;
        for (size_t i = 0; i < copyPages.size(); ++i) {
            if (PageContent(copyPages[i]) != PageContent(inputPages[i]))
                return false;
        }
        return !written.anyWarnings();
    } catch (const std::exception&) {
        // A file the reader cannot open is exactly what this check is for.
        return false;
    }
}

} // namespace OutputCheck
