// How quickly hints appear and how long they stay, for the whole application.
#pragma once

class QApplication;

namespace HintTimings {
inline constexpr int HintPause = 0;         // ms before the first hint shows
inline constexpr int HintHidePause = 20000; // ms a hint stays up
inline constexpr int HintShortPause = 100;  // ms when moving between controls while hints show

void Apply(QApplication& app);
} // namespace HintTimings
