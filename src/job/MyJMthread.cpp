#include "MyJMthread.h"

JMthread::JMthread(const ProtectionSettings& settings, const FileList& fileList,
                   std::function<void()> onFinished, BatchOptions options)
    : m_settings(settings), m_fileList(fileList), m_onFinished(std::move(onFinished)),
      m_options(std::move(options))
{
    start();
}

JMthread::~JMthread()
{
    wait();
}

void JMthread::Execute()
{
    (void)RunBatch(m_settings, m_fileList, m_onFinished, m_options);
}

void JMthread::run()
{
    try {
        Execute();
    } catch (...) {
        // Only `onFinished` itself can throw here, after the job is complete; an escaping
        // exception would end the whole program.
    }
}
