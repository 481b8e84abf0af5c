// Writing the protected copy with libqpdf.
#pragma once

#include "EngineRequest.h"

#include <optional>
#include <string>

namespace Encryption {

// The permission bits the Java engine sets for its keywords, which come in pairs: changing the
// content also allows assembling, copying text also allows screen readers, annotating also allows
// filling in forms, printing is printing at any quality.
struct Rights
{
    bool accessibility = false;
    bool extract = false;
    bool assemble = false;
    bool annotateAndForm = false;
    bool formFilling = false;
    bool modifyOther = false;
    bool printLow = false;
    bool printHigh = false;
};
Rights RightsFor(const std::vector<std::string>& keywords);

// A UTF-8 password as the Latin-1 bytes an AES-128 file holds; nothing when it has a character
// outside Latin-1 or is no valid UTF-8.
std::optional<std::string> Latin1FromUtf8(const std::string& utf8);

enum class Result
{
    Written,
    InputUnreadable, // no PDF, cut short, or not there
    InputEncrypted,  // it has a password already
    WriteFailed,
};

// Reads the input (a damaged cross-reference table is rebuilt, as readers do), refuses one that is
// encrypted, and writes the copy. `owner` and `user` are the bytes the file is to hold. Nothing is
// left at the output when the result is not Written. `message` says why, for standard error.
Result Protect(const EngineRequest::Request& request, const std::string& owner, const std::string& user,
               std::string& message);

} // namespace Encryption
