#include "JobLog.h"

// Info and debug messages are off unless the logging rules turn them on.
Q_LOGGING_CATEGORY(lcFiles, "sealwright.files", QtWarningMsg)
Q_LOGGING_CATEGORY(lcEngine, "sealwright.engine", QtWarningMsg)
Q_LOGGING_CATEGORY(lcJob, "sealwright.job", QtWarningMsg)
