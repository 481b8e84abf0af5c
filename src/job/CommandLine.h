// Joining an engine argument list into one command-line string, for platforms that start
// processes from a single string and split it again with the C run-time's rules.
#pragma once

#include <QString>
#include <QStringList>

// One argument in the C run-time's quoting: quoted when it holds a blank, a tab or a quote,
// with inner quotes escaped and backslashes before a quote doubled.
QString QuoteArgument(const QString& argument);

// The engine path is quoted only when it holds a blank; the input and output paths always are.
QString JoinCommandLine(const QStringList& engineArguments);
