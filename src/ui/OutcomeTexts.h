// What the user reads about a finished job, derived from its outcome where it is shown.
#pragma once

#include "JobOutcome.h"

#include <QString>

namespace OutcomeTexts {

// "加密保护完成！" in the program's language.
QString CompletionText();

// The completion text; a second line gives the counts whenever not every file was protected.
QString CompletionTextFor(const BatchOutcome& outcome);

// Why an entry was not protected, in plain words for the user.
QString ReasonText(EntryOutcome outcome);

// One line per entry that was not protected, "path：reason", in list order; empty when every entry
// was protected.
QString DetailTextFor(const BatchOutcome& outcome);

// A path as one line of text: a line break in a name is shown as ⏎.
QString OneLine(const QString& path);

} // namespace OutcomeTexts
