#include "ServeProtocol.h"

#include <charconv>
#include <cstring>

namespace ServeProtocol {

std::optional<std::string> EncodeRequest(const std::vector<std::string>& words, std::uint32_t folders)
{
    std::string payload;
    for (const std::string& word : words) {
        if (word.find('\0') != std::string::npos)
            return std::nullopt;
        payload += word;
        payload += '\0';
    }
    if (payload.size() > MaxPayload || folders > MaxFolders)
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

std::optional<std::vector<std::string>> DecodeWords(std::string_view payload)
{
    if (!payload.empty() && payload.back() != '\0')
        return std::nullopt;
    std::vector<std::string> words;
    while (!payload.empty()) {
        const size_t end = payload.find('\0');
        words.emplace_back(payload.substr(0, end));
        payload.remove_prefix(end + 1);
    }
    return words;
}

std::string DoneLine(int status)
{
    return DonePrefix + std::to_string(status) + '\n';
}

std::optional<int> StatusOf(std::string_view line)
{
    const std::string_view prefix(DonePrefix);
    if (line.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    line.remove_prefix(prefix.size());
    int status = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), status);
    if (error != std::errc() || end != line.data() + line.size() || status < 0 || status > 255)
        return std::nullopt;
    return status;
}

} // namespace ServeProtocol
