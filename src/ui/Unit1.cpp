#include "Unit1.h"

#include "ApplicationSetup.h"
#include "Batch.h"
#include "BuildSettings.h"
#include "Choices.h"
#include "Dialogs.h"
#include "Engine.h"
#include "JobLock.h"
#include "JobTexts.h"
#include "Leftovers.h"
#include "PasswordHandout.h"
#include "PasswordReveal.h"
#include "PasswordRules.h"
#include "PasswordTable.h"
#include "PdfFiles.h"
#include "StrengthLabel.h"
#include "Unit2.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace {

// Where a list item keeps the folder offered that its file was found in.
constexpr int OfferedFromRole = Qt::UserRole + 1;

QString WithMakerHost(QString text)
{
    return text.replace(QStringLiteral("{host}"), QString::fromUtf8(BuildSettings::MakerHost));
}

void OpenMakerPage(const QString& path)
{
    const QUrl page(QStringLiteral("http://") + QString::fromUtf8(BuildSettings::MakerHost) + path);
    // With no web browser the desktop opens nothing; the user can still type the address.
    if (!QDesktopServices::openUrl(page))
        Dialogs::ShowMessage(
            QCoreApplication::translate("TForm1", "无法打开网页浏览器，请在浏览器中访问：\n") +
            page.toString());
}

