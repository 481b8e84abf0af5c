#include "InputCheck.h"

#include "JobLog.h"
#include "PasswordBytes.h"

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

// What a reader finds in a file it has opened.
void LookInside(QPDF& pdf, Findings& findings)
{
    findings.signedDocument = HasSignature(pdf);
    findings.pdfA = DeclaresPdfA(pdf);
}

// How a file opens with one typed password, in any form it may be held: 0 not, 1 as a user, 2 as owner.
int OpensWith(const QString& path, const QString& password, Findings* inside)
{
    for (const std::string& form : PasswordBytes::Candidates(password.toUtf8().toStdString())) {
        try {
            QPDF pdf;
            pdf.setSuppressWarnings(true);
            pdf.processFile(QFile::encodeName(path).constData(), form.c_str());
            if (inside)
                LookInside(pdf, *inside);
            return pdf.ownerPasswordMatched() ? 2 : 1;
        } catch (const QPDFExc& e) {
            if (e.getErrorCode() != qpdf_e_password)
                return 0;
        }
    }
    return 0;
}

} // namespace

Findings Look(const QString& path, const QStringList& passwords)
{
    Findings findings;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(path).constData());
        findings.encrypted = pdf.isEncrypted();
        if (!findings.encrypted)
            LookInside(pdf, findings);
    } catch (const QPDFExc& e) {
        findings.encrypted = e.getErrorCode() == qpdf_e_password; // a user password keeps the reader out
        // An encryption filter other than the standard one: certificates, or a plug-in's.
        findings.unsupportedSecurity = e.getErrorCode() == qpdf_e_unsupported;
        findings.encrypted = findings.encrypted || findings.unsupportedSecurity;
        if (!findings.encrypted)
            qCInfo(lcJob, "input not read as a PDF: %s", e.what()); // the engine will refuse it
    } catch (const std::exception& e) {
        qCInfo(lcJob, "input not read as a PDF: %s", e.what());
    }
    if (!findings.encrypted || findings.unsupportedSecurity)
        return findings;
    for (int i = 0; i < passwords.size() && !findings.openedAsOwner; ++i) {
        Findings inside;
        const int opens = OpensWith(path, passwords.at(i), &inside);
        if (opens == 0 || (opens == 1 && findings.openedBy >= 0))
            continue;
        findings.openedBy = i;
        findings.openedAsOwner = opens == 2;
        findings.signedDocument = inside.signedDocument;
        findings.pdfA = inside.pdfA;
    }
    return findings;
}

} // namespace InputCheck
