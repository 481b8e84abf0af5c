#include "EngineRequest.h"

#include "Rights.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string word)
{
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return word;
}

} // namespace

namespace EngineRequest {

std::optional<Request> Parse(const std::vector<std::string>& words, std::string& error)
{
    if (words.size() < 3 || Lower(words[1]) != "output") {
        error = "usage: sealwright-engine <input> output <output> [input_pw <pw>|PROMPT] [allow <rights>] "
                "[owner_pw <pw>|PROMPT] [user_pw <pw>|PROMPT] [encrypt_aes128|encrypt_aes256] [dont_ask]";
        return std::nullopt;
    }
    Request request;
    request.input = words[0];
    request.output = words[2];
    if (request.input.empty() || request.output.empty() || request.input == "-" || request.output == "-") {
        error = "the input and the output must be files";
        return std::nullopt;
    }
    bool strengthGiven = false;
    for (size_t i = 3; i < words.size(); ++i) {
        const std::string word = Lower(words[i]);
        if (word == "allow") {
            while (i + 1 < words.size()) {
                const auto right = Rights::IndexOfEngineWord(Lower(words[i + 1]));
                if (!right)
                    break;
                request.permissions |= Rights::Table[*right].bits;
                ++i;
            }
        } else if (word == "owner_pw" || word == "user_pw" || word == "input_pw") {
            Password& password = word == "owner_pw"  ? request.owner
                                 : word == "user_pw" ? request.user
                                                     : request.current;
            if (i + 1 >= words.size() || password.given) {
                error = word + (password.given ? " is given twice" : " needs a password or PROMPT");
                return std::nullopt;
            }
            password.given = true;
            password.prompt = words[++i] == "PROMPT";
            if (!password.prompt)
                password.text = words[i];
        } else if (word == "encrypt_aes128" || word == "encrypt_aes256") {
            if (strengthGiven) {
                error = "only one encryption method may be given";
                return std::nullopt;
            }
            strengthGiven = true;
            request.strength = word == "encrypt_aes256" ? Strength::Aes256 : Strength::Aes128;
        } else if (word == "dont_ask") {
            // The only way this engine works: an existing output is written over without a question.
        } else {
            error = "unknown word on the command line: " + words[i];
            return std::nullopt;
        }
    }
    if (request.current.given)
        request.operation =
            request.owner.given || request.user.given ? Operation::Change : Operation::Unprotect;
    return request;
}

} // namespace EngineRequest
