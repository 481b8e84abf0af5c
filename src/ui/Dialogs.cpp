#include "Dialogs.h"

#include "Choices.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextEdit>
#include <QUrl>

#include <utility>

namespace {
std::function<void(const QString&, const QString&)> g_messageHook;
bool g_showResults = false;
std::optional<bool> g_answer;
// Narrower than this, a window manager cuts the caption to its first letter.
constexpr int MinimumBoxWidth = 360;

// A box's width is set by its text: a layout spacer holds it at a width the caption fits in.
void KeepWideEnough(QMessageBox& box)
{
    box.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { min-width: %1px; }").arg(MinimumBoxWidth));
}

// A file dialog starts where the user last took files or a folder from.
void OpenInLastFolder(QFileDialog& dialog)
{
    const QString last = Choices::Store().value(Choices::LastFolderKey).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        dialog.setDirectory(last);
}

class CentreOnScreen : public QObject
{
public:
    explicit CentreOnScreen(QWidget* widget) : QObject(widget) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            auto* widget = static_cast<QWidget*>(watched);
            if (const QScreen* screen = widget->screen())
                widget->move(screen->availableGeometry().center() - widget->rect().center());
        }
        return false;
    }
};
// Outer: is an answer waiting; inner: the files, or nothing for a cancelled dialog.
std::optional<std::optional<QStringList>> g_openAnswer;
std::optional<std::optional<QString>> g_saveAnswer;
std::optional<std::optional<QString>> g_folderAnswer;
} // namespace

namespace Dialogs {

std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text, const QString& details, bool offerResults)
{
    // No parent: the box is centred on the screen, not on a window.
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, QCoreApplication::applicationName(), text,
                                             QMessageBox::Ok);
    // An address in a message can be selected and copied.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    KeepWideEnough(*box);
    // Centred again whenever it grows or shrinks, as when the list of files is opened.
    box->installEventFilter(new CentreOnScreen(box.get()));
    if (offerResults) {
        QPushButton* results =
            box->addButton(QCoreApplication::translate("Dialogs", "查看结果…"), QMessageBox::ActionRole);
        results->setObjectName(QStringLiteral("showResults"));
    }
    if (details.isEmpty())
        return box;
    box->setDetailedText(details);
    // One file a line, wide enough to read a path at a glance; a long reason wraps rather than
    // hiding behind a scroll bar.
    if (auto* list = box->findChild<QTextEdit*>()) {
        list->setLineWrapMode(QTextEdit::WidgetWidth);
        list->setMinimumWidth(560);
    }
    const auto copy = [details] { QGuiApplication::clipboard()->setText(details); };
    QPushButton* copyButton =
        box->addButton(QCoreApplication::translate("Dialogs", "复制列表"), QMessageBox::ActionRole);
    copyButton->setObjectName(QStringLiteral("copyDetails"));
    // Copying is no answer: the box's own handling, which would close it, is taken off this button.
    QObject::disconnect(copyButton, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(copyButton, &QPushButton::clicked, copy);
    auto* shortcut = new QShortcut(QKeySequence::Copy, box.get());
    QObject::connect(shortcut, &QShortcut::activated, copy);
    box->setDefaultButton(QMessageBox::Ok);
    return box;
}

void ShowMessage(const QString& text, const QString& details, const std::function<void()>& showResults)
{
    if (g_messageHook) {
        g_messageHook(text, details);
        if (showResults && std::exchange(g_showResults, false))
            showResults();
        return;
    }
    const auto box = MakeMessageBox(text, details, bool(showResults));
    box->exec();
    if (showResults && box->clickedButton() &&
        box->clickedButton()->objectName() == QLatin1String("showResults"))
        showResults();
}

bool Ask(const QString& question, const QString& yes, const QString& no)
{
    if (g_answer) {
        if (g_messageHook)
            g_messageHook(question, {});
        return std::exchange(g_answer, std::nullopt).value();
    }
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), question);
    KeepWideEnough(box);
    box.installEventFilter(new CentreOnScreen(&box));
    QPushButton* yesButton = box.addButton(yes, QMessageBox::YesRole);
    QPushButton* noButton = box.addButton(no, QMessageBox::NoRole);
    box.setDefaultButton(noButton);
    box.setEscapeButton(noButton);
    box.exec();
    return box.clickedButton() == yesButton;
}

QString GetExistingFolder(QWidget* parent)
{
    QString folder;
    if (g_folderAnswer) {
        folder = g_folderAnswer->value_or(QString());
        g_folderAnswer.reset();
    } else {
        QFileDialog dialog(parent);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        OpenInLastFolder(dialog);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            folder = dialog.selectedFiles().first();
    }
    if (!folder.isEmpty())
        Choices::Store().setValue(Choices::LastFolderKey, folder);
    return folder;
}

void SetNextFolderAnswer(std::optional<QString> answer)
{
    g_folderAnswer = std::move(answer);
}

QString GetOpenTableFile(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilter(QCoreApplication::translate("Dialogs", "表格 (*.csv *.xlsx *.ods *.txt)"));
    const QString last = Choices::Store().value(Choices::LastTableKey).toString();
    if (!last.isEmpty())
        dialog.selectFile(last);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString GetSaveCsvFile(QWidget* parent, const QString& name, bool newOnly)
{
    if (g_saveAnswer) {
        const QString path = g_saveAnswer->value_or(QString());
        g_saveAnswer.reset();
        return path;
    }
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilter(QCoreApplication::translate("Dialogs", "CSV 文件 (*.csv)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, newOnly);
    dialog.selectFile(name.isEmpty() ? QCoreApplication::translate("Dialogs", "加密结果.csv") : name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool OpenLocalFolder(const QString& folder)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void SetNextSaveAnswer(std::optional<QString> answer)
{
    g_saveAnswer = std::move(answer);
}

void ConfigureOpenPdfDialog(QFileDialog& dialog)
{
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog matches "*.pdf" whatever the case of the extension, so a.PDF is offered
    // as well; desktop dialogs match case-sensitively.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilter(QCoreApplication::translate("Dialogs", "PDF文档 (*.pdf)"));
    dialog.setSizeGripEnabled(true);
    OpenInLastFolder(dialog);
}

QStringList GetOpenPdfFiles(QWidget* parent)
{
    QStringList files;
    if (g_openAnswer) {
        files = g_openAnswer->value_or(QStringList{});
        g_openAnswer.reset();
    } else {
        QFileDialog dialog(parent);
        ConfigureOpenPdfDialog(dialog);
        if (dialog.exec() == QDialog::Accepted)
            files = dialog.selectedFiles();
    }
    // The next dialog opens where the user last took files from.
    if (!files.isEmpty())
        Choices::Store().setValue(Choices::LastFolderKey, QFileInfo(files.first()).absolutePath());
    return files;
}

void SetMessageHook(std::function<void(const QString&, const QString&)> hook)
{
    g_messageHook = std::move(hook);
}

void SetNextAnswer(bool yes)
{
    g_answer = yes;
}

void SetNextMessageShowsResults()
{
    g_showResults = true;
}

void SetNextOpenFilesAnswer(std::optional<QStringList> answer)
{
    g_openAnswer.emplace(std::move(answer));
}

} // namespace Dialogs
