#include "InputCheck.h"

#include "JobLog.h"

#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>

namespace InputCheck {

bool IsEncrypted(const QString& path)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(path).constData());
        return pdf.isEncrypted();
    } catch (const QPDFExc& e) {
        return e.getErrorCode() == qpdf_e_password; // a user password keeps the reader out
    } catch (const std::exception& e) {
        qCInfo(lcJob, "input not read as a PDF: %s", e.what()); // the engine will refuse it
        return false;
    }
}

} // namespace InputCheck
