// sealwright-engine: writes a password-protected copy of a PDF, with the command line, prompts and
// exit statuses of the Java engine the batch run also drives. No Qt, so that it starts at once.
#include "Encryption.h"
#include "EngineRequest.h"
#include "SaslPrep.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int Success = 0;
constexpr int InputOrUsageError = 1;
constexpr int Unexpected = 2;

// The Java engine's prompt, word for word: the batch run answers it by its wording.
bool ReadAtPrompt(const char* who, std::string& password)
{
    std::cout << "Please enter the " << who << " password to use on the output PDF.\n"
              << "   It can be empty, or have a maximum of 32 characters:" << std::endl;
    if (!std::getline(std::cin, password))
        return false;
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    return true;
}

int Fail(int status, const std::string& message)
{
    std::cerr << "Error: " << message << std::endl;
    return status;
}

int Run(int argc, char* argv[])
{
    std::string error;
    const auto request = EngineRequest::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!request)
        return Fail(InputOrUsageError, error);
    std::string owner = request->owner.text;
    std::string user = request->user.text;
    if ((request->owner.prompt && !ReadAtPrompt("owner", owner)) ||
        (request->user.prompt && !ReadAtPrompt("user", user)))
        return Fail(InputOrUsageError, "no password was typed");
    if (request->strength == EngineRequest::Strength::Aes256) {
        // PDF 2.0 readers prepare what is typed with SASLprep; the file must hold the same.
        for (std::string* password : {&owner, &user}) {
            const SaslPrep::Prepared prepared = SaslPrep::Prepare(*password);
            if (prepared.problem != SaslPrep::Problem::None)
                return Fail(InputOrUsageError, "a password has characters PDF 2.0 does not allow (SASLprep)");
            *password = prepared.text;
        }
    }
    // Whoever may open the file would hold every right.
    if (!owner.empty() && owner == user)
        return Fail(InputOrUsageError, "the owner password and the user password are the same");
    if (request->strength == EngineRequest::Strength::Aes128) {
        // AES-128 files hold Latin-1 passwords; AES-256 ones hold UTF-8, as PDF 2.0 says.
        const auto ownerBytes = Encryption::Latin1FromUtf8(owner);
        const auto userBytes = Encryption::Latin1FromUtf8(user);
        if (!ownerBytes || !userBytes)
            return Fail(InputOrUsageError, "a password has invalid characters for AES-128");
        owner = *ownerBytes;
        user = *userBytes;
    }
    std::string message;
    switch (Encryption::Protect(*request, owner, user, message)) {
    case Encryption::Result::Written:
        return Success;
    case Encryption::Result::InputUnreadable:
    case Encryption::Result::InputEncrypted:
        return Fail(InputOrUsageError, message);
    case Encryption::Result::WriteFailed:
        return Fail(Unexpected, message);
    }
    return Unexpected;
}

} // namespace

int main(int argc, char* argv[])
{
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        return Fail(Unexpected, e.what());
    }
}