// The local files a drag from a file manager carries.
QStringList LocalFiles(const QMimeData* data)
{
    QStringList files;
    if (data && data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile())
                files << url.toLocalFile();
        }
    }
    return files;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TForm1>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(
        windowTitle().replace(QStringLiteral("{version}"), QString::fromUtf8(BuildSettings::Version)));
    ui->eOwnerPassword->setText(QString::fromUtf8(BuildSettings::OwnerPasswordStartText));
    PasswordReveal::AddTo(ui->eOwnerPassword, QCoreApplication::translate("TForm1", "显示管理员密码"));
    PasswordReveal::AddTo(ui->eUserPassword, QCoreApplication::translate("TForm1", "显示用户密码"));
    PasswordReveal::AddTo(ui->eCurrentPassword,
                          QCoreApplication::translate("TForm1", "显示文件现在的管理员密码"));
    ui->Memo1->setPlainText(WithMakerHost(ui->Memo1->toPlainText()));
    ui->StatusBar1Panel3->setText(WithMakerHost(QStringLiteral("Powered By {host}")));

    bsSkinPopupMenu1 = new QMenu(this);
    bsSkinPopupMenu1->setObjectName(QStringLiteral("bsSkinPopupMenu1"));
    bsSkinPopupMenu1->addActions({ui->N6, ui->N5, ui->N1, ui->N2, ui->N3, ui->N4});

    connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui->N6, &QAction::triggered, this, &TForm1::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(ui->btnAddFolder, &QPushButton::clicked, this, [this] {
        if (const QString folder = Dialogs::GetExistingFolder(this); !folder.isEmpty())
            OfferFiles({folder});
    });
    connect(ui->btnPasswordTable, &QPushButton::clicked, this, &TForm1::ChoosePasswordTable);
    m_besideOriginalsText = ui->lblOutputFolder->text();
    connect(ui->btnOutputFolder, &QPushButton::clicked, this, &TForm1::ChooseOutputFolder);
    connect(ui->btnBesideOriginals, &QPushButton::clicked, this, [this] { SetOutputFolder({}); });
    // Enter in a password field runs the job, as the run button does, with its refusals.
    for (QLineEdit* field : {ui->eOwnerPassword, ui->eUserPassword})
        connect(field, &QLineEdit::textChanged, this, &TForm1::ShowStrength);
    connect(ui->cmbEncryption, &QComboBox::currentIndexChanged, this, &TForm1::ShowStrength);
    connect(ui->eOwnerPassword, &QLineEdit::returnPressed, this, &TForm1::Button2Click);
    connect(ui->eUserPassword, &QLineEdit::returnPressed, this, &TForm1::Button2Click);
    connect(ui->eCurrentPassword, &QLineEdit::returnPressed, this, &TForm1::Button2Click);
    m_runText = ui->Button2->text();
    connect(ui->cmbOperation, &QComboBox::currentIndexChanged, this, &TForm1::ShowOperation);
    for (QPushButton* button : findChildren<QPushButton*>())
        button->installEventFilter(this);
    ui->FlatListBox1->installEventFilter(this);
    m_userPasswordNote = ui->Label4->text();
    connect(ui->N1, &QAction::triggered, this, &TForm1::N1Click);
    connect(ui->N3, &QAction::triggered, this, &TForm1::N3Click);
    connect(ui->FlatListBox1, &QWidget::customContextMenuRequested, this, &TForm1::ShowListMenu);
    RestoreChoices();
    ui->Label2->installEventFilter(this);
    ui->Label6->installEventFilter(this);
    ui->FlatListBox1->viewport()->installEventFilter(this);

    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate()
{
    ConfigureApplication(*qApp);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TForm1::FormShow()
{
    Engine::EnsureWorkFolder();
    // What a job killed last time left beside the user's files goes now, not when a job next
    // happens to work in that folder.
    Leftovers::RemoveThoseOfKilledJobs();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (m_progress && m_progress->IsRunning()) {
        event->ignore();
        m_progress->AskToStop();
        return;
    }
    QWidget::closeEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // A window, not a dialog: Qt presses a focused button on Space only; people press Return.
        if (auto* button = qobject_cast<QPushButton*>(watched); button && enter) {
            button->click();
            return true;
        }
        if (watched == ui->FlatListBox1 && key == Qt::Key_Delete) {
            N1Click();
            return true;
        }
    }
    if (watched == ui->FlatListBox1->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (LocalFiles(drag->mimeData()).isEmpty())
                return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            OfferFiles(LocalFiles(drop->mimeData()));
            drop->acceptProposedAction();
            return true;
        }
        default:
            break;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == ui->Label2)
            Label2Click();
        else if (watched == ui->Label6)
            Label6Click();
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::ShowStrength()
{
    const ProtectionSettings settings = ReadSettings();
    StrengthLabel::Show(ui->lblOwnerStrength, settings.OwnerPassword, settings.Encryption);
    StrengthLabel::Show(ui->lblUserStrength, settings.UserPassword, settings.Encryption);
    // The file holds the prepared form: a reader may type the ordinary digits for full-width ones.
    if (settings.Encryption == EncryptionMethod::Aes256) {
        for (const auto& [label, password] : {std::pair{ui->lblOwnerStrength, settings.OwnerPassword},
                                              std::pair{ui->lblUserStrength, settings.UserPassword}}) {
            const std::optional<QString> prepared = PasswordRules::PreparedForAes256(password);
            if (prepared && *prepared != password)
                label->setText(label->text() + QCoreApplication::translate(
                                                   "TForm1", "；全角字符按半角保存，读者输入半角的也能打开"));
        }
    }
    // Some readers open such a file with every right; the run button refuses it, said here first.
    if (PasswordRules::OwnerSameAsUser(settings))
        StrengthLabel::ShowWarning(
            ui->lblOwnerStrength,
            QCoreApplication::translate("TForm1", "与用户密码相同：能打开文件的人都会取得全部权限"));
}

void TForm1::EncryptionChanged(int index)
{
    const bool aes256 = index == 1;
    // An AES-256 file always lets screen readers read it (PDF 2.0); the box shows that, and gives the
    // user's own tick back for AES-128.
    QCheckBox* box = ui->cbScreenReaders;
    if (aes256 && box->isEnabled())
        m_screenReadersChoice = box->isChecked();
    box->setEnabled(!aes256); // first, so that the remembered rights keep the user's own tick
    box->setChecked(aes256 || m_screenReadersChoice);
    box->setToolTip(aes256
                        ? QCoreApplication::translate(
                              "TForm1", "AES-256 加密的文档总是允许读屏软件读取（PDF 2.0 的规定），无法禁止")
                        : QString());
    Choices::Store().setValue(Choices::EncryptionKey,
                              aes256 ? QStringLiteral("aes256") : QStringLiteral("aes128"));
}

