#include "InputCheck.h"

#include "JobLog.h"
#include "Opening.h"
#include "WindowedSource.h"

#include <QFile>

#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFExc.hh>

namespace InputCheck {

namespace {

// A signature that covers the document: a filled signature field, or one named in /Perms.
bool HasSignature(QPDF& pdf)
{
    QPDFObjectHandle root = pdf.getRoot();
    QPDFObjectHandle perms = root.getKey("/Perms");
    if (perms.isDictionary() && (perms.hasKey("/DocMDP") || perms.hasKey("/UR") || perms.hasKey("/UR3")))
        return true;
    if (!root.getKey("/AcroForm").isDictionary())
        return false;
    QPDFAcroFormDocumentHelper form(pdf);
    for (QPDFFormFieldObjectHelper& field : form.getFormFields()) {
        if (field.getFieldType() == "/Sig" && field.getValue().isDictionary())
            return true;
    }
    return false;
}

// PDF/A declares itself in its XMP metadata, as an element or as an attribute.
bool DeclaresPdfA(QPDF& pdf)
{
    QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
    if (!metadata.isStream())
        return false;
    const std::shared_ptr<Buffer> data = metadata.getStreamData(qpdf_dl_generalized);
    const std::string xmp(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    return xmp.find("pdfaid:part") != std::string::npos;
}

// What a reader finds in a file it has opened.
void LookInside(QPDF& pdf, Findings& findings)
{
    findings.signedDocument = HasSignature(pdf);
    findings.pdfA = DeclaresPdfA(pdf);
}

} // namespace

Findings Look(const QString& path, const QStringList& passwords)
{
    Findings findings;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processInputSource(std::make_shared<WindowedSource>(QFile::encodeName(path).toStdString()));
        findings.encrypted = pdf.isEncrypted();
        if (!findings.encrypted)
            LookInside(pdf, findings);
    } catch (const QPDFExc& e) {
        findings.encrypted = e.getErrorCode() == qpdf_e_password; // a user password keeps the reader out
        // An encryption filter other than the standard one: certificates, or a plug-in's.
        findings.unsupportedSecurity = e.getErrorCode() == qpdf_e_unsupported &&
                                       std::string(e.getMessageDetail()).find("encrypt") != std::string::npos;
        findings.encrypted = findings.encrypted || findings.unsupportedSecurity;
        if (!findings.encrypted)
            qCInfo(lcJob, "input not read as a PDF: %s", e.what()); // the engine will refuse it
    } catch (const std::exception& e) {
        qCInfo(lcJob, "input not read as a PDF: %s", e.what());
    }
    if (!findings.encrypted || findings.unsupportedSecurity)
        return findings;
    for (int i = 0; i < passwords.size() && !findings.openedAsOwner; ++i) {
        try {
            Opening::Opens opens = Opening::Opens::Not;
            const std::unique_ptr<QPDF> pdf = Opening::OpenTyped(path, passwords.at(i), opens);
            if (!pdf || (opens == Opening::Opens::AsUser && findings.openedBy >= 0))
                continue;
            findings.openedBy = i;
            findings.openedAsOwner = opens == Opening::Opens::AsOwner;
            LookInside(*pdf, findings);
        } catch (const std::exception& e) {
            qCInfo(lcJob, "input not read with a password given: %s", e.what()); // the engine will refuse it
            break;
        }
    }
    return findings;
}

} // namespace InputCheck
