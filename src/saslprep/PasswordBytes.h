// The one rule for the bytes a PDF file holds for a typed password, used by the own engine when it
// writes or opens a file and by the job when it checks one. No Qt.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace PasswordBytes {

// First encryption revision whose passwords are UTF-8 (AES-256); earlier ones hold Latin-1.
inline constexpr int FirstUtf8Revision = 5;

// What a file of encryption `revision` holds for the password typed as `utf8`: its Latin-1 bytes up
// to revision 4, its SASLprep form (as PDF 2.0 readers prepare what is typed) from revision 5.
// Nothing when such a file cannot hold it.
std::optional<std::string> ForRevision(const std::string& utf8, int revision);

// The forms to try on a file whose revision is not yet known, most likely first, none twice.
std::vector<std::string> Candidates(const std::string& utf8);

// Overwrites a password's bytes before their memory is given back, and empties it.
void Wipe(std::string& secret);

// A UTF-8 text as Latin-1 bytes; nothing when it has a character outside Latin-1 or is no UTF-8.
std::optional<std::string> Latin1FromUtf8(const std::string& utf8);

} // namespace PasswordBytes
