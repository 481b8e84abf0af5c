// Options a Java engine gets through its environment; its arguments and launcher stay as they are.
#pragma once

#include <QString>
#include <QStringList>

namespace JavaOptions {

// Loads the engine's classes from a class-data archive, or writes one when the engine ends.
QString UseArchive(const QString& archive);
QString WriteArchiveAtExit(const QString& archive);

// The JAVA_TOOL_OPTIONS entry for one engine run: the user's own options, then the largest heap,
// with `quickStart` less compiling at start-up, then `extra`; later options win where they differ.
QString ToolOptionsEntry(bool quickStart, const QStringList& extra = {});

} // namespace JavaOptions
