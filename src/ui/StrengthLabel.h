// A password's strength where the user types or reviews it: the words in the level's colour, what
// they rest on in the tooltip, and the same for screen readers.
#pragma once

#include "PasswordStrength.h"

#include <QColor>

class QLabel;

namespace StrengthLabel {

// The colour a level is shown in: red, amber, green.
QColor ColourOf(PasswordStrength::Level level);

// "强度：弱，可在数秒内猜出" in `label`; empty for an empty password.
void Show(QLabel* label, const QString& password, EncryptionMethod method, const QStringList& known = {});
// A judgement made already, after `lead`.
void ShowJudgement(QLabel* label, const PasswordStrength::Judgement& judgement, EncryptionMethod method,
                   const QString& lead = {});
// A warning in the weak colour instead of a judgement.
void ShowWarning(QLabel* label, const QString& text);

} // namespace StrengthLabel
