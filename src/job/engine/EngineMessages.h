// What the engine says on its standard error, made into words for the user.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace EngineMessages {

// How much of the engine's standard error is kept: its beginning, where a runtime names what failed,
// and its end, where an engine says why it gave up after its warnings; the middle is dropped.
inline constexpr int KeptBytes = 4096;
inline constexpr int KeptHeadBytes = 1024;

// Adds `more` of the engine's standard error to `kept`, within the bounds above.
void KeepErrors(QByteArray& kept, QByteArrayView more);

// The engine's first error line: the first line that says "Error:", else the first that is not a
// note of the Java runtime's ("Picked up JAVA_TOOL_OPTIONS: ..."), joined to the line after it when
// it only announces that line ("Unhandled Java Exception in create_output():"); without the
// "Error: " and cut to 300 characters. Empty when there is none.
QString FirstErrorLine(QByteArrayView errorOutput);

// True when a Java engine's error line (or its output) says its virtual machine failed (could not start,
// reserve its heap, or ran out of memory): the engine's failure, not the file's.
bool IsJavaRuntimeFailure(const QString& errorLine);

} // namespace EngineMessages
