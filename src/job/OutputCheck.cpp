#include "OutputCheck.h"

#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QUtil.hh>

#include <string>
#include <vector>

namespace {

// PDF passwords of this encryption are bytes in PDF's own text encoding, which the engine
// converts to; a UTF-8 form is tried too so that no encoder quirk turns a good copy into a failure.
std::vector<std::string> PasswordForms(const QString& password)
{
    const std::string utf8 = password.toStdString();
    std::vector<std::string> forms{utf8};
    std::string pdfDoc;
    if (QUtil::utf8_to_pdf_doc(utf8, pdfDoc) && pdfDoc != utf8)
        forms.push_back(pdfDoc);
    return forms;
}

bool OpensAsAsked(const QByteArray& file, const std::string& password, const ProtectionSettings& settings)
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // A damaged file must fail here, not be silently rebuilt by the reader.
    pdf.setAttemptRecovery(false);
    pdf.processFile(file.constData(), password.c_str());
    const bool wantsEncryption = !settings.OwnerPassword.isEmpty() || !settings.UserPassword.isEmpty();
    if (wantsEncryption) {
        if (!pdf.isEncrypted())
            return false;
        const bool matched =
            settings.OwnerPassword.isEmpty() ? pdf.userPasswordMatched() : pdf.ownerPasswordMatched();
        if (!matched)
            return false;
    }
    // Walks the page tree, which decrypts and reads every page object.
    (void)pdf.getAllPages();
    return !pdf.anyWarnings();
}

} // namespace

bool IsProtectedAsAsked(const QString& path, const ProtectionSettings& settings)
{
    const QByteArray file = QFile::encodeName(path);
    const QString& password =
        settings.OwnerPassword.isEmpty() ? settings.UserPassword : settings.OwnerPassword;
    for (const std::string& form : PasswordForms(password)) {
        try {
            if (OpensAsAsked(file, form, settings))
                return true;
        } catch (const std::exception&) {
            // A file the reader cannot open is exactly what this check is for; try the next form.
        }
    }
    return false;
}
