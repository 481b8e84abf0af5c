#include "PasswordTableDialog.h"

#include "BuildSettings.h"
#include "Choices.h"
#include "Dialogs.h"
#include "JobTexts.h"
#include "PasswordGenerator.h"
#include "PasswordRules.h"
#include "PasswordStrength.h"
#include "StrengthLabel.h"
#include "ui_PasswordTableDialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

enum Column
{
    FileColumn,
    KeyColumn,
    PasswordColumn,
    OwnerColumn,
    StatusColumn,
};

QString RowNumbersText(const QList<int>& numbers)
{
    QStringList texts;
    for (const int number : numbers)
        texts << QString::number(number);
    return QCoreApplication::translate("PasswordTableDialog", "第 %1 行")
        .arg(texts.join(QCoreApplication::translate("PasswordTableDialog", "、")));
}

QString StatusText(const TableAssignment& assignment)
{
    using S = TableAssignment::Status;
    const auto withRows = [](EntryOutcome outcome, const QList<int>& rows) {
        return JobOutcome::ReasonText(outcome) +
               QCoreApplication::translate("PasswordTableDialog", "（%1）").arg(RowNumbersText(rows));
    };
    switch (assignment.status) {
    case S::Matched:
        return RowNumbersText({assignment.rowNumber});
    case S::TypedPasswords:
        return QCoreApplication::translate("PasswordTableDialog", "使用主窗口中输入的密码");
    case S::NoRow:
        return JobOutcome::ReasonText(EntryOutcome::NoPasswordRow);
    case S::SeveralRows:
        return withRows(EntryOutcome::SeveralPasswordRows, assignment.rowNumbers);
    case S::RowForSeveral:
        return withRows(EntryOutcome::PasswordRowShared, {assignment.rowNumber});
    case S::RowRefused:
        return assignment.detail;
    }
    return {};
}

// A password as the preview shows it: hidden unless asked for, and never a blank cell where the
// copy will open without one.
QString Shown(const std::optional<QString>& password, bool show)
{
    if (!password)
        return {};
    if (password->isEmpty())
        return QCoreApplication::translate("PasswordTableDialog", "（无：不用密码就能打开）");
    return show ? *password : QString(password->size(), QChar(0x2022));
}

} // namespace

