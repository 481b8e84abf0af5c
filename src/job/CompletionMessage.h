// The one text a job leaves for the user interface when it ends; safe between threads.
#pragma once

#include <QString>

namespace CompletionMessage {
void Clear();
void Set(const QString& text);
QString Read();
} // namespace CompletionMessage
