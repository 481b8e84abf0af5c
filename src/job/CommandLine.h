// Joining an engine argument list into one command-line string, for platforms that start
// processes from a single string and split it again with the C run-time's rules.
#pragma once

#include <QString>
#include <QStringList>

// The engine path is quoted only when it holds a blank; the input and output paths always are.
QString JoinCommandLine(const QStringList& engineArguments);
