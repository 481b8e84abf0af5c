// What the own engine is asked to do, as typed data: the operation, the files, the passwords, the
// rights and the method. A job sends it over the served socket as it is (ServeProtocol); the
// engine's own command line, which takes the Java engine's words, is parsed into it here:
//   <input> output <output> [input_pw <password>|PROMPT] [allow <right>...]
//   [owner_pw <password>|PROMPT] [user_pw <password>|PROMPT] [encrypt_aes128|encrypt_aes256] [dont_ask]
// Pure: words in, a request or the reason it is not one out.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace EngineRequest {

enum class Operation
{
    Protect,   // an input without a password gets one
    Change,    // an encrypted input, opened with its owner password, gets new passwords, rights, method
    Unprotect, // an encrypted input, opened with its owner password, is written without any
};

enum class Strength
{
    Aes128, // R4, what the Java engine writes, and the default
    Aes256, // R6, the only method PDF 2.0 does not deprecate
};

struct Password
{
    bool given = false;
    bool prompt = false; // PROMPT: read from standard input after the engine's prompt
    std::string text;    // UTF-8, as typed
};

struct Request
{
    Operation operation = Operation::Protect;
    std::string input;
    std::string output;
    unsigned permissions = 0; // the permission bits granted (Rights::BitsFor of the rights asked)
    Password owner;
    Password user;
    Password current; // the input's owner password, for Change and Unprotect
    Strength strength = Strength::Aes128;
};

// The request, or nothing with `error` saying what is wrong. With input_pw the request changes the
// input's protection (new passwords given) or takes it off (none given).
std::optional<Request> Parse(const std::vector<std::string>& words, std::string& error);

} // namespace EngineRequest
