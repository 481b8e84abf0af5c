// How a job talks to the engine it keeps running for all its entries, over the engine's standard
// input and output (one socket). Pure: bytes in, words or a status out.
//
// A request is a header of two 32-bit numbers in the machine's order, the payload's length and how
// many folder descriptors come with the header, then the payload: the words of one engine command
// line (without the program), each ended by a zero byte. The folders become descriptors 3, 4, ...
// for that request only. Passwords are typed at the prompts as in a run of its own; the engine ends
// the request with the line "Done: <exit status>" on its standard output, after its error lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ServeProtocol {

// The word that starts an engine that serves requests, followed by the pid of the process that
// started it: the engine ends when that process does.
inline constexpr char ServeWord[] = "--serve";
inline constexpr size_t HeaderBytes = 2 * sizeof(std::uint32_t);
inline constexpr std::uint32_t MaxPayload = 1 << 20;
inline constexpr std::uint32_t MaxFolders = 60;
inline constexpr char DonePrefix[] = "Done: ";

struct Header
{
    std::uint32_t payloadBytes = 0;
    std::uint32_t folders = 0;
};

// The header and payload of a request; nothing when a word holds a zero byte or it is too long.
std::optional<std::string> EncodeRequest(const std::vector<std::string>& words, std::uint32_t folders);
// The header, or nothing when it asks for more than a request may hold.
std::optional<Header> DecodeHeader(std::string_view bytes);
// The words of a payload; nothing when it does not end with a word's end.
std::optional<std::vector<std::string>> DecodeWords(std::string_view payload);

std::string DoneLine(int status);
// The status of a line the engine printed (without its line end), or nothing for any other line.
std::optional<int> StatusOf(std::string_view line);

} // namespace ServeProtocol
