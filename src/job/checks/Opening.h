// Opening a PDF with a password as readers do, by the one rule for the bytes a file holds for it.
#pragma once

#include <QString>

#include <qpdf/QPDF.hh>

#include <memory>
#include <string>

namespace Opening {

enum class Opens
{
    Not, // the password is wrong
    AsUser,
    AsOwner,
};

// A reader of `path` opened with exactly `bytes`, warnings kept quiet; nothing, with `opens` Not,
// when the password is wrong. Throws what the reader throws when the file is unreadable otherwise.
std::unique_ptr<QPDF> Open(const QString& path, const std::string& bytes, Opens& opens);

// The same with the first form of the typed `password` that opens it, for a file whose method is
// not known beforehand.
std::unique_ptr<QPDF> OpenTyped(const QString& path, const QString& password, Opens& opens);

// How `path` opens with exactly `bytes`.
Opens OpensWith(const QString& path, const std::string& bytes);

} // namespace Opening
