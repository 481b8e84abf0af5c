// How a job asks the checker (a process of its own, limited in time and memory) to read a file, and
// how the checker answers. Pure: fields and lines in, typed requests and answers out.
//
// A request is a ServeProtocol message: "task" is "look" (descriptor 3 is the input, each "password"
// field one to try, in order) or "check" (descriptor 3 is the copy, 4 its input, the other fields
// the expectation). The checker prints one answer line, then ServeProtocol's Done line: written
// when it answered; failed, with no answer, when it ran out of memory (its answer would have been a
// guess) or broke off; refused for what is no request.
#pragma once

#include "InputCheck.h"
#include "OutputCheck.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>

namespace CheckProtocol {

enum class Task
{
    Look,
    Check,
};

struct Request
{
    Task task = Task::Look;
    QStringList passwords;             // to try, for Look
    OutputCheck::Expectation expected; // for Check
};

// How many descriptors go with a task's request.
int DescriptorsFor(Task task);
// Where the checker reaches the request's `index`-th descriptor by name.
QString DescriptorPath(int index);

// The message for a request; nothing when a password holds a zero character or it is too long.
std::optional<std::string> Encode(const Request& request);
// The request a payload holds; nothing when it is not one.
std::optional<Request> Decode(std::string_view payload);

std::string AnswerLine(const InputCheck::Findings& findings);
std::string AnswerLine(const OutputCheck::Verdict& verdict);
// The answer a line holds (without its line end); nothing for any other line.
std::optional<InputCheck::Findings> FindingsOf(std::string_view line);
std::optional<OutputCheck::Verdict> VerdictOf(std::string_view line);

} // namespace CheckProtocol
