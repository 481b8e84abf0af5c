// Message boxes and the file-open dialog, reached through one place so that tests can answer
// them without a modal box ever blocking.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace Dialogs {

// A box with the text and one OK button, no icon, captioned with the application title and
// centred on the screen.
void ShowMessage(const QString& text);

// The multi-select dialog for PDF files. Empty when the user cancels.
QStringList GetOpenPdfFiles(QWidget* parent);

// Sets up `dialog` as GetOpenPdfFiles shows it.
void ConfigureOpenPdfDialog(QFileDialog& dialog);

// Test hooks. While a message hook is set, it receives each message instead of a box.
// The next file dialog returns the given answer (nullopt: cancelled) instead of showing.
void SetMessageHook(std::function<void(const QString&)> hook);
void SetNextOpenFilesAnswer(std::optional<QStringList> answer);

} // namespace Dialogs
