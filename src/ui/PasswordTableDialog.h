// Choosing a password table: the file, which columns hold the key and the passwords, and a preview
// of what each listed file gets (passwords hidden unless asked for).
#pragma once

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

    PasswordTable Rows() const { return firstRowIsData ? table.WithFirstRowAsData() : table; }
    QList<TableAssignment> AssignTo(const QStringList& files, const ProtectionSettings& typed) const
    {
        return PasswordTables::Assign(Rows(), columns, files, typed, othersUseTyped);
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

    std::unique_ptr<Ui::PasswordTableDialog> ui;
    const QStringList m_files;
    const ProtectionSettings m_typed;
    std::optional<PasswordTable> m_table;
    bool m_stopUsing = false;
};