QList<std::pair<QCheckBox*, Permission>> TForm1::RightBoxes() const
{
    return {
        {ui->cbPrinting, Permission::Printing},
        {ui->cbDegradedPrinting, Permission::DegradedPrinting},
        {ui->cbModifyContents, Permission::ModifyContents},
        {ui->cbAssembly, Permission::Assembly},
        {ui->cbCopyContents, Permission::CopyContents},
        {ui->cbScreenReaders, Permission::ScreenReaders},
        {ui->cbModifyAnnotations, Permission::ModifyAnnotations},
        {ui->cbFillIn, Permission::FillIn},
    };
}

void TForm1::RestoreChoices()
{
    QSettings store = Choices::Store();
    if (store.contains(Choices::RightsKey)) {
        const PermissionSet rights = PermissionSet::fromInt(store.value(Choices::RightsKey).toUInt());
        for (const auto& [box, permission] : RightBoxes())
            box->setChecked(rights.testFlag(permission));
    }
    if (store.contains(Choices::BackupKey))
        ui->bak->setChecked(store.value(Choices::BackupKey).toBool());
    ui->cbAlsoSigned->setChecked(store.value(Choices::AlsoSignedKey, false).toBool());
    ui->cbKeepDates->setChecked(store.value(Choices::KeepDatesKey, false).toBool());
    m_screenReadersChoice = ui->cbScreenReaders->isChecked();
    for (const auto& [box, permission] : RightBoxes())
        connect(box, &QCheckBox::toggled, this, &TForm1::SaveChoices);
    for (QCheckBox* box : {ui->bak, ui->cbAlsoSigned, ui->cbKeepDates})
        connect(box, &QCheckBox::toggled, this, &TForm1::SaveChoices);
    connect(ui->cmbEncryption, &QComboBox::currentIndexChanged, this, &TForm1::EncryptionChanged);
    ui->cmbEncryption->setCurrentIndex(
        store.value(Choices::EncryptionKey).toString() == QLatin1String("aes256") ? 1 : 0);
    SetOutputFolder(store.value(Choices::OutputFolderKey).toString());
}

void TForm1::ChooseOutputFolder()
{
    if (const QString folder = Dialogs::GetExistingFolder(this); !folder.isEmpty())
        SetOutputFolder(folder);
}

void TForm1::SetOutputFolder(const QString& folder)
{
    m_outputFolder = folder;
    Choices::Store().setValue(Choices::OutputFolderKey, folder);
    QLabel* label = ui->lblOutputFolder;
    label->setText(folder.isEmpty() ? m_besideOriginalsText
                                    : label->fontMetrics().elidedText(
                                          QCoreApplication::translate("TForm1", "副本保存到：%1").arg(folder),
                                          Qt::ElideMiddle, label->width()));
    label->setToolTip(folder);
    ui->btnBesideOriginals->setEnabled(!folder.isEmpty());
    // Into a folder no original is touched, so there is nothing to back up.
    ui->bak->setEnabled(folder.isEmpty());
    ui->bak->setToolTip(folder.isEmpty()
                            ? QString()
                            : QCoreApplication::translate(
                                  "TForm1", "副本保存到另一个文件夹时，原文件不改名、不移动、不删除"));
}

void TForm1::SaveChoices()
{
    PermissionSet rights;
    for (const auto& [box, permission] : RightBoxes())
        rights.setFlag(permission, box->isChecked());
    // With AES-256 the screen-reading box only shows what the method grants; the user's tick is kept.
    if (!ui->cbScreenReaders->isEnabled())
        rights.setFlag(Permission::ScreenReaders, m_screenReadersChoice);
    QSettings store = Choices::Store();
    store.setValue(Choices::RightsKey, rights.toInt());
    store.setValue(Choices::BackupKey, ui->bak->isChecked());
    store.setValue(Choices::AlsoSignedKey, ui->cbAlsoSigned->isChecked());
    store.setValue(Choices::KeepDatesKey, ui->cbKeepDates->isChecked());
}

