// The results of a job in a table a user can sort, filter, copy, save and act on: the file's name
// first, so that long paths stay readable.
#pragma once

#include "JobReport.h"

#include <QDialog>

#include <memory>

namespace Ui {
class ResultsWindow;
}

class ResultsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ResultsWindow(const JobReport& report, QWidget* parent = nullptr);
    ~ResultsWindow() override;
    Q_DISABLE_COPY_MOVE(ResultsWindow)

    // The rows shown, or only the selected ones, as lines of tab-separated name, folder, result
    // and reason, in the order shown.
    QString RowsAsText(bool selectedOnly) const;

private:
    void ApplyFilter();
    void SaveCsv();
    void OpenFolder();

    std::unique_ptr<Ui::ResultsWindow> ui;
    const JobReport m_report;
};