PasswordTableDialog::PasswordTableDialog(QStringList files, ProtectionSettings typed,
                                         const std::optional<PasswordTableChoice>& current, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::PasswordTableDialog>()), m_files(std::move(files)),
      m_typed(std::move(typed))
{
    ui->setupUi(this);
    // A row's reason is read whole, also once the dialog is laid out or resized, as in the results
    // window: heights measured before it is shown wrapped each reason at a narrower width.
    ui->tblPreview->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(ui->btnBrowseTable, &QPushButton::clicked, this, &PasswordTableDialog::Browse);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->btnStopUsingTable, &QPushButton::clicked, this, [this] {
        m_stopUsing = true;
        accept();
    });
    for (QComboBox* box : {ui->cmbKeyColumn, ui->cmbUserColumn, ui->cmbOwnerColumn})
        connect(box, &QComboBox::currentIndexChanged, this, &PasswordTableDialog::Refresh);
    connect(ui->cbOthersUseTyped, &QCheckBox::toggled, this, &PasswordTableDialog::Refresh);
    connect(ui->cbFirstRowIsData, &QCheckBox::toggled, this, [this] {
        const int key = ui->cmbKeyColumn->currentIndex();
        const int user = ui->cmbUserColumn->currentIndex();
        const int owner = ui->cmbOwnerColumn->currentIndex();
        ShowColumns();
        RestoreColumns(key, user, owner);
        Refresh();
    });
    connect(ui->cbShowPasswords, &QCheckBox::toggled, this, &PasswordTableDialog::Refresh);
    // The passwords are made again whenever what they are made from changes, and only then.
    const auto generateAgain = [this] {
        Generate();
        Refresh();
    };
    connect(ui->gbGenerate, &QGroupBox::toggled, this, generateAgain);
    connect(ui->spnLength, &QSpinBox::valueChanged, this, generateAgain);
    connect(ui->cmbCharacters, &QComboBox::currentIndexChanged, this, generateAgain);
    connect(ui->edTemplate, &QLineEdit::textChanged, this, generateAgain);
    for (QComboBox* box : {ui->cmbKeyColumn, ui->cmbUserColumn})
        connect(box, &QComboBox::currentIndexChanged, this, generateAgain);
    connect(ui->cmbRecipientColumn, &QComboBox::currentIndexChanged, this, &PasswordTableDialog::Refresh);
    // A file chosen for `path`; none chosen keeps the one before.
    const auto chooseInto = [this](QString& path, const QString& suggested) {
        if (const QString chosen = ChooseNewFile(suggested); !chosen.isEmpty())
            path = chosen;
        Refresh();
    };
    connect(ui->btnSavePasswords, &QPushButton::clicked, this, [this, chooseInto] {
        chooseInto(m_passwordsPath, QCoreApplication::translate("PasswordTableDialog", "密码表.csv"));
    });
    connect(ui->btnMailMerge, &QPushButton::clicked, this, [this, chooseInto] {
        chooseInto(m_mailMergePath, QCoreApplication::translate("PasswordTableDialog", "邮件合并.csv"));
    });
    ui->spnLength->setRange(BuildSettings::GeneratedPasswordMinLength, PasswordRules::Aes128MaxBytes);
    ui->spnLength->setValue(BuildSettings::GeneratedPasswordLength);
    ui->btnStopUsingTable->setVisible(current.has_value());
    if (current) {
        m_table = current->table;
        {
            const QSignalBlocker blocker(ui->cbFirstRowIsData);
            ui->cbFirstRowIsData->setChecked(current->firstRowIsData);
        }
        ShowColumns();
        RestoreColumns(current->columns.key, current->columns.userPassword + 1,
                       current->columns.ownerPassword.value_or(-1) + 1);
        ui->cbOthersUseTyped->setChecked(current->othersUseTyped);
        m_passwordsPath = current->handOut.passwordsPath;
        m_mailMergePath = current->handOut.mailMergePath;
        ui->cbIncludeOwner->setChecked(current->handOut.withOwner);
        if (current->columns.recipient)
            ui->cmbRecipientColumn->setCurrentIndex(*current->columns.recipient);
        if (current->generatedLength > 0) {
            // The passwords shown before are the ones kept: not made again by restoring the choices.
            const QSignalBlocker blockers[] = {QSignalBlocker(ui->gbGenerate), QSignalBlocker(ui->spnLength),
                                               QSignalBlocker(ui->cmbCharacters),
                                               QSignalBlocker(ui->edTemplate)};
            ui->gbGenerate->setChecked(true);
            ui->spnLength->setValue(current->generatedLength);
            ui->cmbCharacters->setCurrentIndex(current->generatedCharacters);
            ui->edTemplate->setText(current->generatedTemplate);
        }
        Generate();
        if (current->generatedLength > 0)
            m_generated = current->generated;
    }
    Refresh();
}

PasswordTableDialog::~PasswordTableDialog() = default;

void PasswordTableDialog::Browse()
{
    const QString path = Dialogs::GetOpenTableFile(this);
    if (!path.isEmpty())
        LoadTable(path);
}

bool PasswordTableDialog::LoadTable(const QString& path)
{
    QString error;
    std::optional<PasswordTable> table = PasswordTable::Read(path, error);
    if (!table) {
        Dialogs::ShowMessage(QCoreApplication::translate("PasswordTableDialog", "无法读取表格：%1\n%2")
                                 .arg(QFileInfo(path).fileName(), error));
        return false;
    }
    m_table = std::move(table);
    Choices::Store().setValue(Choices::LastTableKey, path);
    {
        // A first row that names a listed file is that file's row, whatever it looks like.
        const QSignalBlocker blocker(ui->cbFirstRowIsData);
        ui->cbFirstRowIsData->setChecked(PasswordTables::HeaderNamesAFile(*m_table, 0, m_files));
    }
    ShowColumns();
    Generate();
    Refresh();
    return true;
}

void PasswordTableDialog::RestoreColumns(int key, int user, int owner)
{
    ui->cmbKeyColumn->setCurrentIndex(key);
    ui->cmbUserColumn->setCurrentIndex(user);
    ui->cmbOwnerColumn->setCurrentIndex(owner);
}

