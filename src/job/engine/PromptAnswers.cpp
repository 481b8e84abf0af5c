#include "PromptAnswers.h"

namespace {
// Printed text kept while waiting for a prompt's line end; more is never a prompt of this engine.
constexpr qsizetype KeptText = 4096;
} // namespace

namespace PromptAnswers {

Answerer::Answerer(std::vector<Answer> answers) : m_answers(std::move(answers)), m_done(m_answers.empty()) {}

QByteArray Answerer::Read(QByteArrayView printed)
{
    QByteArray typed;
    if (m_done)
        return typed;
    m_text.append(printed);
    for (;;) {
        const qsizetype prompt = m_text.indexOf("Please enter");
        if (prompt < 0)
            break;
        const qsizetype end = m_text.indexOf('\n', prompt);
        if (end < 0)
            break;
        typed += Respond(m_text.mid(prompt, end - prompt).toLower());
        m_text.remove(0, end + 1);
        if (m_done)
            return typed;
    }
    if (m_text.size() > KeptText)
        m_text.remove(0, m_text.size() - KeptText);
    return typed;
}

QByteArray Answerer::Respond(const QByteArray& prompt)
{
    for (auto it = m_answers.begin(); it != m_answers.end(); ++it) {
        const char* word = it->kind == EngineArgument::Kind::OwnerPassword  ? "owner"
                           : it->kind == EngineArgument::Kind::UserPassword ? "user"
                                                                            : "input";
        if (prompt.contains(word)) {
            const QByteArray line = it->line + '\n';
            m_answers.erase(it);
            m_done = m_answers.empty();
            return line;
        }
    }
    m_done = true;
    m_unanswered = true;
    return {};
}

} // namespace PromptAnswers
