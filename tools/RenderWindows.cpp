// Renders the main window (both tabs) and the progress window to PNG files, for looking at
// the layout without a desktop. Usage: RenderWindows <folder>
#include "ApplicationSetup.h"
#include "Dialogs.h"
#include "JobTexts.h"
#include "PasswordTableDialog.h"
#include "ResultsWindow.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

namespace {
bool Save(QWidget& window, const QString& file)
{
    const bool ok = window.grab().save(file);
    QTextStream(stdout) << (ok ? "wrote " : "could not write ") << file << Qt::endl;
    return ok;
}

bool WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) > 0;
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ConfigureApplication(app);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(folder);

    TForm1 main;
    TForm2 progress(&main);
    main.show();
    auto* list = main.findChild<QListWidget*>(QStringLiteral("FlatListBox1"));
    list->addItems({QStringLiteral("/home/user/文档/合同.pdf"), QStringLiteral("/home/user/report.final.pdf"),
                    QStringLiteral("/home/user/两行⏎名字.pdf")});
    auto* tabs = main.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    bool ok = Save(main, folder + QStringLiteral("/main-protect.png"));
    // Each password's strength as typed: a date of birth, and a long random one.
    main.findChild<QLineEdit*>(QStringLiteral("eOwnerPassword"))->setText(QStringLiteral("k7Qm2xPa9RtZ4bWn"));
    main.findChild<QLineEdit*>(QStringLiteral("eUserPassword"))->setText(QStringLiteral("19900517"));
    ok = Save(main, folder + QStringLiteral("/main-strength.png")) && ok;
    for (const char* field : {"eOwnerPassword", "eUserPassword"})
        main.findChild<QLineEdit*>(QLatin1String(field))->clear();
    // The copies going to a folder with a long name; then back beside their originals, as before.
    Dialogs::SetNextFolderAnswer(QStringLiteral("/home/user/发送给员工的工资条/2026 年 12 月/已加密的副本"));
    main.findChild<QPushButton*>(QStringLiteral("btnOutputFolder"))->click();
    ok = Save(main, folder + QStringLiteral("/main-output-folder.png")) && ok;
    main.findChild<QPushButton*>(QStringLiteral("btnBesideOriginals"))->click();
    tabs->setCurrentIndex(1);
    ok = Save(main, folder + QStringLiteral("/main-about.png")) && ok;
    // Twelfth of thirty files in hand, with a name too long for the window.
    progress.show();
    auto* bar = progress.findChild<QProgressBar*>(QStringLiteral("FlatProgressBar1"));
    bar->setRange(0, 30);
    bar->setValue(11);
    progress.findChild<QLabel*>(QStringLiteral("lbPosition"))
        ->setText(QCoreApplication::translate("TForm2", "第 %1 / %2 个")
                      .arg(12)
                      .arg(30)); // in the program's language
    auto* name = progress.findChild<QLabel*>(QStringLiteral("lbFileName"));
    name->setText(name->fontMetrics().elidedText(
        QStringLiteral("2026年第四季度财务报表（审计后定稿）与附件合并版本 final.pdf"), Qt::ElideMiddle,
        name->width()));
    ok = Save(progress, folder + QStringLiteral("/progress.png")) && ok;
    progress.hide();

    // The end of a job where not every file was protected, with its list opened.
    JobReport outcome;
    outcome.entries = {{QStringLiteral("/home/user/文档/合同.pdf"), EntryOutcome::Protected},
                       {QStringLiteral("/home/user/report.final.pdf"), EntryOutcome::EngineRefused},
                       {QStringLiteral("/home/user/报价（已加密）.pdf"), EntryOutcome::OutputTaken},
                       {QStringLiteral("/home/user/旧文件.pdf"), EntryOutcome::Missing}};
    const auto box =
        Dialogs::MakeMessageBox(JobTexts::CompletionTextFor(outcome), JobTexts::DetailTextFor(outcome), true);
    box->show();
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == QMessageBox::ActionRole &&
            button->objectName() != QStringLiteral("copyDetails") &&
            button->objectName() != QStringLiteral("showResults"))
            button->click(); // "Show Details..."
    }
    ok = Save(*box, folder + QStringLiteral("/end-message.png")) && ok;

    // The results it offers, in a deep folder tree, with every row shown.
    outcome.entries << EntryReport{
        QStringLiteral("/home/user/项目/2026/客户资料/合同与附件/第三季度/最终版/附件二 价格表.pdf"),
        EntryOutcome::ChangedDuringRun};
    // The longest reasons, read whole: rows grow to hold them.
    outcome.entries << EntryReport{QStringLiteral("/home/user/损坏的扫描件.pdf"),
                                   EntryOutcome::ProtectedOriginalKept}
                    << EntryReport{QStringLiteral("/home/user/caf\uFFFD.pdf"), EntryOutcome::AmbiguousName}
                    << EntryReport{QStringLiteral("/home/user/notes.pdf"),
                                   EntryOutcome::EngineRefused,
                                   {QStringLiteral("run the engine"), 0,
                                    QStringLiteral("Invalid PDF: PDF header signature not found.")}};
    ResultsWindow results(outcome);
    results.findChild<QCheckBox*>(QStringLiteral("onlyNotProtected"))->setChecked(false);
    results.show();
    ok = Save(results, folder + QStringLiteral("/results.png")) && ok;

    // Passwords from a table: payslips by employee number, one with no row, one with two.
    QTemporaryDir scratch;
    const QString table = scratch.filePath(QStringLiteral("工资.csv"));
    ok = WriteText(table,
                   QStringLiteral(
                       "工号,姓名,身份证号后六位\n1001,张三,310021\n1002,李四,52003X\n张三,张三,111111\n")) &&
         ok;
    PasswordTableDialog tableDialog(
        {QStringLiteral("/home/user/工资条/2026年11月工资条_1001_张三.pdf"),
         QStringLiteral("/home/user/工资条/2026年11月工资条_1002_李四.pdf"),
         QStringLiteral("/home/user/工资条/2026年11月工资条_1003_王五（财务部，试用期）.pdf")},
        ProtectionSettings{QStringLiteral("owner"), {}, {}, true, EncryptionMethod::Aes128}, std::nullopt);
    ok = tableDialog.LoadTable(table) && ok;
    tableDialog.show();
    ok = Save(tableDialog, folder + QStringLiteral("/password-table.png")) && ok;
    tableDialog.hide();

    // No passwords in the table: made from a template, handed out by mail merge.
    const QString addresses = scratch.filePath(QStringLiteral("员工.csv"));
    ok = WriteText(
             addresses,
             QStringLiteral("工号,姓名,邮箱\n1001,张三,zhangsan@example.com\n1002,李四,lisi@example.com\n"
                            "1003,王五,wangwu@example.com\n")) &&
         ok;
    PasswordTableDialog generating(
        {QStringLiteral("/home/user/工资条/2026年11月工资条_1001_张三.pdf"),
         QStringLiteral("/home/user/工资条/2026年11月工资条_1002_李四.pdf"),
         QStringLiteral("/home/user/工资条/2026年11月工资条_1003_王五.pdf")},
        ProtectionSettings{QStringLiteral("owner"), {}, {}, true, EncryptionMethod::Aes256}, std::nullopt);
    ok = generating.LoadTable(addresses) && ok;
    generating.findChild<QComboBox*>(QStringLiteral("cmbUserColumn"))->setCurrentIndex(0);
    generating.findChild<QGroupBox*>(QStringLiteral("gbGenerate"))->setChecked(true);
    generating.findChild<QLineEdit*>(QStringLiteral("edTemplate"))->setText(QStringLiteral("{工号}####"));
    Dialogs::SetNextSaveAnswer(
        QStringLiteral("/home/user/发送给员工的工资条/2026 年 12 月/人事部/邮件合并（第二批，已核对）.csv"));
    generating.findChild<QPushButton*>(QStringLiteral("btnMailMerge"))->click();
    generating.findChild<QCheckBox*>(QStringLiteral("cbShowPasswords"))->setChecked(true);
    generating.show();
    ok = Save(generating, folder + QStringLiteral("/password-table-generated.png")) && ok;
    return ok ? 0 : 1;
}
