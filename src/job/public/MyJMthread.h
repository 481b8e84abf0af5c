// The thread one protection job runs on.
#pragma once

#include "JobOutcome.h"
#include "ProtectionSettings.h"

#include <QAtomicInt>
#include <QThread>

#include <memory>

struct BatchOptions;

class JMthread final : public QThread
{
public:
    // Starts at once on its own copies of the settings and the list; `onStarting` follows its way
    // through the list.
    JMthread(const ProtectionSettings& settings, const FileList& fileList, OnFinished onFinished,
             OnEntryStarting onStarting = {});
    // The same with other options than a job's usual ones.
    JMthread(const ProtectionSettings& settings, const FileList& fileList, OnFinished onFinished,
             const BatchOptions& options);
    ~JMthread() override;
    Q_DISABLE_COPY_MOVE(JMthread)

    // Ends the job after the entry in hand; the entries not reached are left as they are. Any thread.
    void RequestStop() { m_stopRequested.storeRelaxed(1); }

    // How much lower than the program's the job's CPU priority is (its nice value, higher).
    static constexpr int PriorityDrop = 10;

protected:
    void run() override;

private:
    void Execute();

    const ProtectionSettings m_settings;
    const FileList m_fileList;
    const OnFinished m_onFinished;
    QAtomicInt m_stopRequested = 0;
    const std::unique_ptr<BatchOptions> m_options;
};
