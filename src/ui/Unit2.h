// The progress window: runs one job behind a modal, borderless window that shows which file is in
// hand and how far through the list the job is, lets the user stop it, and reports its end.
#pragma once

#include "JobReport.h"
#include "JobRequest.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TForm2;
}
class JMthread;
class QProgressBar;

class TForm2 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;
    Q_DISABLE_COPY_MOVE(TForm2)

    // What the caller does once the job has ended, before its end is shown; what it returns is
    // added to the message.
    using AfterJob = std::function<QString(const JobReport& report)>;
    // Runs one job on a copy of `request`; returns when the window has closed.
    void RunModal(const JobRequest& request, AfterJob afterJob = {});
    // The same for one set of settings over a plain list.
    void RunModal(const ProtectionSettings& settings, const FileList& fileList);

    bool IsRunning() const { return m_running; }
    // Asked when the user closes a window while the job runs: stop once the file in hand is
    // done? Stops it on yes; the job goes on otherwise.
    void AskToStop();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    // The entry the job has begun: "第 k / N 个", its name, and the bar at the files done.
    void ShowEntry(int index, int count, const QString& path);
    void StopClick();
    // Shows the end of the job from what it handed back, and closes the window.
    void FormClose(const JobReport& report);

    std::unique_ptr<Ui::TForm2> ui;
    std::unique_ptr<JMthread> m_job;
    JobRequest m_request;
    AfterJob m_afterJob;
    bool m_startPending = false;
    bool m_running = false;
};
