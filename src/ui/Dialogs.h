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
// With `showResults`, the box also offers "查看结果…", which closes it and calls `showResults`.
void ShowMessage(const QString& text, const QString& details = {},
                 const std::function<void()>& showResults = {});

// The box ShowMessage shows, not yet shown; the results button, when asked for, is "showResults".
std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text, const QString& details = {},
                                            bool offerResults = false);

// A yes-or-no question, captioned and centred as the boxes above; true for yes. `no` is the default.
bool Ask(const QString& question, const QString& yes, const QString& no);

// A folder to add the PDF files of. Empty when the user cancels.
QString GetExistingFolder(QWidget* parent);

// A password table (CSV, XLSX, ODS), starting where the last one was. Empty when the user cancels.
QString GetOpenTableFile(QWidget* parent);

// The save dialog for a CSV file, offering `name`. Empty when the user cancels. With `newOnly`
// nothing is asked about replacing: the caller never replaces a file.
QString GetSaveCsvFile(QWidget* parent, const QString& name = {}, bool newOnly = false);

// Opens a folder in the file manager; false when the desktop opened nothing.
bool OpenLocalFolder(const QString& folder);

// The multi-select dialog for PDF files. Empty when the user cancels.
QStringList GetOpenPdfFiles(QWidget* parent);

// Sets up `dialog` as GetOpenPdfFiles shows it.
void ConfigureOpenPdfDialog(QFileDialog& dialog);

// Test hooks. While a message hook is set, it receives each message instead of a box.
// The next file dialog returns the given answer (nullopt: cancelled) instead of showing.
void SetMessageHook(std::function<void(const QString& text, const QString& details)> hook);
void SetNextOpenFilesAnswer(std::optional<QStringList> answer);
// The next folder dialog returns the given folder (empty: cancelled) instead of showing.
void SetNextFolderAnswer(std::optional<QString> answer);
// The next save dialog returns the given path (empty: cancelled) instead of showing.
void SetNextSaveAnswer(std::optional<QString> answer);
// While a message hook is set, the next message that offers the results has "查看结果…" pressed.
void SetNextMessageShowsResults();
// The next question is answered so, and passed to the message hook, instead of showing a box.
void SetNextAnswer(bool yes);

} // namespace Dialogs
