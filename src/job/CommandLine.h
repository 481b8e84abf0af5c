// Joining an engine argument list into one command-line string, for platforms that start
// processes from a single string and split it again with the C run-time's rules.
#pragma once

#include "ProtectionSettings.h"

#include <QString>

namespace CommandLine {

// Each item is written by the rule of its kind: paths always quoted, keywords bare, the engine and
// the passwords quoted only when they hold a blank, a tab or a quote.
QString Join(const EngineCommand& command);

// The texts alone, in order.
QStringList Texts(const EngineCommand& command);

} // namespace CommandLine
