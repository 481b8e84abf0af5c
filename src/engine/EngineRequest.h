// The engine's command line, as the batch run builds it for either engine:
//   <input> output <output> [allow <right>...] [owner_pw <password>|PROMPT] [user_pw <password>|PROMPT]
//   [encrypt_aes128|encrypt_aes256] [dont_ask]
// Pure: words in, a request or the reason it is not one out.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace EngineRequest {

enum class Strength
{
    Aes128, // R4, what the Java engine writes, and the default
    Aes256, // R6, the only method PDF 2.0 does not deprecate
};

struct Password
{
    bool given = false;
    bool prompt = false; // PROMPT: read from standard input after the engine's prompt
    std::string text;
};

struct Request
{
    std::string input;
    std::string output;
    std::vector<std::string> rights; // the "allow" keywords, lower case, as given
    Password owner;
    Password user;
    Strength strength = Strength::Aes128;
};

// The request, or nothing with `error` saying what is wrong.
std::optional<Request> Parse(const std::vector<std::string>& words, std::string& error);

// The eight rights a reader may keep, by the keywords the command line names them with.
bool IsRight(const std::string& keyword);

} // namespace EngineRequest
