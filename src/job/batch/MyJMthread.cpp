#include "MyJMthread.h"

#include "BatchRun.h"
#include "JobLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

JMthread::JMthread(const ProtectionSettings& settings, const FileList& fileList, OnFinished onFinished,
                   OnEntryStarting onStarting)
    : JMthread(settings, fileList, std::move(onFinished), [&onStarting] {
          BatchOptions options;
          options.entryStarting = std::move(onStarting);
          return options;
      }())
{
}

JMthread::JMthread(const ProtectionSettings& settings, const FileList& fileList, OnFinished onFinished,
                   const BatchOptions& options)
    : m_settings(settings), m_fileList(fileList), m_onFinished(std::move(onFinished)),
      m_options(std::make_unique<BatchOptions>(options))
{
    if (!m_options->stopRequested)
        m_options->stopRequested = [this] { return m_stopRequested.loadRelaxed() != 0; };
    start();
}

namespace {
// With both cores busy the window would wait for a CPU behind the engine; the job thread, and so
// every engine it starts, gives way to it. Not QThread::setPriority: on Linux it leaves ordinary
// threads as they are.
void LowerPriority()
{
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, ::gettid());
    if (errno == 0 &&
        ::setpriority(PRIO_PROCESS, ::gettid(), std::min(current + JMthread::PriorityDrop, 19)) == 0)
        return;
    // Refused only where lowering is not allowed at all; the job then runs as it is.
    qCInfo(lcJob, "job priority left as it is: %s", std::strerror(errno));
}
} // namespace

JMthread::~JMthread()
{
    wait();
}

void JMthread::Execute()
{
    (void)Batch::RunBatch(m_settings, m_fileList, m_onFinished, *m_options);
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
