#include "InputCheck.h"

#include "JobLog.h"

#include <QFile>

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

} // namespace

Findings Look(const QString& path)
{
    Findings findings;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(path).constData());
        findings.encrypted = pdf.isEncrypted();
        if (findings.encrypted)
            return findings;
        findings.signedDocument = HasSignature(pdf);
        findings.pdfA = DeclaresPdfA(pdf);
    } catch (const QPDFExc& e) {
        findings.encrypted = e.getErrorCode() == qpdf_e_password; // a user password keeps the reader out
        if (!findings.encrypted)
            qCInfo(lcJob, "input not read as a PDF: %s", e.what()); // the engine will refuse it
    } catch (const std::exception& e) {
        qCInfo(lcJob, "input not read as a PDF: %s", e.what());
    }
    return findings;
}

} // namespace InputCheck
