#include "Dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {
std::function<void(const QString&)> g_messageHook;
// Outer: is an answer waiting; inner: the files, or nothing for a cancelled dialog.
std::optional<std::optional<QStringList>> g_openAnswer;
} // namespace

namespace Dialogs {

void ShowMessage(const QString& text)
{
    if (g_messageHook) {
        g_messageHook(text);
        return;
    }
    // No parent: the box is centred on the screen, not on a window.
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok);
    box.exec();
}

void ConfigureOpenPdfDialog(QFileDialog& dialog)
{
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog matches "*.pdf" whatever the case of the extension, so a.PDF is offered
    // as well; desktop dialogs match case-sensitively.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilter(QStringLiteral("PDF文档 (*.pdf)"));
    dialog.setSizeGripEnabled(true);
}

QStringList GetOpenPdfFiles(QWidget* parent)
{
    if (g_openAnswer) {
        const QStringList files = g_openAnswer->value_or(QStringList{});
        g_openAnswer.reset();
        return files;
    }
    QFileDialog dialog(parent);
    ConfigureOpenPdfDialog(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

void SetMessageHook(std::function<void(const QString&)> hook)
{
    g_messageHook = std::move(hook);
}

void SetNextOpenFilesAnswer(std::optional<QStringList> answer)
{
    g_openAnswer.emplace(std::move(answer));
}

} // namespace Dialogs
