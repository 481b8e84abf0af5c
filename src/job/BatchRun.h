// One protection job: every listed file in turn, and what becomes of each original.
#pragma once

#include "Engine.h"
#include "ProtectionSettings.h"

#include <QStringList>

#include <functional>
#include <optional>

using FileList = QStringList;
using EngineRunner = std::function<std::optional<EngineRun>(const QStringList& arguments)>;

inline const QString CompletionText = QStringLiteral("加密保护完成！");

struct BatchOutcome
{
    int protectedFiles = 0;
    int failedFiles = 0;
    int skippedFiles = 0;
    bool engineUnavailable = false; // not in place, or could not be started
    bool interrupted = false;       // the run stopped on an unexpected error
};

// The completion text; a second line gives the counts whenever not every file was protected.
QString CompletionTextFor(const BatchOutcome& outcome);

// Protects every listed file in turn, then sets the completion message and calls `onFinished`
// exactly once, whatever happened on the way.
BatchOutcome RunBatch(const ProtectionSettings& settings, const FileList& fileList,
                      const std::function<void()>& onFinished,
                      const EngineSource& engine = DefaultEngineSource(),
                      const EngineRunner& runEngine = RunAndWait);
