// The progress window: runs one job behind a modal, borderless window that shows which file is in
// hand and how far through the list the job is, lets the user stop it, and reports its end.
#pragma once

#include "JobOutcome.h"
#include "ProtectionSettings.h"

#include <QDialog>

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

    // Runs one job on copies of `settings` and `fileList`; returns when the window has closed.
    void RunModal(const ProtectionSettings& settings, const FileList& fileList);

    bool IsRunning() const { return m_running; }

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
    void FormClose(const BatchOutcome& outcome);

    std::unique_ptr<Ui::TForm2> ui;
    std::unique_ptr<JMthread> m_job;
    ProtectionSettings m_settings;
    FileList m_fileList;
    bool m_startPending = false;
    bool m_running = false;
};