void PasswordTableDialog::ShowColumns()
{
    ui->edTablePath->setText(m_table->path);
    ui->cbFirstRowIsData->setEnabled(m_table->headerRow.has_value());
    const PasswordTable rows = ui->cbFirstRowIsData->isChecked() ? m_table->WithFirstRowAsData() : *m_table;
    const QSignalBlocker key(ui->cmbKeyColumn);
    const QSignalBlocker user(ui->cmbUserColumn);
    const QSignalBlocker owner(ui->cmbOwnerColumn);
    const QSignalBlocker recipient(ui->cmbRecipientColumn);
    const QStringList names = rows.ColumnNames();
    ui->cmbKeyColumn->clear();
    ui->cmbKeyColumn->addItems(names);
    ui->cmbUserColumn->clear();
    ui->cmbUserColumn->addItem(QCoreApplication::translate("PasswordTableDialog", "（没有：生成密码）"));
    ui->cmbUserColumn->addItems(names);
    ui->cmbRecipientColumn->clear();
    ui->cmbRecipientColumn->addItems(names);
    ui->cmbOwnerColumn->clear();
    ui->cmbOwnerColumn->addItem(
        QCoreApplication::translate("PasswordTableDialog", "（使用上面的管理员密码）"));
    ui->cmbOwnerColumn->addItems(names);
    // The usual table: the key first, then the column its header calls a password, else the last.
    ui->cmbKeyColumn->setCurrentIndex(0);
    qsizetype password = names.size() - 1;
    for (qsizetype column = 1; column < rows.header.size(); ++column) {
        const QString name = rows.header.at(column);
        if (name.contains(QStringLiteral("密码")) ||
            name.contains(QLatin1String("password"), Qt::CaseInsensitive)) {
            password = column;
            break;
        }
    }
    ui->cmbUserColumn->setCurrentIndex(int(qMax<qsizetype>(password, 0)) + 1);
    ui->cmbOwnerColumn->setCurrentIndex(0);
    // The recipients: the column its header calls an address, else none chosen yet.
    ui->cmbRecipientColumn->setCurrentIndex(-1);
    for (qsizetype column = 0; column < rows.header.size(); ++column) {
        const QString name = rows.header.at(column);
        if (name.contains(QStringLiteral("邮")) || name.contains(QStringLiteral("收件人")) ||
            name.contains(QLatin1String("mail"), Qt::CaseInsensitive)) {
            ui->cmbRecipientColumn->setCurrentIndex(int(column));
            break;
        }
    }
}

std::optional<PasswordTableChoice> PasswordTableDialog::CurrentChoice() const
{
    if (!m_table || ui->cmbKeyColumn->currentIndex() < 0 || ui->cmbUserColumn->currentIndex() < 0)
        return std::nullopt;
    TableColumns columns{ui->cmbKeyColumn->currentIndex(), ui->cmbUserColumn->currentIndex() - 1,
                         std::nullopt};
    if (ui->cmbOwnerColumn->currentIndex() > 0)
        columns.ownerPassword = ui->cmbOwnerColumn->currentIndex() - 1;
    if (!m_mailMergePath.isEmpty() && ui->cmbRecipientColumn->currentIndex() >= 0)
        columns.recipient = ui->cmbRecipientColumn->currentIndex();
    PasswordTableChoice choice;
    choice.table = *m_table;
    choice.columns = columns;
    choice.othersUseTyped = ui->cbOthersUseTyped->isChecked();
    choice.firstRowIsData = ui->cbFirstRowIsData->isChecked();
    if (ui->gbGenerate->isChecked()) {
        choice.generated = m_generated;
        choice.generatedLength = ui->spnLength->value();
        choice.generatedCharacters = ui->cmbCharacters->currentIndex();
        choice.generatedTemplate = ui->edTemplate->text();
    }
    choice.handOut = {m_passwordsPath, ui->cbIncludeOwner->isChecked(), m_mailMergePath};
    return choice;
}