void TForm1::ShowListMenu(const QPoint& pos)
{
    const bool any = ui->FlatListBox1->count() > 0;
    ui->N1->setEnabled(any && !ui->FlatListBox1->selectedItems().isEmpty());
    ui->N3->setEnabled(any);
    bsSkinPopupMenu1->popup(ui->FlatListBox1->viewport()->mapToGlobal(pos));
}

void TForm1::ShowCount()
{
    // "3files" as the window has always said it; "3 files" in English.
    ui->StatusBar1Panel1->setText(
        QCoreApplication::translate("TForm1", "%1files").arg(ui->FlatListBox1->count()));
    ShowTableNote();
}

void TForm1::AddEntries(const QStringList& paths, const QStringList& offeredFrom)
{
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths.at(i);
        // A name with a line break stays one row; the entry keeps the name itself.
        auto* item = new QListWidgetItem(JobTexts::OneLine(path), ui->FlatListBox1);
        item->setData(Qt::UserRole, path);
        item->setData(OfferedFromRole, offeredFrom.value(i));
    }
}

void TForm1::OfferFiles(const QStringList& paths)
{
    QStringList found;
    QStringList offeredFrom;
    int namedLikeCopies = 0;
    for (const PdfFiles::Found& file : PdfFiles::CollectFound(paths, ChosenOperation())) {
        // Listed, it would be protected like any other; added by itself, it is.
        if (file.refusal == EntryOutcome::NamedLikeCopy) {
            ++namedLikeCopies;
            continue;
        }
        found << file.path;
        offeredFrom << file.offeredFolder;
    }
    AddEntries(found, offeredFrom);
    ShowCount();
    // Files offered and none taken, or some left out: say why the list is as it is. The panel is
    // narrow: a short word there, the whole reason in its tooltip.
    QString note;
    QString why;
    if (namedLikeCopies > 0) {
        note = QCoreApplication::translate("TForm1", "%n 个文件未加入", nullptr, namedLikeCopies);
        why = QCoreApplication::translate(
            "TForm1", "%n 个文件名像加密后的副本，但没有密码，未加入；如需加密，请单独添加", nullptr,
            namedLikeCopies);
    } else if (!paths.isEmpty() && found.isEmpty()) {
        note = QCoreApplication::translate("TForm1", "没有找到 PDF 文档");
    }
    ui->StatusBar1Panel2->setText(note);
    ui->StatusBar1Panel2->setToolTip(why);
}

void TForm1::Button1Click()
{
    AddEntries(Dialogs::GetOpenPdfFiles(this));
    ShowCount();
}

void TForm1::N1Click()
{
    if (ui->FlatListBox1->count() == 0)
        return;
    for (int row = 0; row < ui->FlatListBox1->count(); ++row) {
        if (ui->FlatListBox1->item(row)->isSelected()) {
            delete ui->FlatListBox1->takeItem(row);
            break;
        }
    }
    // Nothing selected after a removal, so that choosing the command again removes nothing more.
    ui->FlatListBox1->setCurrentItem(nullptr);
    ui->FlatListBox1->clearSelection();
    ShowCount();
}

void TForm1::N3Click()
{
    ui->FlatListBox1->clear();
    ShowCount();
}

Operation TForm1::ChosenOperation() const
{
    return Operation(ui->cmbOperation->currentIndex());
}

