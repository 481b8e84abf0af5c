// How a job talks to the engine it keeps running for all its entries, over the engine's standard
// input and output (one socket). Pure: bytes in, a typed request or result out.
//
// A request is a header of two 32-bit numbers in the machine's order, the payload's length and how
// many folder descriptors come with the header, then the payload: the request's fields as names
// and values, each ended by a zero byte ("operation", "input", "output", "permissions", "method",
// and "owner", "user", "current" for the passwords given). Passwords travel as data on the socket,
// never as words or at prompts. The folders become descriptors 3, 4, ... for that request only.
// The engine ends the request with the line "Done: written|refused|failed" on its standard output,
// after its error lines: refused is the file's fault, failed the engine's own.
#pragma once

#include "EngineRequest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// How a request ended.
enum class Result
{
    Written, // the output is written
    Refused, // the input cannot be done as asked (not a PDF, a wrong password, ...): nothing written
    Failed,  // the engine itself failed (out of memory, the disk): nothing written, no fault of the file
};

// A payload's fields in order, as names and values; a name may come more than once.
using Fields = std::vector<std::pair<std::string, std::string>>;

// The header and payload of any message with these fields; nothing when a field holds a zero byte
// or it is too long. Other programs that serve a job (the checker) speak the same framing.
std::optional<std::string> EncodeMessage(const Fields& fields, std::uint32_t folders);
// The fields a payload holds; nothing when it is cut short.
std::optional<Fields> DecodeFields(std::string_view payload);

// The header and payload of a request; nothing when a field holds a zero byte or it is too long.
std::optional<std::string> EncodeRequest(const EngineRequest::Request& request, std::uint32_t folders);
// The header, or nothing when it asks for more than a request may hold.
std::optional<Header> DecodeHeader(std::string_view bytes);
// The request a payload holds; nothing when it is not one (a field unknown, missing or twice).
std::optional<EngineRequest::Request> DecodeRequest(std::string_view payload);

std::string DoneLine(Result result);
// The result a line the engine printed says (without its line end), or nothing for any other line.
std::optional<Result> ResultOf(std::string_view line);

} // namespace ServeProtocol
