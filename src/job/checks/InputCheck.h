// An input, read once with libqpdf before the engine runs: what it is that the job must respect.
#pragma once

#include <QString>

namespace InputCheck {

struct Findings
{
    bool encrypted = false; // opens as an encrypted PDF, with an owner password only or a user password too
    bool signedDocument =
        false;         // a signature field with a value, or a certification or usage-rights signature
    bool pdfA = false; // its metadata declares PDF/A conformance
};

// One parse of the input. A file that is no PDF at all is none of these; the engine refuses it.
Findings Look(const QString& path);

} // namespace InputCheck
