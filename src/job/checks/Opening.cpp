#include "Opening.h"

#include "PasswordBytes.h"
#include "WindowedSource.h"

#include <QFile>

#include <qpdf/QPDFExc.hh>

namespace Opening {

std::unique_ptr<QPDF> Open(const QString& path, const std::string& bytes, Opens& opens)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    try {
        pdf->processInputSource(std::make_shared<WindowedSource>(QFile::encodeName(path).toStdString()),
                                bytes.c_str());
    } catch (const QPDFExc& e) {
        if (e.getErrorCode() != qpdf_e_password)
            throw;
        opens = Opens::Not;
        return nullptr;
    }
    opens = pdf->ownerPasswordMatched() ? Opens::AsOwner : Opens::AsUser;
    return pdf;
}

std::unique_ptr<QPDF> OpenTyped(const QString& path, const QString& password, Opens& opens)
{
    for (const std::string& form : PasswordBytes::Candidates(password.toUtf8().toStdString())) {
        if (std::unique_ptr<QPDF> pdf = Open(path, form, opens))
            return pdf;
    }
    return nullptr;
}

Opens OpensWith(const QString& path, const std::string& bytes)
{
    Opens opens = Opens::Not;
    (void)Open(path, bytes, opens);
    return opens;
}

} // namespace Opening
