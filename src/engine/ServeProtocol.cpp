#include "ServeProtocol.h"

#include <array>
#include <charconv>
#include <cstring>
#include <map>
#include <utility>

namespace {

using EngineRequest::Operation;
using EngineRequest::Strength;

constexpr std::array<std::pair<Operation, const char*>, 3> Operations{{
    {Operation::Protect, "protect"},
    {Operation::Change, "change"},
    {Operation::Unprotect, "unprotect"},
}};
constexpr std::array<std::pair<Strength, const char*>, 2> Methods{{
    {Strength::Aes128, "aes128"},
    {Strength::Aes256, "aes256"},
}};
constexpr std::array<std::pair<ServeProtocol::Result, const char*>, 3> Results{{
    {ServeProtocol::Result::Written, "written"},
    {ServeProtocol::Result::Refused, "refused"},
    {ServeProtocol::Result::Failed, "failed"},
}};

template <typename T, size_t N>
const char* NameOf(const std::array<std::pair<T, const char*>, N>& table, T value)
{
    for (const auto& [v, name] : table) {
        if (v == value)
            return name;
    }
    return "";
}

template <typename T, size_t N>
std::optional<T> ValueOf(const std::array<std::pair<T, const char*>, N>& table, std::string_view name)
{
    for (const auto& [v, n] : table) {
        if (name == n)
            return v;
    }
    return std::nullopt;
}

} // namespace

namespace ServeProtocol {

std::optional<std::string> EncodeRequest(const EngineRequest::Request& request, std::uint32_t folders)
{
    std::string payload;
    bool clean = true;
    const auto field = [&](const char* name, const std::string& value) {
        clean = clean && value.find('\0') == std::string::npos;
        payload.append(name).append(1, '\0').append(value).append(1, '\0');
    };
    field("operation", NameOf(Operations, request.operation));
    field("input", request.input);
    field("output", request.output);
    field("permissions", std::to_string(request.permissions));
    field("method", NameOf(Methods, request.strength));
    for (const auto& [name, password] :
         {std::pair{"owner", &request.owner}, {"user", &request.user}, {"current", &request.current}}) {
        if (password->given)
            field(name, password->text);
    }
    if (!clean || payload.size() > MaxPayload || folders > MaxFolders)
        return std::nullopt;
    const Header header{std::uint32_t(payload.size()), folders};
    std::string message(HeaderBytes, '\0');
    std::memcpy(message.data(), &header.payloadBytes, sizeof header.payloadBytes);
    std::memcpy(message.data() + sizeof header.payloadBytes, &header.folders, sizeof header.folders);
    return message + payload;
}

std::optional<Header> DecodeHeader(std::string_view bytes)
{
    if (bytes.size() != HeaderBytes)
        return std::nullopt;
    Header header;
    std::memcpy(&header.payloadBytes, bytes.data(), sizeof header.payloadBytes);
    std::memcpy(&header.folders, bytes.data() + sizeof header.payloadBytes, sizeof header.folders);
    if (header.payloadBytes > MaxPayload || header.folders > MaxFolders)
        return std::nullopt;
    return header;
}

std::optional<EngineRequest::Request> DecodeRequest(std::string_view payload)
{
    std::map<std::string, std::string, std::less<>> fields;
    while (!payload.empty()) {
        const size_t nameEnd = payload.find('\0');
        if (nameEnd == std::string_view::npos)
            return std::nullopt;
        const size_t valueEnd = payload.find('\0', nameEnd + 1);
        if (valueEnd == std::string_view::npos)
            return std::nullopt;
        const std::string name(payload.substr(0, nameEnd));
        if (!fields.emplace(name, std::string(payload.substr(nameEnd + 1, valueEnd - nameEnd - 1))).second)
            return std::nullopt;
        payload.remove_prefix(valueEnd + 1);
    }
    EngineRequest::Request request;
    const auto take = [&fields](std::string_view name) -> std::optional<std::string> {
        const auto found = fields.find(name);
        if (found == fields.end())
            return std::nullopt;
        std::string value = std::move(found->second);
        fields.erase(found);
        return value;
    };
    const auto operation = take("operation");
    const auto input = take("input");
    const auto output = take("output");
    const auto permissions = take("permissions");
    const auto method = take("method");
    if (!operation || !input || !output || !permissions || !method || input->empty() || output->empty())
        return std::nullopt;
    const auto op = ValueOf(Operations, *operation);
    const auto strength = ValueOf(Methods, *method);
    const auto [end, error] =
        std::from_chars(permissions->data(), permissions->data() + permissions->size(), request.permissions);
    if (!op || !strength || error != std::errc() || end != permissions->data() + permissions->size())
        return std::nullopt;
    request.operation = *op;
    request.strength = *strength;
    request.input = *input;
    request.output = *output;
    for (const auto& [name, password] :
         {std::pair{"owner", &request.owner}, {"user", &request.user}, {"current", &request.current}}) {
        if (auto text = take(name)) {
            password->given = true;
            password->text = std::move(*text);
        }
    }
    if (!fields.empty())
        return std::nullopt;
    return request;
}

std::string DoneLine(Result result)
{
    return DonePrefix + std::string(NameOf(Results, result)) + '\n';
}

std::optional<Result> ResultOf(std::string_view line)
{
    const std::string_view prefix(DonePrefix);
    if (line.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    return ValueOf(Results, line.substr(prefix.size()));
}

} // namespace ServeProtocol
