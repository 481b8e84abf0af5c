// An input, read once with libqpdf before the engine runs: what it is that the job must respect,
// and, for an encrypted one, which of the passwords given opens it.
#pragma once

#include <QString>
#include <QStringList>

namespace InputCheck {

struct Findings
{
    bool encrypted = false; // opens as an encrypted PDF, with an owner password only or a user password too
    bool unsupportedSecurity = false; // encrypted for certificates, or by a method the reader cannot open
    bool signedDocument =
        false;         // a signature field with a value, or a certification or usage-rights signature
    bool pdfA = false; // its metadata declares PDF/A conformance
    // Of the passwords tried, the first that opens it as owner, else the first that opens it as a
    // user; -1 when none does.
    int openedBy = -1;
    bool openedAsOwner = false;
};

// One parse of the input (a parse for each password tried, when it is encrypted). A file that is no
// PDF at all is none of these; the engine refuses it. Signatures and PDF/A are read from an
// encrypted file only when a password opens it.
Findings Look(const QString& path, const QStringList& passwords = {});

} // namespace InputCheck
