// The thread one protection job runs on.
#pragma once

#include "JobOutcome.h"
#include "ProtectionSettings.h"

#include <QThread>

#include <memory>

struct BatchOptions;

class JMthread final : public QThread
{
public:
    // Starts at once on its own copies of the settings and the list.
    JMthread(const ProtectionSettings& settings, const FileList& fileList, OnFinished onFinished);
    // The same with other options than a job's usual ones.
    JMthread(const ProtectionSettings& settings, const FileList& fileList, OnFinished onFinished,
             const BatchOptions& options);
    ~JMthread() override;
    Q_DISABLE_COPY_MOVE(JMthread)

    // How much lower than the program's the job's CPU priority is (its nice value, higher).
    static constexpr int PriorityDrop = 10;

protected:
    void run() override;

private:
    void Execute();

    const ProtectionSettings m_settings;
    const FileList m_fileList;
    const OnFinished m_onFinished;
    const std::unique_ptr<const BatchOptions> m_options;
};
