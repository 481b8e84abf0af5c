// Where the job says why a step failed. Quiet unless asked for, e.g.
// QT_LOGGING_RULES="sealwright.*.info=true"; passwords never reach it.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcFiles)  // the file steps on the user's files and the job's own
Q_DECLARE_LOGGING_CATEGORY(lcEngine) // starting, feeding and ending the engine
Q_DECLARE_LOGGING_CATEGORY(lcJob)    // the batch run, the job lock, the work folder, the start-up archive