void PasswordTableDialog::Generate()
{
    m_generated.clear();
    m_generateProblem.clear();
    const bool pattern = !ui->edTemplate->text().isEmpty();
    ui->spnLength->setEnabled(!pattern);
    ui->cmbCharacters->setEnabled(!pattern);
    if (!ui->gbGenerate->isChecked() || !m_table || ui->cmbKeyColumn->currentIndex() < 0) {
        ui->lbGeneratedStrength->clear();
        return;
    }
    const PasswordTable rows = ui->cbFirstRowIsData->isChecked() ? m_table->WithFirstRowAsData() : *m_table;
    PasswordGenerator::Recipe recipe;
    recipe.length = ui->spnLength->value();
    recipe.alphabet = PasswordGenerator::Alphabet(ui->cmbCharacters->currentIndex());
    if (pattern) {
        recipe.pattern = PasswordGenerator::Pattern::Parse(ui->edTemplate->text(), rows, m_generateProblem);
        if (!recipe.pattern) {
            StrengthLabel::ShowWarning(ui->lbGeneratedStrength, m_generateProblem);
            return;
        }
    }
    TableColumns columns;
    columns.key = ui->cmbKeyColumn->currentIndex();
    columns.userPassword = ui->cmbUserColumn->currentIndex() - 1;
    m_generated = PasswordGenerator::ForRows(rows, columns, recipe);
    m_generatedBits = recipe.RandomBits();
    const PasswordStrength::Judgement judgement =
        PasswordStrength::FromGuesses(recipe.RandomBits(), m_typed.Encryption);
    StrengthLabel::ShowJudgement(
        ui->lbGeneratedStrength, judgement, m_typed.Encryption,
        pattern ? QCoreApplication::translate("PasswordTableDialog", "知道表格内容的人只需猜出随机的部分：")
                : QCoreApplication::translate("PasswordTableDialog", "生成的密码："));
}

QString PasswordTableDialog::ChooseNewFile(const QString& name)
{
    const QString path = Dialogs::GetSaveCsvFile(this, name, true);
    if (!path.isEmpty() && QFileInfo(path).exists()) {
        Dialogs::ShowMessage(
            QCoreApplication::translate("PasswordTableDialog", "%1 已经存在，不会覆盖它；请换一个名称")
                .arg(path));
        return {};
    }
    return path;
}

QString PasswordTableDialog::HandOutProblem() const
{
    if (!ui->gbGenerate->isChecked())
        return {};
    if (!m_generateProblem.isEmpty())
        return m_generateProblem;
    if (m_passwordsPath.isEmpty() && m_mailMergePath.isEmpty())
        return QCoreApplication::translate("PasswordTableDialog",
                                           "生成的密码要保存到密码表或邮件合并文件，否则没有人知道它们");
    return {};
}

std::optional<PasswordTableChoice> PasswordTableDialog::Choice() const
{
    return m_stopUsing ? std::nullopt : CurrentChoice();
}

