// Typing the passwords at the engine's prompts, as bytes in and bytes out: no process, no descriptor.
#pragma once

#include "CommandLine.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace PromptAnswers {

struct Answer
{
    EngineArgument::Kind kind; // OwnerPassword, UserPassword or CurrentPassword
    QByteArray line;           // without its line end
};

// The engine makes a new console reader for every prompt, which swallows whatever was written
// before, so each answer goes out only once its prompt has been printed whole. Prompts are told
// apart by their wording ("owner", "user", the "input" PDF's own), not by their order; a prompt nobody can
// answer closes the input, so the engine gives up instead of waiting.
class Answerer
{
public:
    explicit Answerer(std::vector<Answer> answers);

    // Takes what the engine printed, in pieces of any size; returns what to type now, maybe nothing.
    QByteArray Read(QByteArrayView printed);

    // True once the engine's input is to be closed: every answer typed, or a prompt left unanswered.
    // Nothing more is typed after that.
    bool inputDone() const { return m_done; }
    // True once a prompt was printed that no answer fits.
    bool unanswered() const { return m_unanswered; }

private:
    QByteArray Respond(const QByteArray& prompt);

    std::vector<Answer> m_answers;
    QByteArray m_text;
    bool m_done = false;
    bool m_unanswered = false;
};

} // namespace PromptAnswers
