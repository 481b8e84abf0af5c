// What the engine says on its standard error, made into words for the user.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace EngineMessages {

// How much of the engine's standard error is kept; the rest is read and dropped.
inline constexpr int KeptBytes = 4096;

// The engine's first error line: the first line that says "Error:", else the first that is not a
// note of the Java runtime's ("Picked up JAVA_TOOL_OPTIONS: ..."), without the "Error: " and cut
// to 300 characters. Empty when there is none.
QString FirstErrorLine(QByteArrayView errorOutput);

// True when a Java engine's error line (or its output) says its virtual machine failed (could not start,
// reserve its heap, or ran out of memory): the engine's failure, not the file's.
bool IsJavaRuntimeFailure(const QString& errorLine);

} // namespace EngineMessages
