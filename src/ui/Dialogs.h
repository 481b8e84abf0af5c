// Message boxes and the file-open dialog, reached through one place so that tests can answer
// them without a modal box ever blocking.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace Dialogs {

// A box with the text and one OK button, no icon, captioned with the application title and
// centred on the screen. With details, the box also offers them, one line per file, and a button
// (and Ctrl+C) that copies them.
void ShowMessage(const QString& text, const QString& details = {});

// The box ShowMessage shows, not yet shown.
std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text, const QString& details = {});

// The multi-select dialog for PDF files. Empty when the user cancels.
QStringList GetOpenPdfFiles(QWidget* parent);

// Sets up `dialog` as GetOpenPdfFiles shows it.
void ConfigureOpenPdfDialog(QFileDialog& dialog);

// Test hooks. While a message hook is set, it receives each message instead of a box.
// The next file dialog returns the given answer (nullopt: cancelled) instead of showing.
void SetMessageHook(std::function<void(const QString& text, const QString& details)> hook);
void SetNextOpenFilesAnswer(std::optional<QStringList> answer);

} // namespace Dialogs
