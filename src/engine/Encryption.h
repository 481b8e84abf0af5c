// Writing the copy with libqpdf: protected, with new protection, or without any.
#pragma once

#include "EngineRequest.h"

#include <string>

namespace Encryption {

enum class Result
{
    Written,
    InputUnreadable,     // no PDF, cut short, or not there
    InputEncrypted,      // protect: it has a password already
    NotEncrypted,        // change, unprotect: it has no password to change or take off
    WrongPassword,       // change, unprotect: the password given opens it neither as owner nor as user
    OpensOnlyAsUser,     // change, unprotect: the password given is its user password, not its owner's
    UnsupportedSecurity, // encrypted by a method or for certificates this engine cannot open
    PasswordRefused,     // a new password the method cannot hold, or owner and user the same
    WriteFailed,         // the engine's own failure: the disk, memory, an internal error
};

// True for the results that are the file's (or the request's) own doing; WriteFailed is the engine's.
bool IsRefusal(Result result);

// Reads the input (a damaged cross-reference table is rebuilt, as readers do), opens it as the
// operation needs, and writes the copy. Passwords are UTF-8 as typed; the bytes a file holds for
// them follow PasswordBytes. Nothing is left at the output when the result is not Written.
// `message` says why, for standard error.
Result Write(const EngineRequest::Request& request, std::string& message);

} // namespace Encryption
