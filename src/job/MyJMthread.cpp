#include "MyJMthread.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

JMthread::JMthread(const ProtectionSettings& settings, const FileList& fileList,
                   std::function<void()> onFinished, BatchOptions options)
    : m_settings(settings), m_fileList(fileList), m_onFinished(std::move(onFinished)),
      m_options(std::move(options))
{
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
    if (errno == 0)
        (void)::setpriority(PRIO_PROCESS, ::gettid(), std::min(current + JMthread::PriorityDrop, 19));
    // Refused only where lowering is not allowed at all; the job then runs as it is.
}
} // namespace

JMthread::~JMthread()
{
    wait();
}

void JMthread::Execute()
{
    m_outcome = RunBatch(m_settings, m_fileList, m_onFinished, m_options);
}

void JMthread::run()
{
    LowerPriority();
    try {
        Execute();
    } catch (...) {
        // Only `onFinished` itself can throw here, after the job is complete; an escaping
        // exception would end the whole program.
    }
}
