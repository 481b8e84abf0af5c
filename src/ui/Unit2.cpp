#include "Unit2.h"

#include "Dialogs.h"
#include "JobTexts.h"
#include "MyJMthread.h"
#include "ResultsWindow.h"
#include "ui_Unit2.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>

#include <utility>

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(std::make_unique<Ui::TForm2>())
{
    ui->setupUi(this);
    connect(ui->btnStop, &QPushButton::clicked, this, &TForm2::StopClick);
}

TForm2::~TForm2() = default; // m_job waits for its thread

void TForm2::RunModal(const ProtectionSettings& settings, const FileList& fileList)
{
    RunModal(JobRequest::From(settings, fileList));
}

void TForm2::RunModal(const JobRequest& request, AfterJob afterJob)
{
    if (m_running)
        return; // one job at a time: one engine file, one end to report
    m_request = request;
    m_afterJob = std::move(afterJob);
    m_startPending = true;
    exec();
}

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_startPending) {
        m_startPending = false;
        FormShow();
    }
}

void TForm2::FormShow()
{
    ui->FlatProgressBar1->setRange(0, qMax(1, int(m_request.entries.size())));
    ui->FlatProgressBar1->setValue(0);
    ui->lbPosition->setText(QCoreApplication::translate("TForm2", "正在准备…"));
    ui->lbFileName->clear();
    ui->btnStop->setEnabled(true);
    ui->btnStop->setText(QCoreApplication::translate("TForm2", "停止"));
    m_running = true;
    // Both calls come on the job thread and are queued to this window's; a queued call is never
    // lost, even one made before the modal run is under way. The end comes once, with the report.
    m_job = std::make_unique<JMthread>(
        m_request,
        [this](const JobReport& report) {
            QMetaObject::invokeMethod(
                this, [this, report] { FormClose(report); }, Qt::QueuedConnection);
        },
        [this](int index, int count, const QString& path) {
            QMetaObject::invokeMethod(
                this, [this, index, count, path] { ShowEntry(index, count, path); }, Qt::QueuedConnection);
        });
}

void TForm2::ShowEntry(int index, int count, const QString& path)
{
    if (!m_running)
        return;
    ui->lbPosition->setText(QCoreApplication::translate("TForm2", "第 %1 / %2 个").arg(index + 1).arg(count));
    const QString name = JobTexts::OneLine(QFileInfo(path).fileName());
    // The middle goes, so that both the start of a long name and its ending stay readable.
    ui->lbFileName->setText(
        ui->lbFileName->fontMetrics().elidedText(name, Qt::ElideMiddle, qMax(ui->lbFileName->width(), 40)));
    ui->lbFileName->setToolTip(JobTexts::OneLine(path));
    ui->FlatProgressBar1->setValue(index);
}

void TForm2::StopClick()
{
    if (!m_job)
        return;
    m_job->RequestStop();
    ui->btnStop->setEnabled(false);
    ui->btnStop->setText(QCoreApplication::translate("TForm2", "正在停止…"));
}

void TForm2::FormClose(const JobReport& report)
{
    // Full when the list was gone through; after a stop, where the work is.
    const qsizetype worked = report.entries.size() - report.count(EntryOutcome::NotProcessed);
    ui->FlatProgressBar1->setValue(worked == report.entries.size() ? ui->FlatProgressBar1->maximum()
                                                                   : int(worked));
    // The job's only step left is returning from its finish call.
    m_job->wait();
    m_job.reset();
    // The end shown as the end, not as a stop still under way.
    const bool stopped = report.count(EntryOutcome::NotProcessed) > 0;
    ui->lbPosition->setText(stopped ? QCoreApplication::translate("TForm2", "已停止")
                                    : QCoreApplication::translate("TForm2", "已完成"));
    ui->lbFileName->clear();
    ui->btnStop->setText(QCoreApplication::translate("TForm2", "停止"));
    ui->btnStop->setEnabled(false);
    // Copies that open without a password are said, never left to be found out.
    QString text = JobTexts::CompletionTextFor(report);
    if (Operations::SetsPasswords(m_request.operation)) {
        int open = 0;
        for (qsizetype i = 0; i < report.entries.size() && i < m_request.entries.size(); ++i) {
            if (JobOutcome::IsProtected(report.entries.at(i).outcome) &&
                m_request.SettingsFor(m_request.entries.at(i)).UserPassword.isEmpty())
                ++open;
        }
        if (open > 0)
            text += QLatin1Char('\n') +
                    QCoreApplication::translate("TForm2", "其中 %n 个文件没有用户密码，不用密码就能打开。",
                                                nullptr, open);
    }
    if (m_afterJob) {
        if (const QString said = std::exchange(m_afterJob, {})(report); !said.isEmpty())
            text += QLatin1Char('\n') + said;
    }
    // The whole list is offered after every job, a full success included.
    Dialogs::ShowMessage(text, JobTexts::DetailTextFor(report), [this, report] {
        ResultsWindow results(report, this);
        results.exec();
    });
    m_running = false;
    done(QDialog::Accepted);
}

void TForm2::AskToStop()
{
    if (!m_running || !m_job || !ui->btnStop->isEnabled())
        return;
    if (Dialogs::Ask(QCoreApplication::translate("TForm2", "任务正在进行。要在当前文件完成后停止吗？\n"
                                                           "其余文件将保持原样。"),
                     QCoreApplication::translate("TForm2", "当前文件完成后停止"),
                     QCoreApplication::translate("TForm2", "继续")) &&
        m_running)
        StopClick();
}

void TForm2::reject()
{
    // Escape: a running job is not dropped; the user is asked whether to stop it.
    if (m_running)
        AskToStop();
    else
        QDialog::reject();
}

void TForm2::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        event->ignore();
        AskToStop();
    } else {
        QDialog::closeEvent(event);
    }
}