JobRequest TForm1::CurrentRequest() const
{
    const ProtectionSettings typed = ReadSettings();
    const Operation operation = ChosenOperation();
    // The table gives new passwords; taking protection off gives none.
    JobRequest request = m_table && Operations::SetsPasswords(operation)
                             ? PasswordTables::RequestFor(typed, m_table->AssignTo(ReadFileList(), typed))
                             : JobRequest::From(typed, ReadFileList());
    request.operation = operation;
    if (Operations::OpensWithPassword(operation) && !ui->eCurrentPassword->text().isEmpty())
        request.currentPasswords = {ui->eCurrentPassword->text()};
    if (!m_outputFolder.isEmpty()) {
        QStringList offeredFrom;
        for (int row = 0; row < ui->FlatListBox1->count(); ++row)
            offeredFrom << ui->FlatListBox1->item(row)->data(OfferedFromRole).toString();
        PdfFiles::IntoOutputFolder(request, offeredFrom, m_outputFolder);
    }
    return request;
}

void TForm1::ChooseOperation(Operation operation)
{
    ui->cmbOperation->setCurrentIndex(int(operation));
}

void TForm1::ShowOperation()
{
    const Operation operation = ChosenOperation();
    const bool newPasswords = Operations::SetsPasswords(operation);
    ui->eCurrentPassword->setEnabled(Operations::OpensWithPassword(operation));
    ui->lblCurrentPassword->setEnabled(Operations::OpensWithPassword(operation));
    for (QWidget* part : {static_cast<QWidget*>(ui->gbAdvanced), static_cast<QWidget*>(ui->cmbEncryption),
                          static_cast<QWidget*>(ui->Label8), static_cast<QWidget*>(ui->btnPasswordTable)})
        part->setEnabled(newPasswords);
    ui->Button2->setText(operation == Operation::Protect ? m_runText
                         : operation == Operation::Change
                             ? QCoreApplication::translate("TForm1", "执行更改密码(&R)")
                             : QCoreApplication::translate("TForm1", "执行解除密码(&R)"));
}

ProtectionSettings TForm1::ReadSettings() const
{
    ProtectionSettings settings;
    settings.OwnerPassword = ui->eOwnerPassword->text();
    settings.UserPassword = ui->eUserPassword->text();
    for (const auto& [box, permission] : RightBoxes())
        settings.Permissions.setFlag(permission, box->isChecked());
    settings.BackupOriginals = ui->bak->isChecked();
    settings.AlsoSigned = ui->cbAlsoSigned->isChecked();
    settings.KeepDates = ui->cbKeepDates->isChecked();
    settings.Encryption =
        ui->cmbEncryption->currentIndex() == 1 ? EncryptionMethod::Aes256 : EncryptionMethod::Aes128;
    return settings;
}

FileList TForm1::ReadFileList() const
{
    FileList files;
    for (int row = 0; row < ui->FlatListBox1->count(); ++row)
        files << ui->FlatListBox1->item(row)->data(Qt::UserRole).toString();
    return files;
}

void TForm1::Button2Click()
{
    RunJob();
}

QString TForm1::RefusalFor(const JobRequest& request) const
{
    // The typed passwords serve every file, or with a table those it has no column or no row for;
    // the table's rows were judged one by one.
    const bool typedServe = !m_table || !m_table->columns.ownerPassword || m_table->othersUseTyped;
    return Batch::RefusalBeforeRun(request, typedServe).text;
}

