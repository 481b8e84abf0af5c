// Choosing a password table: the file, which columns hold the key and the passwords, and a preview
// of what each listed file gets (passwords hidden unless asked for).
#pragma once

#include "PasswordHandout.h"
#include "PasswordTable.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class PasswordTableDialog;
}

// A table in use: read once, matched again to the list at each run.
struct PasswordTableChoice
{
    PasswordTable table; // as read
    TableColumns columns;
    bool othersUseTyped = false;
    bool firstRowIsData = false; // the row read as names is a file's row
    // Rows without a user password: the passwords made for them, by row number, kept as first shown.
    QHash<int, QString> generated;
    // How they were made, to offer the same again.
    int generatedLength = 0;
    int generatedCharacters = 0;
    QString generatedTemplate;
    // Where the passwords the job uses are written.
    PasswordHandout::Targets handOut;

    PasswordTable Rows() const { return firstRowIsData ? table.WithFirstRowAsData() : table; }
    QList<TableAssignment> AssignTo(const QStringList& files, const ProtectionSettings& typed) const
    {
        return PasswordTables::Assign(Rows(), columns, files, typed, othersUseTyped, generated);
    }
};

class PasswordTableDialog : public QDialog
{
    Q_OBJECT
public:
    PasswordTableDialog(QStringList files, ProtectionSettings typed,
                        const std::optional<PasswordTableChoice>& current, QWidget* parent = nullptr);
    ~PasswordTableDialog() override;
    Q_DISABLE_COPY_MOVE(PasswordTableDialog)

    // Reads the table at `path` and offers its columns; false, with a message, when it cannot be read.
    bool LoadTable(const QString& path);
    // The choice made, once accepted; nothing when the user chose one password for every file.
    std::optional<PasswordTableChoice> Choice() const;

private:
    void Browse();
    void Refresh();
    // The table's path and its columns, offered with the usual choice: key first, password second.
    void ShowColumns();
    void RestoreColumns(int key, int user, int owner);
    std::optional<PasswordTableChoice> CurrentChoice() const;
    // Makes the passwords for rows without one again, from the choices in the generate box.
    void Generate();
    // A new file for the passwords or the mail merge; empty when cancelled or already there.
    QString ChooseNewFile(const QString& name);
    // Why the choice cannot be taken yet; empty when it can.
    QString HandOutProblem() const;

    std::unique_ptr<Ui::PasswordTableDialog> ui;
    const QStringList m_files;
    const ProtectionSettings m_typed;
    std::optional<PasswordTable> m_table;
    bool m_stopUsing = false;
    QHash<int, QString> m_generated;
    double m_generatedBits = 0; // the guesses each of them takes, as a power of two
    QString m_generateProblem;  // the template cannot be used: why
    QString m_passwordsPath;
    QString m_mailMergePath;
};
