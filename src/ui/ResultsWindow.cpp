#include "ResultsWindow.h"

#include "Dialogs.h"
#include "JobTexts.h"
#include "ui_ResultsWindow.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QSaveFile>
#include <QStyledItemDelegate>
#include <QUrl>

#include <algorithm>

namespace {

enum Column
{
    NameColumn,
    FolderColumn,
    ResultColumn,
    ReasonColumn,
};

// Names, folders and the result word stay on one line, a long name losing its middle; the reason
// alone wraps, so that it is read whole.
class OneLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features &= ~QStyleOptionViewItem::WrapText;
        option->textElideMode = Qt::ElideMiddle;
    }
};

} // namespace

ResultsWindow::ResultsWindow(const JobReport& report, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::ResultsWindow>()), m_report(report)
{
    ui->setupUi(this);
    ui->summary->setText(JobTexts::CompletionTextFor(report));
    QTableWidget* table = ui->resultsTable;
    table->setSortingEnabled(false); // filled in list order first
    table->setRowCount(int(report.entries.size()));
    for (int row = 0; row < report.entries.size(); ++row) {
        const EntryReport& entry = report.entries.at(row);
        const QStringList fields = JobTexts::ResultFields(entry);
        for (int column = 0; column < fields.size(); ++column) {
            auto* item = new QTableWidgetItem(fields.at(column));
            item->setToolTip(column == NameColumn ? JobTexts::OneLine(entry.path) : fields.at(column));
            item->setData(Qt::UserRole, entry.path);
            item->setData(Qt::UserRole + 1, int(entry.outcome));
            table->setItem(row, column, item);
        }
    }
    table->setSortingEnabled(true);
    table->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Interactive);
    table->setColumnWidth(NameColumn, 220);
    table->setColumnWidth(FolderColumn, 220);
    // The result is one short word in any language; it is never cut.
    table->horizontalHeader()->setSectionResizeMode(ResultColumn, QHeaderView::ResizeToContents);
    auto* oneLine = new OneLineDelegate(table);
    for (const int column : {NameColumn, FolderColumn, ResultColumn})
        table->setItemDelegateForColumn(column, oneLine);
    // Rows grow to hold their reason, also when the window or the column is resized.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(ui->onlyNotProtected, &QCheckBox::toggled, this, &ResultsWindow::ApplyFilter);
    connect(ui->copySelected, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(RowsAsText(true)); });
    connect(ui->copyAll, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(RowsAsText(false)); });
    connect(ui->saveCsv, &QPushButton::clicked, this, &ResultsWindow::SaveCsv);
    connect(ui->openFolder, &QPushButton::clicked, this, &ResultsWindow::OpenFolder);
    connect(ui->closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(table, &QTableWidget::itemDoubleClicked, this, &ResultsWindow::OpenFolder);
    // With every file done the filter would hide every row: all are shown instead.
    if (std::all_of(report.entries.begin(), report.entries.end(),
                    [](const EntryReport& entry) { return JobOutcome::IsProtected(entry.outcome); }))
        ui->onlyNotProtected->setChecked(false);
    ApplyFilter();
}

ResultsWindow::~ResultsWindow() = default;

void ResultsWindow::ApplyFilter()
{
    QTableWidget* table = ui->resultsTable;
    const bool onlyNotProtected = ui->onlyNotProtected->isChecked();
    for (int row = 0; row < table->rowCount(); ++row) {
        const auto outcome = EntryOutcome(table->item(row, NameColumn)->data(Qt::UserRole + 1).toInt());
        table->setRowHidden(row, onlyNotProtected && JobOutcome::IsProtected(outcome));
    }
}

QString ResultsWindow::RowsAsText(bool selectedOnly) const
{
    const QTableWidget* table = ui->resultsTable;
    QStringList lines;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->isRowHidden(row) || (selectedOnly && !table->item(row, NameColumn)->isSelected()))
            continue;
        QStringList fields;
        for (int column = 0; column < table->columnCount(); ++column)
            fields << table->item(row, column)->text();
        lines << fields.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

void ResultsWindow::SaveCsv()
{
    const QString path = Dialogs::GetSaveCsvFile(this);
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    const QByteArray csv = JobTexts::Csv(m_report);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit())
        Dialogs::ShowMessage(QCoreApplication::translate("ResultsWindow", "无法保存到：\n") + path +
                             QStringLiteral("\n") + file.errorString());
}

void ResultsWindow::OpenFolder()
{
    const QList<QTableWidgetItem*> selected = ui->resultsTable->selectedItems();
    if (selected.isEmpty())
        return;
    const QString folder = QFileInfo(selected.first()->data(Qt::UserRole).toString()).absolutePath();
    // With no file manager the desktop opens nothing; the user can still go there by hand.
    if (!Dialogs::OpenLocalFolder(folder))
        Dialogs::ShowMessage(QCoreApplication::translate("ResultsWindow", "无法打开文件管理器，文件在：\n") +
                             folder);
}
