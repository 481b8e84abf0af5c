// Options a Java engine gets through its environment; its arguments and launcher stay as they are.
#pragma once

#include <QString>
#include <QStringList>

namespace JavaOptions {

// The largest heap: enough for big files, and far below the machine's memory, so that an engine
// lost in a damaged file runs out and fails instead of taking the machine with it.
QString MaxHeap();

// Compiles less at start-up: a third less start-up time, and no loss on large files.
QString QuickStart();

// Loads the engine's classes from a class-data archive, or writes one when the engine ends.
QString UseArchive(const QString& archive);
QString WriteArchiveAtExit(const QString& archive);

// The JAVA_TOOL_OPTIONS entry for the engine's environment: the user's own options, then `ours`,
// which win where they differ.
QString ToolOptionsEntry(const QStringList& ours);

} // namespace JavaOptions
