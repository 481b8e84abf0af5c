// The receiving end of the socket a job serves requests over: what a served program reads a
// request with. Not pure: it reads standard input and places descriptors.
#pragma once

#include <optional>
#include <string>

namespace ServeChannel {

// The next message's payload from standard input (or `from`), the descriptors sent with it placed
// at 3, 4, ...; nothing once the job has closed the input or sent what is no message.
std::optional<std::string> Receive(int from = 0);

// Closes every descriptor from 3 up: a request's descriptors are for that request only.
void Release();

} // namespace ServeChannel
