#include "Unit2.h"

#include "Dialogs.h"
#include "MyJMthread.h"
#include "OutcomeTexts.h"
#include "ui_Unit2.h"

#include <QCloseEvent>

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(std::make_unique<Ui::TForm2>())
{
    ui->setupUi(this);
    Timer1.setParent(this);
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TForm2::Timer1Timer);
}

TForm2::~TForm2() = default; // m_job waits for its thread

void TForm2::RunModal(const ProtectionSettings& settings, const FileList& fileList)
{
    if (m_running)
        return; // one job at a time: one engine file, one end to report
    m_settings = settings;
    m_fileList = fileList;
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
    Timer1.start();
    ui->FlatProgressBar1->setValue(ui->FlatProgressBar1->minimum() + 1);
    m_running = true;
    // Called once, on the job thread, with the job's outcome; the window closes on its own thread.
    // A queued call is never lost, even one made before the modal run is under way.
    m_job = std::make_unique<JMthread>(m_settings, m_fileList, [this](const BatchOutcome& outcome) {
        QMetaObject::invokeMethod(
            this, [this, outcome] { FormClose(outcome); }, Qt::QueuedConnection);
    });
}

void TForm2::Timer1Timer()
{
    QProgressBar* bar = ui->FlatProgressBar1;
    if (bar->value() < bar->maximum() - 1)
        bar->setValue(bar->value() + 1);
    else
        bar->setValue(bar->minimum() + 1);
}

void TForm2::FormClose(const BatchOutcome& outcome)
{
    Timer1.stop();
    ui->FlatProgressBar1->setValue(ui->FlatProgressBar1->maximum());
    // The job's only step left is returning from its finish call.
    m_job->wait();
    m_job.reset();
    Dialogs::ShowMessage(OutcomeTexts::CompletionTextFor(outcome), OutcomeTexts::DetailTextFor(outcome));
    m_running = false;
    done(QDialog::Accepted);
}

void TForm2::reject()
{
    // Escape: a running job cannot be cancelled, and the window only closes when it has ended.
    if (!m_running)
        QDialog::reject();
}

void TForm2::closeEvent(QCloseEvent* event)
{
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
