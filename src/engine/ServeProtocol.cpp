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

std::optional<std::string> EncodeMessage(const Fields& fields, std::uint32_t folders)
{
    std::string payload;
    for (const auto& [name, value] : fields) {
        if (name.find('\0') != std::string::npos || value.find('\0') != std::string::npos)
            return std::nullopt;
        payload.append(name).append(1, '\0').append(value).append(1, '\0');
    }
    if (payload.size() > MaxPayload || folders > MaxFolders)
        return std::nullopt;
    const Header header{std::uint32_t(payload.size()), folders};
    std::string message(HeaderBytes, '\0');
    std::memcpy(message.data(), &header.payloadBytes, sizeof header.payloadBytes);
    std::memcpy(message.data() + sizeof header.payloadBytes, &header.folders, sizeof header.folders);
    return message + payload;
}

std::optional<Fields> DecodeFields(std::string_view payload)
{
    Fields fields;
    while (!payload.empty()) {
        const size_t nameEnd = payload.find('\0');
        if (nameEnd == std::string_view::npos)
            return std::nullopt;
        const size_t valueEnd = payload.find('\0', nameEnd + 1);
        if (valueEnd == std::string_view::npos)
            return std::nullopt;
        fields.emplace_back(std::string(payload.substr(0, nameEnd)),
                            std::string(payload.substr(nameEnd + 1, valueEnd - nameEnd - 1)));
        payload.remove_prefix(valueEnd + 1);
    }
    return fields;
}

std::optional<std::string> EncodeRequest(const EngineRequest::Request& request, std::uint32_t folders)
{
    Fields fields{{"operation", NameOf(Operations, request.operation)},
                  {"input", request.input},
                  {"output", request.output},
                  {"permissions", std::to_string(request.permissions)},
                  {"method", NameOf(Methods, request.strength)}};
    for (const auto& [name, password] :
         {std::pair{"owner", &request.owner}, {"user", &request.user}, {"current", &request.current}}) {
        if (password->given)
            fields.emplace_back(name, password->text);
    }
    return EncodeMessage(fields, folders);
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
    const std::optional<Fields> listed = DecodeFields(payload);
    if (!listed)
        return std::nullopt;
    std::map<std::string, std::string, std::less<>> fields;
    for (const auto& [name, value] : *listed) {
        if (!fields.emplace(name, value).second)
            return std::nullopt;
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