void PasswordTableDialog::Refresh()
{
    const std::optional<PasswordTableChoice> choice = CurrentChoice();
    QString problem = HandOutProblem();
    if (problem.isEmpty() && !m_mailMergePath.isEmpty() && ui->cmbRecipientColumn->currentIndex() < 0)
        problem = QCoreApplication::translate("PasswordTableDialog", "请选择收件人所在的列");
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(choice.has_value() && problem.isEmpty());
    const QString notSaved = QCoreApplication::translate("PasswordTableDialog", "（不保存）");
    // A long path gives up its middle, not the controls beside it; the tooltip has it whole.
    for (const auto& [label, path] :
         {std::pair{ui->lbPasswordsPath, m_passwordsPath}, std::pair{ui->lbMailMergePath, m_mailMergePath}}) {
        label->setText(path.isEmpty() ? notSaved
                                      : label->fontMetrics().elidedText(path, Qt::ElideMiddle, width() / 3));
        label->setToolTip(path);
    }
    if (problem.isEmpty())
        ui->lbHandOutNote->clear();
    else
        StrengthLabel::ShowWarning(ui->lbHandOutNote, problem);
    QTableWidget* table = ui->tblPreview;
    table->setRowCount(0);
    if (!choice) {
        ui->lbCounts->clear();
        return;
    }
    const QList<TableAssignment> assignments = choice->AssignTo(m_files, m_typed);
    const PasswordTable rows = choice->Rows();
    const QList<TableRow> unused = PasswordTables::RowsNoFileTook(rows, choice->columns, assignments);
    table->setRowCount(int(assignments.size() + unused.size()));
    table->setColumnHidden(OwnerColumn, !choice->columns.ownerPassword);
    const bool show = ui->cbShowPasswords->isChecked();
    int openWithoutPassword = 0;
    int weak = 0;
    const auto put = [table](int row, const QStringList& fields) {
        for (int column = 0; column < fields.size(); ++column) {
            auto* item = new QTableWidgetItem(fields.at(column));
            if (column != PasswordColumn && column != OwnerColumn)
                item->setToolTip(fields.at(column));
            table->setItem(row, column, item);
        }
    };
    for (int row = 0; row < assignments.size(); ++row) {
        const TableAssignment& a = assignments.at(row);
        // Files without a row that take the typed passwords show those.
        const bool typed = a.status == TableAssignment::Status::TypedPasswords;
        const std::optional<QString> user = typed ? std::optional(m_typed.UserPassword) : a.userPassword;
        const std::optional<QString> owner = typed ? std::optional(m_typed.OwnerPassword) : a.ownerPassword;
        if (user && user->isEmpty())
            ++openWithoutPassword;
        QString status = StatusText(a);
        if (a.generated)
            status += QCoreApplication::translate("PasswordTableDialog", "（密码已生成）");
        // Judged as an outsider with the copy would guess it: its name and its row are known.
        std::optional<PasswordStrength::Judgement> judgement;
        if (a.generated)
            judgement = PasswordStrength::FromGuesses(m_generatedBits, m_typed.Encryption);
        else if (user && !user->isEmpty())
            judgement = PasswordStrength::Judge(*user, m_typed.Encryption,
                                                PasswordStrength::KnownFromName(a.path) + a.known);
        if (judgement && judgement->level == PasswordStrength::Level::Weak) {
            ++weak;
            status += QCoreApplication::translate("PasswordTableDialog", "；密码弱：%1")
                          .arg(PasswordStrength::Words(*judgement));
        }
        put(row, {JobTexts::OneLine(QFileInfo(a.path).fileName()), a.key, Shown(user, show),
                  Shown(owner, show), status});
        if (judgement) {
            table->item(row, PasswordColumn)->setForeground(StrengthLabel::ColourOf(judgement->level));
            table->item(row, PasswordColumn)->setToolTip(PasswordStrength::Words(*judgement));
        }
        if (judgement && judgement->level == PasswordStrength::Level::Weak)
            table->item(row, StatusColumn)->setForeground(StrengthLabel::ColourOf(judgement->level));
    }
    // Rows no listed file took, after the files: a typo in a key is seen.
    for (int i = 0; i < unused.size(); ++i) {
        const QString key = unused.at(i).cells.value(choice->columns.key).text.trimmed();
        put(int(assignments.size()) + i,
            {QCoreApplication::translate("PasswordTableDialog", "—"), key, QString(), QString(),
             QCoreApplication::translate("PasswordTableDialog", "%1：没有列出的文件对应这一行")
                 .arg(RowNumbersText({unused.at(i).number}))});
    }
    // A long name gives up its middle, not the password and status columns; the tooltip has it whole.
    table->resizeColumnToContents(FileColumn);
    const int fileWidth = qMin(table->columnWidth(FileColumn), qMax(160, width() * 2 / 5));
    table->setColumnWidth(FileColumn, fileWidth);
    for (int row = 0; row < table->rowCount(); ++row) {
        QTableWidgetItem* item = table->item(row, FileColumn);
        item->setText(table->fontMetrics().elidedText(item->text(), Qt::ElideMiddle, fileWidth - 12));
    }
    QString counts = QCoreApplication::translate("PasswordTableDialog", "可以加密 %1 / %2 个文件")
                         .arg(PasswordTables::UsableCount(assignments))
                         .arg(assignments.size());
    if (openWithoutPassword > 0)
        counts += QCoreApplication::translate("PasswordTableDialog", "；其中 %1 个不用密码就能打开")
                      .arg(openWithoutPassword);
    if (weak > 0)
        counts += QCoreApplication::translate("PasswordTableDialog", "；%n 个密码弱", nullptr, weak);
    ui->lbCounts->setText(counts);
}