void TForm1::RunJob()
{
    // A folder chosen on a disk since taken away is not made again somewhere it was.
    if (!m_outputFolder.isEmpty() && !QFileInfo(m_outputFolder).isDir()) {
        Dialogs::ShowMessage(
            QCoreApplication::translate("TForm1", "找不到保存副本的文件夹 %1；请重新选择，或改为存在原处")
                .arg(m_outputFolder));
        return;
    }
    const JobRequest request = CurrentRequest();
    if (const QString refusal = RefusalFor(request); !refusal.isEmpty()) {
        Dialogs::ShowMessage(refusal);
        return;
    }
    // PDF 2.0 readers take full-width digits as ordinary ones; the user should know which opens it.
    // The passwords themselves are not shown: the fields hide them for a reason.
    if (PasswordRules::PreparingChanges(request.settings))
        Dialogs::ShowMessage(JobTexts::PreparedPasswordNote());
    if (PasswordRules::LongerThanPopplerToolsOpen(request.settings))
        Dialogs::ShowMessage(JobTexts::LongPasswordNote());
    // A right the copies get though it was not asked is said before they are written.
    if (Batch::AddsScreenReaders(request))
        Dialogs::ShowMessage(JobTexts::ScreenReadersNote());
    // Blanks at a password's edge are taken, but a reader typing it cannot see them.
    if (Operations::SetsPasswords(request.operation)) {
        const auto blankAtEdge = [&request](const JobEntry& entry) {
            return !entry.refusal && PasswordRules::BlankAtEdge(request.SettingsFor(entry));
        };
        if (const auto blanks = std::count_if(request.entries.begin(), request.entries.end(), blankAtEdge))
            Dialogs::ShowMessage(QCoreApplication::translate(
                "TForm1", "有 %n 个文件的密码以空格开头或结尾：读者输入密码时看不到这些空格，很可能漏掉。",
                nullptr, int(blanks)));
    }
    if (!m_progress)
        return;
    // The passwords' files hold every password the job may use before a copy is written with one.
    const bool handsOut = m_table && m_table->handOut.any() && Operations::SetsPasswords(request.operation);
    if (!handsOut) {
        m_progress->RunModal(request);
        return;
    }
    auto files = std::make_shared<PasswordHandout::Files>();
    const PasswordHandout::Targets targets = m_table->handOut;
    QString error;
    const QList<PasswordHandout::Row> planned =
        PasswordHandout::Planned(request, m_table->AssignTo(ReadFileList(), ReadSettings()));
    if (const QString warning = PasswordHandout::FormulaWarning(targets, planned); !warning.isEmpty())
        Dialogs::ShowMessage(warning);
    if (!files->Begin(targets, planned, error)) {
        Dialogs::ShowMessage(
            QCoreApplication::translate("TForm1", "无法保存密码，没有开始加密：%1").arg(error));
        return;
    }
    // Used once: the files now exist, and passwords made for this run are not offered again.
    if (m_table->generatedLength > 0)
        m_table.reset();
    else
        m_table->handOut = {};
    ShowTableNote();
    m_progress->RunModal(request, [files, targets](const JobReport& report) {
        QString failed;
        if (!files->Finish(report, failed))
            return PasswordHandout::FinishFailedText(failed);
        QStringList written;
        for (const QString& path : {targets.passwordsPath, targets.mailMergePath}) {
            if (!path.isEmpty())
                written << path;
        }
        return QCoreApplication::translate("TForm1", "密码已写到：%1（只有你自己能读）")
            .arg(written.join(QCoreApplication::translate("TForm1", "、")));
    });
}

void TForm1::ChoosePasswordTable()
{
    PasswordTableDialog dialog(ReadFileList(), ReadSettings(), m_table, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_table = dialog.Choice();
    ShowTableNote();
}

void TForm1::ShowTableNote()
{
    if (!m_table) {
        ui->Label4->setText(m_userPasswordNote);
        ui->Label4->setToolTip(QString());
        return;
    }
    ui->Label4->setToolTip(
        QCoreApplication::translate("TForm1", "再次点击“按表格设置密码…”可以换一个表格，或改用一个密码"));
    const QList<TableAssignment> assignments = m_table->AssignTo(ReadFileList(), ReadSettings());
    ui->Label4->setText(QCoreApplication::translate("TForm1", "用户密码来自 %1：%2 / %3 个文件")
                            .arg(QFileInfo(m_table->table.path).fileName())
                            .arg(PasswordTables::UsableCount(assignments))
                            .arg(assignments.size()));
}

void TForm1::Label2Click()
{
    OpenMakerPage(QStringLiteral("/doc/pdf_sealwright.asp"));
}

void TForm1::Label6Click()
{
    OpenMakerPage(QStringLiteral("/doc/tallowmere.asp"));
}
