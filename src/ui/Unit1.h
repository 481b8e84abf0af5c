// The main window: the file list, the protection settings, the run button and the About tab.
#pragma once

#include "JobRequest.h"
#include "PasswordTableDialog.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace Ui {
class TForm1;
}
class QCheckBox;
class QMenu;
class TForm2;

class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;
    Q_DISABLE_COPY_MOVE(TForm1)

    void SetProgressWindow(TForm2* progress) { m_progress = progress; }

    // Adds the PDF files among `paths` (files and folders, as dropped or given to the program) to
    // the list, and shows the count.
    void OfferFiles(const QStringList& paths);
    // Chooses the task as the operation box does.
    void ChooseOperation(Operation operation);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // While a job runs the window stays; the user is asked whether to stop after the file in hand.
    void closeEvent(QCloseEvent* event) override;

private slots:
    void Button1Click();
    void Button2Click();
    void N1Click();
    void N3Click();
    void Label2Click();
    void Label6Click();
    void ShowListMenu(const QPoint& pos);
    void EncryptionChanged(int index);
    void SaveChoices();
    // Each password's strength beside it, as typed, for the chosen method.
    void ShowStrength();

private:
    void FormCreate();
    void FormShow();
    void ShowCount();
    // Each file with the folder offered that it was found in (empty for a file offered itself).
    void AddEntries(const QStringList& paths, const QStringList& offeredFrom = {});
    // The job the window's choices and list make up.
    JobRequest CurrentRequest() const;
    ProtectionSettings ReadSettings() const;
    // Why the run button cannot start `request` now; empty when it can.
    QString RefusalFor(const JobRequest& request) const;
    Operation ChosenOperation() const;
    // The fields the chosen operation needs are open; the run button says what it does.
    void ShowOperation();
    // The run: refused with a message where it cannot start, else the job behind the progress window.
    void RunJob();
    // The password table dialog, and the note beside the user password that says a table is in use.
    void ChoosePasswordTable();
    void ShowTableNote();
    // The eight right boxes and the rights they stand for.
    QList<std::pair<QCheckBox*, Permission>> RightBoxes() const;
    // The rights, backup and encryption choices of the last run of the program.
    void RestoreChoices();
    FileList ReadFileList() const;
    // Where the copies go: beside their originals, or into a folder chosen (remembered).
    void ChooseOutputFolder();
    void SetOutputFolder(const QString& folder);

    std::unique_ptr<Ui::TForm1> ui;
    QMenu* bsSkinPopupMenu1 = nullptr;
    TForm2* m_progress = nullptr;
    bool m_screenReadersChoice = false;         // the user's own tick, kept while AES-256 grants it anyway
    std::optional<PasswordTableChoice> m_table; // each file's user password from a table
    QString m_runText;                          // the run button's words for protect
    QString m_userPasswordNote;                 // what the note beside the user password says without one
    QString m_besideOriginalsText;              // what the output folder's label says without one
    QString m_outputFolder;                     // empty: each copy beside its original
};
