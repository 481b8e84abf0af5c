// The thread one protection job runs on.
#pragma once

#include "BatchRun.h"

#include <QThread>

#include <functional>

class JMthread final : public QThread
{
public:
    // Starts at once on its own copies of the settings and the list.
    JMthread(const ProtectionSettings& settings, const FileList& fileList, std::function<void()> onFinished,
             BatchOptions options = {});
    ~JMthread() override;
    // How much lower than the program's the job's CPU priority is (its nice value, higher).
    static constexpr int PriorityDrop = 10;
    Q_DISABLE_COPY_MOVE(JMthread)

    // What became of each entry; read once the thread has finished.
    const BatchOutcome& outcome() const { return m_outcome; }

protected:
    void run() override;

private:
    void Execute();

    const ProtectionSettings m_settings;
    const FileList m_fileList;
    const std::function<void()> m_onFinished;
    const BatchOptions m_options;
    BatchOutcome m_outcome;
};
