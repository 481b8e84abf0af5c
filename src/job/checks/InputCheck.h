// An input, read with libqpdf before the engine runs.
#pragma once

#include <QString>

namespace InputCheck {

// True when the file opens as an encrypted PDF, with an owner password only or with a user
// password too. A file that is no PDF at all is not encrypted; the engine refuses it.
bool IsEncrypted(const QString& path);

} // namespace InputCheck
