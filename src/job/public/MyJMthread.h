// The thread one protection job runs on.
#pragma once

#include "JobReport.h"
#include "JobRequest.h"

#include <QAtomicInt>
#include <QThread>

#include <memory>

struct BatchOptions;

class JMthread final : public QThread
{
public:
    // Starts at once on its own copy of the request; `onStarting` follows its way through the list.
    JMthread(const JobRequest& request, OnFinished onFinished, OnEntryStarting onStarting = {});
    // The same for one set of settings over a plain list.
    JMthread(const ProtectionSettings& settings, const FileList& fileList, OnFinished onFinished,
             OnEntryStarting onStarting = {});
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

    const JobRequest m_request;
    const OnFinished m_onFinished;
    const OnEntryStarting m_onStarting;
    QAtomicInt m_stopRequested = 0;
    const std::unique_ptr<BatchOptions> m_options;
};
