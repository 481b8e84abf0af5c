// Passwords a job cannot use. A job started with one would fail every file for a reason that is
// not true, so the run button refuses them before anything starts.
#pragma once

#include "ProtectionSettings.h"

#include <optional>

enum class PasswordProblem
{
    None,
    EmptyOwner,        // nothing would stop a reader from taking every right
    InvalidCharacters, // AES-128: the engine refuses the password and writes nothing
    TooLongForAes128,  // AES-128: longer than the 32 characters the method keeps; the rest is ignored
    ControlCharacters, // AES-256: a tab or a line break cannot be typed at the engine's prompt
    Emoji,             // AES-256: SASLprep refuses pictures, which PDF passwords do not take
    NotAllowedInPdf20, // AES-256: SASLprep refuses it (unassigned, prohibited, mixed directions)
    TooLong,           // AES-256: longer than every reader here opens
    SameAsUser,        // whoever may open the file would hold every right; the job refuses it
};

namespace PasswordRules {

// AES-256 passwords are UTF-8, and PDF 2.0 reads up to 127 bytes of them. Measured: qpdf, MuPDF
// and poppler's library (Evince, Okular) open 33 to 127 bytes; poppler's library crashed on 128,
// and poppler's command-line tools (pdfinfo, pdftotext) open none longer than 32 bytes, which is
// said before such a job runs.
inline constexpr int Aes256MaxBytes = 127;
inline constexpr int Aes256PopplerToolsMaxBytes = 32;
// AES-128 passwords are Latin-1, one byte a character, and the method keeps only their first 32
// bytes: a longer one is weaker than it looks, and any text that starts the same opens the file.
inline constexpr int Aes128MaxBytes = 32;

// True for the characters the AES-128 engine takes in a password: printable ASCII and Latin-1.
bool IsEngineCharacter(QChar c);

// An AES-256 password as PDF 2.0 has it prepared (SASLprep): what the file holds and what a reader
// compares. Nothing when SASLprep refuses it.
std::optional<QString> PreparedForAes256(const QString& password);

// True when, for AES-256, preparing changes a password as typed (full-width digits, an ideographic
// space): the user should know which form opens the file everywhere.
bool PreparingChanges(const ProtectionSettings& settings);

// True when the owner password is set and the user password is the same (for AES-256, once both
// are prepared): the one judgement of it for the run button, which refuses such a job, and the
// job, which marks every file refused.
bool OwnerSameAsUser(const ProtectionSettings& settings);

// The first problem, in the order above, for the settings' encryption method.
PasswordProblem Check(const ProtectionSettings& settings);

// True when the password starts or ends with a blank: allowed, but a reader who types it cannot see
// the blank, and most will leave it out.
bool BlankAtEdge(const QString& password);
// The same for either password of the settings.
bool BlankAtEdge(const ProtectionSettings& settings);

// Which password has the first problem: the owner's, else the user's. For a problem of the two
// together (none, an empty owner, the same password twice) the owner's.
bool ProblemIsOwners(const ProtectionSettings& settings);

// True for AES-256 passwords longer than poppler's command-line tools open (PDF 2.0 allows them).
bool LongerThanPopplerToolsOpen(const ProtectionSettings& settings);

} // namespace PasswordRules
