#include "MyJMthread.h"

#include "BatchRun.h"
#include "JobLog.h"
#include "Processes.h"

#include <cstring>

JMthread::JMthread(const JobRequest& request, OnFinished onFinished, OnEntryStarting onStarting)
    : m_request(request), m_onFinished(std::move(onFinished)), m_onStarting(std::move(onStarting)),
      m_options(std::make_unique<BatchOptions>(Batch::TakeNextOptions()))
{
    start();
}

JMthread::JMthread(const ProtectionSettings& settings, const FileList& fileList, OnFinished onFinished,
                   OnEntryStarting onStarting)
    : JMthread(JobRequest::From(settings, fileList), std::move(onFinished), std::move(onStarting))
{
}

namespace {
// With both cores busy the window would wait for a CPU behind the engine; the job thread, and so
// every engine it starts, gives way to it.
void LowerPriority()
{
    // Refused only where lowering is not allowed at all; the job then runs as it is.
    if (const int error = Processes::LowerThisThread(JMthread::PriorityDrop))
        qCInfo(lcJob, "job priority left as it is: %s", std::strerror(error));
}
} // namespace

JMthread::~JMthread()
{
    wait();
}

void JMthread::Execute()
{
    BatchOptions options = *m_options;
    if (!options.stopRequested)
        options.stopRequested = [this] { return m_stopRequested.loadRelaxed() != 0; };
    if (m_onStarting)
        options.entryStarting = m_onStarting;
    (void)Batch::RunBatch(m_request, m_onFinished, options);
}

void JMthread::run()
{
    LowerPriority();
    try {
        Execute();
    } catch (...) {
        // Only `onFinished` itself can throw here, after the job is complete; an escaping
        // exception would end the whole program.
        qCWarning(lcJob, "the job's finish call threw; the job itself had ended");
    }
}
