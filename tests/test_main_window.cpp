// The main window: refusals, a whole run through the real windows, links and start-up state.
#include "ApplicationSetup.h"
#include "BatchRun.h"
#include "BuildSettings.h"
#include "Dialogs.h"
#include "Engine.h"
#include "Folders.h"
#include "JobLock.h"
#include "JobTexts.h"
#include "Operation.h"
#include "OutputNames.h"
#include "ResultsWindow.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WindowArguments.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstring>

// Drives the main window as a user would: it finds widgets by object name, clicks or types, then
// compares messages, widget states and the files on disk. init() builds a new data home, folder
// and pair of windows for each test row. A hook collects message texts in m_messages and
// m_details, so that no box blocks the run. Answers for the file, folder and save dialogs must be
// set before the click that uses them. The protected copies are then opened with qpdf, and in
// places pdfinfo, to see which password works.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before the first init(), so that the windows are made in an application that is
    // already configured.
    void initTestCase() { ConfigureApplication(*qApp); }
    void init();
    void cleanup();
    void startState();
    void runIsRefused_data();
    void runIsRefused();
    void blanksAtAPasswordsEdgeAreWarnedOf();
    void startedWithATaskAndFiles_data();
    void startedWithATaskAndFiles();
    void fullRunThroughTheWindows();
    void changeAndRemovePasswordsThroughTheWindow();
    void copiesIntoAFolderThroughTheWindow();
    void endMessageListsWhatWasNotProtected();
    void aDiskErrorReachesTheResultsAndTheCsv_data();
    void aDiskErrorReachesTheResultsAndTheCsv();
    void theKeyboardDoesWhatTheMouseDoes();
    void aes256WithAChinesePassword();
    void choicesAreRememberedButNotPasswords();
    void linksOpenTheMakersPages();
    void linkUnderlinesAreVisible();
    void theListIsFramedAtEveryScale_data();
    void theListIsFramedAtEveryScale();
    void messageBox();
    void messageBoxWithDetails();
    void fileDialogSpeaksChinese();

private:
    // A wrong name or type gives null. The object names are therefore part of what a change to the
    // window has to keep.
    template <typename T> T* Find(const char* name) { return m_main->findChild<T*>(name); }
    // The answer has to be in place before the click, because the click asks for the files at
    // once.
    void AddFiles(const QStringList& files)
    {
        Dialogs::SetNextOpenFilesAnswer(files);
        Find<QPushButton>("Button1")->click();
    }

    // Declared in the order init() builds them, so that destruction, which runs backwards, follows
    // the same order as cleanup().
    std::unique_ptr<ScopedDataHome> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TForm1> m_main;
    std::unique_ptr<TForm2> m_progress;
    QStringList m_messages;
    QStringList m_details;
};

void TestMainWindow::init()
{
    m_home = std::make_unique<ScopedDataHome>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_main = std::make_unique<TForm1>();
    m_progress = std::make_unique<TForm2>(m_main.get());
    m_main->SetProgressWindow(m_progress.get());
    m_messages.clear();
    m_details.clear();
    // Both lists grow together: a message without details adds an empty string to m_details, so
    // the same index in each list belongs to the same message.
    Dialogs::SetMessageHook([this](const QString& text, const QString& details) {
        m_messages << text;
        m_details << details;
    });
    m_main->show();
}

void TestMainWindow::cleanup()
{
    // The hook is shared by the whole process and points at this object. An empty one brings the
    // real boxes back, which messageBox() makes use of.
    Dialogs::SetMessageHook({});
    // The progress window was made from the main window, which also holds a pointer to it, so it
    // goes first. The data home goes last because it was there before the windows.
    m_progress.reset();
    m_main.reset();
    m_dir.reset();
    m_home.reset();
}

// The data home is new, so no choice is remembered yet and the window shows its defaults.
void TestMainWindow::startState()
{
    QCOMPARE(QFileInfo(Folders::WorkFolder()).isDir(), true); // made when the window was shown
    QCOMPARE(m_main->windowTitle(), QString("Pagewarden V2.0"));
    // One row taller than it was, for where the copies go.
    QCOMPARE(m_main->size(), QSize(563, 556));
    // Protect is the choice a window opens with; a current password is asked only to change or remove.
    QCOMPARE(Find<QComboBox>("cmbOperation")->currentText(), QString("加密"));
    QVERIFY(!Find<QLineEdit>("eCurrentPassword")->isEnabled());
    QCOMPARE(Find<QComboBox>("cmbEncryption")->currentText(), QString("AES-128（兼容）"));
    QVERIFY(Find<QLineEdit>("eOwnerPassword")->text().isEmpty());
    for (const char* field : {"eOwnerPassword", "eUserPassword"}) {
        auto* edit = Find<QLineEdit>(field);
        // The reveal action is a child of the field and is named after it, for example
        // eOwnerPasswordReveal.
        QAction* reveal = edit->findChild<QAction*>(QString(field) + "Reveal");
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        // A file dropped here would add its address to a password nobody sees.
        QVERIFY(!edit->acceptDrops());
        // The key changes when an icon is replaced by a different one, which lets the test notice
        // the swap without comparing pixels.
        const qint64 hiddenIcon = reveal->icon().cacheKey();
        QCOMPARE(reveal->toolTip(), QString("显示密码（Alt+V）"));
        reveal->trigger();
        // The button shows that the password is shown now.
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        QVERIFY(reveal->isChecked());
        QVERIFY(reveal->icon().cacheKey() != hiddenIcon);
        QCOMPARE(reveal->toolTip(), QString("隐藏密码（Alt+V）"));
        reveal->trigger();
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(reveal->toolTip(), QString("显示密码（Alt+V）"));
        // The button takes no focus, so the keyboard reaches it from the field.
        m_main->activateWindow();
        edit->setFocus();
        // Activation and focus arrive through the event loop, so this waits for them; a key sent
        // earlier could miss the field.
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_V, Qt::AltModifier);
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        QTest::keyClick(edit, Qt::Key_V, Qt::AltModifier);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
    }
    QVERIFY(Find<QCheckBox>("bak")->isChecked());
    QCOMPARE(Find<QLabel>("lblOutputFolder")->text(), QString("副本保存在原文件旁"));
    QVERIFY(!Find<QPushButton>("btnBesideOriginals")->isEnabled());
    // Boxes whose names begin with "cb" must start unchecked. bak, which starts checked, lies
    // outside that prefix.
    for (QCheckBox* box : m_main->findChildren<QCheckBox*>()) {
        if (box->objectName().startsWith("cb"))
            QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    }
    QVERIFY(Find<QLabel>("StatusBar1Panel1")->text().isEmpty());
    QCOMPARE(Find<QLabel>("StatusBar1Panel3")->text(), QString("Powered By www.example.com"));
    const QString memo = Find<QPlainTextEdit>("Memo1")->toPlainText();
    QVERIFY(memo.contains(BuildSettings::MakerHost));
    // The text comes from a template: a {host} still in it would mean that the placeholder was not
    // filled in.
    QVERIFY(!memo.contains("{host}"));
    // The delay is asked of the application's style, so 0 here means that tooltips appear at once
    // throughout the program.
    QCOMPARE(qApp->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 0);
}

void TestMainWindow::runIsRefused_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("otherJob");
    QTest::addColumn<QString>("message");

    // Two reasons for refusal apply here, and the message about the list wins. This row pins the
    // order of the checks.
    QTest::newRow("empty list, empty owner") << false << ""
                                             << "" << false << "请选择要保护的pdf文档";
    QTest::newRow("empty list") << false << "owner"
                                << "" << false << "请选择要保护的pdf文档";
    QTest::newRow("empty owner password") << true << ""
                                          << "user" << false << "管理员密码不能为空";
    // Which field, and the way out.
    QTest::newRow("Chinese owner password")
        << true << "管理员"
        << "" << false
        << "管理员密码中的“管”（U+7BA1，不在 Latin-1 字符集中）不能使用：使用 AES-128 "
           "时，密码只能使用西文字母、数字、空格和西文符号；中文等其他文字请选用 AES-256";
    // A sign a Western keyboard has, but Latin-1 does not.
    QTest::newRow("euro sign in the user password")
        << true << "owner"
        << "9€x" << false
        << "用户密码中的“€”（U+20AC，不在 Latin-1 字符集中）不能使用：使用 AES-128 "
           "时，密码只能使用西文字母、数字、空格和西文符号；中文等其他文字请选用 AES-256";
    // A tab has nothing to show between quotation marks, so this message gives its code, U+0009,
    // and a description instead of the character.
    QTest::newRow("tab in user password")
        << true << "owner"
        << "a\tb" << false
        << "用户密码中的控制字符 U+0009（如制表符、换行）不能使用：使用 AES-128 "
           "时，密码只能使用西文字母、数字、空格和西文符号；中文等其他文字请选用 AES-256";
    QTest::newRow("owner equal to user") << true << "same"
                                         << "same" << false << "管理员密码不能与用户密码相同";
    // The input itself is valid in this row, so the held lock is the one reason left to refuse.
    QTest::newRow("another program window runs a job")
        << true << "owner"
        << "" << true << "另一个加密任务正在进行，请等它结束后再试";
}

void TestMainWindow::runIsRefused()
{
    QFETCH(bool, withFile);
    QFETCH(QString, owner);
    QFETCH(QString, user);
    QFETCH(bool, otherJob);
    QFETCH(QString, message);
    // The file is written in every row but listed only if withFile is set, so the folder check at
    // the end means the same for all rows.
    const QString input = m_dir->filePath("a.pdf");
    WriteSamplePdf(input);
    if (withFile)
        AddFiles({input});
    Find<QLineEdit>("eOwnerPassword")->setText(owner);
    Find<QLineEdit>("eUserPassword")->setText(user);
    // Holding the lock here makes the window's own attempt fail. It is declared outside the if so
    // that it lasts beyond the click.
    std::unique_ptr<JobLock> running;
    // With no other job, the engine folder is removed first: if it is still absent after the
    // click, the refusal came before anything was prepared.
    if (otherJob)
        running = std::make_unique<JobLock>();
    else
        QVERIFY(QDir(Folders::EngineFolder()).removeRecursively());
    Find<QPushButton>("Button2")->click();

    QCOMPARE(m_messages, QStringList{message}); // no job started: its end would be a second message
    if (!otherJob)
        QVERIFY(!QFileInfo::exists(Folders::EngineFolder())); // no folder made
    QCOMPARE(FilesIn(m_dir->path()), QStringList{"a.pdf"});
}

// Taken as typed, but said: a reader cannot see a blank at a password's edge.
void TestMainWindow::blanksAtAPasswordsEdgeAreWarnedOf()
{
    const QString a = m_dir->filePath("a.pdf");
    WriteSamplePdf(a);
    AddFiles({a});
    // The blank inside "owner pw" is not at an edge; the one that ends "reader " is, and it is
    // what the warning is about.
    Find<QLineEdit>("eOwnerPassword")->setText("owner pw");
    Find<QLineEdit>("eUserPassword")->setText("reader ");
    Find<QPushButton>("Button2")->click();
    // The warning comes first and does not stop the run, so the end message follows as the second.
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages.first(),
             QString("有 1 个文件的密码以空格开头或结尾：读者输入密码时看不到这些空格，很可能漏掉。"));
    QVERIFY(m_messages.last().startsWith("加密保护完成！"));
    // Opened with the blank included, which proves that the password was not trimmed on its way
    // into the file.
    QVERIFY(InspectWithQpdf(m_dir->filePath("a（已加密）.pdf"), "reader ").userPasswordMatched);
}

// What a file manager's menu starts the window with.
void TestMainWindow::startedWithATaskAndFiles_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("operation"); // -1: none chosen
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<bool>("error");
    // Parse passes paths on as they are given: "dir" stays one entry and is not looked up on disk.
    QTest::newRow("files only") << QStringList{"a.pdf", "dir"} << -1 << QStringList{"a.pdf", "dir"} << false;
    // After "--" nothing is read as an option, so the second "--task" is a file name.
    QTest::newRow("a task, then files after --")
        << QStringList{"--task", "change", "--", "a.pdf", "--task"} << int(Operation::Change)
        << QStringList{"a.pdf", "--task"} << false;
    QTest::newRow("a task given with =") << QStringList{"--task=unprotect", "b.pdf"}
                                         << int(Operation::Unprotect) << QStringList{"b.pdf"} << false;
    // An unknown task sets the error but keeps the paths, so the user does not have to choose the
    // files again.
    QTest::newRow("an unknown task: the files still listed")
        << QStringList{"--task", "shred", "a.pdf"} << -1 << QStringList{"a.pdf"} << true;
}

void TestMainWindow::startedWithATaskAndFiles()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, operation);
    QFETCH(QStringList, paths);
    QFETCH(bool, error);
    const WindowArguments::Parsed parsed = WindowArguments::Parse(arguments);
    // The operation is optional; -1 stands for none, so that one int column can describe both
    // cases.
    QCOMPARE(parsed.operation ? int(*parsed.operation) : -1, operation);
    QCOMPARE(parsed.paths, paths);
    QCOMPARE(!parsed.error.isEmpty(), error);
    if (parsed.operation) {
        TForm1 window;
        window.ChooseOperation(*parsed.operation);
        // The index in the combo box is the Operation value itself. Entries in the box and values
        // in the enum have to stay in the same order.
        QCOMPARE(window.findChild<QComboBox*>("cmbOperation")->currentIndex(), operation);
        // The tasks in the table are Change and Unprotect, which both need the current password. A
        // row with a task that does not need it would require a different expectation here.
        QCOMPARE(window.findChild<QLineEdit*>("eCurrentPassword")->isEnabled(), true);
    }
}

void TestMainWindow::fullRunThroughTheWindows()
{
    const QString a = m_dir->filePath("a.pdf");
    const QString b = m_dir->filePath("合同 b.pdf");
    WriteSamplePdf(a);
    WriteSamplePdf(b);
    AddFiles({a, b});
    Find<QLineEdit>("eOwnerPassword")->setText("owner pw");
    Find<QLineEdit>("eUserPassword")->setText("user pw");
    Find<QCheckBox>("cbPrinting")->setChecked(true);
    Find<QCheckBox>("cbFillIn")->setChecked(true);
    // Without a backup the input files are removed after success, which is why only the two copies
    // are in the folder afterwards.
    Find<QCheckBox>("bak")->setChecked(false);

    Find<QPushButton>("Button2")->click();

    // Both files succeeded and have a user password, so the message is a single line. Counts are
    // added when something failed or was skipped, and another sentence when a file opens without a
    // password.
    QCOMPARE(m_messages, QStringList{"加密保护完成！"});
    QCOMPARE(m_details, QStringList{QString()});
    QCOMPARE(FilesIn(m_dir->path()), (QStringList{"a（已加密）.pdf", "合同 b（已加密）.pdf"}));
    const QpdfReport report = InspectWithQpdf(m_dir->filePath("合同 b（已加密）.pdf"), "user pw");
    QVERIFY(report.userPasswordMatched);
    // Printing stands for two of qpdf's rights, low and high resolution, and filling in for
    // modifyforms. Accessibility is absent because this is an AES-128 file and its box was left
    // unchecked.
    QCOMPARE(report.capabilities, (QStringList{"modifyforms", "printhigh", "printlow"}));
    QVERIFY(InspectWithQpdf(m_dir->filePath("a（已加密）.pdf"), "owner pw").ownerPasswordMatched);
    // The list keeps its entries; the count is not refreshed.
    QCOMPARE(Find<QListWidget>("FlatListBox1")->count(), 2);
    QCOMPARE(Find<QLabel>("StatusBar1Panel1")->text(), QString("2files"));

    // A second run finds the originals gone and says so.
    m_messages.clear();
    // The list still holds both paths, but the first run removed the files. Missing files count as
    // skipped and not as failed, hence 0, 0 and 2.
    Find<QPushButton>("Button2")->click();
    QCOMPARE(m_messages, QStringList{"加密保护完成！\n成功加密 0 个文件，失败 0 个，跳过 2 个。"});
    QCOMPARE(FilesIn(m_dir->path()), (QStringList{"a（已加密）.pdf", "合同 b（已加密）.pdf"}));
}

void TestMainWindow::changeAndRemovePasswordsThroughTheWindow()
{
    const QString plain = m_dir->filePath("plain.tmp");
    WriteSamplePdf(plain, "contract");
    // The user password is empty, so the file opens freely, yet changing it calls for "old owner".
    // The plain source is deleted next to leave a.pdf alone in the folder.
    EncryptWithQpdf(plain, m_dir->filePath("a.pdf"), "", "old owner", "256");
    QFile::remove(plain);
    AddFiles({m_dir->filePath("a.pdf")});
    auto* operation = Find<QComboBox>("cmbOperation");
    auto* current = Find<QLineEdit>("eCurrentPassword");
    auto* run = Find<QPushButton>("Button2");

    // Without the current password nothing runs.
    operation->setCurrentIndex(int(Operation::Unprotect));
    QVERIFY(current->isEnabled());
    // Removing protection leaves no rights or encryption method to choose, so both controls are
    // disabled.
    QVERIFY(!Find<QGroupBox>("gbAdvanced")->isEnabled() && !Find<QComboBox>("cmbEncryption")->isEnabled());
    run->click();
    QCOMPARE(m_messages, QStringList{"请输入文件现在的管理员密码：更改或解除密码要先用它打开文件"});
    QCOMPARE(FilesIn(m_dir->path()), QStringList{"a.pdf"});

    m_messages.clear();
    operation->setCurrentIndex(int(Operation::Change));
    QVERIFY(current->isEnabled() && Find<QGroupBox>("gbAdvanced")->isEnabled());
    QCOMPARE(run->text(), QString("执行更改密码(&R)"));
    current->setText("old owner");
    Find<QCheckBox>("bak")->setChecked(true);
    Find<QLineEdit>("eOwnerPassword")->setText("new owner");
    // Sets each right explicitly, checked or not, so that the outcome does not depend on what the
    // boxes held before.
    for (QCheckBox* right : Find<QGroupBox>("gbAdvanced")->findChildren<QCheckBox*>())
        right->setChecked(right->objectName() == "cbPrinting");
    run->click();
    // Printing alone was asked: the window says first that screen readers are let in all the same.
    QCOMPARE(m_messages, (QStringList{JobTexts::ScreenReadersNote(),
                                      "更改密码完成！\n其中 1 个文件没有用户密码，不用密码就能打开。"}));
    const QString changed = m_dir->filePath("a（已改密码）.pdf");
    // With bak checked the input is kept under the backup name, so a.pdf itself is no longer there
    // once the changed copy exists.
    QCOMPARE(FilesIn(m_dir->path()),
             (QStringList{"a.pdf(这个是备份文件,另一个才是改了密码的文件).bak", "a（已改密码）.pdf"}));
    QVERIFY(InspectWithQpdf(changed, "new owner").ownerPasswordMatched);
    // The empty password opens this copy, but a wrong one is still refused. Being unreadable here
    // therefore shows that the old password no longer works.
    QVERIFY(!InspectWithQpdfUtf8(changed, "old owner").readable);
    // The own engine changes protection, and its writer always lets screen readers in.
    QCOMPARE(InspectWithQpdf(changed, "").capabilities,
             (QStringList{"accessibility", "printhigh", "printlow"}));

    // The changed copy, its protection taken off.
    m_messages.clear();
    // The list keeps its entries after a run. a.pdf has become the backup by now, and if it stayed
    // listed it would be reported as missing.
    Find<QListWidget>("FlatListBox1")->clear();
    AddFiles({changed});
    operation->setCurrentIndex(int(Operation::Unprotect));
    current->setText("new owner");
    run->click();
    QCOMPARE(m_messages, QStringList{"解除密码完成！"});
    // The suffix is added to the name as it is, so a copy of a copy carries both. Readable without
    // a password is not enough, as that was true before; the file must also not be encrypted.
    const QpdfReport open = InspectWithQpdf(m_dir->filePath("a（已改密码）（已解除密码）.pdf"), "");
    QVERIFY(open.readable && !open.encrypted);
    // The text given to WriteSamplePdf at the start must still be in the page after encryption,
    // change and removal.
    QVERIFY(
        DecryptedWithQpdf(m_dir->filePath("a（已改密码）（已解除密码）.pdf"), "").contains("(contract) Tj"));
}

void TestMainWindow::aes256WithAChinesePassword()
{
    const QString a = m_dir->filePath("合同.pdf");
    WriteSamplePdf(a);
    AddFiles({a});
    auto* method = Find<QComboBox>("cmbEncryption");
    auto* screenReaders = Find<QCheckBox>("cbScreenReaders");
    QCOMPARE(method->count(), 2);
    method->setCurrentIndex(1);
    QCOMPARE(method->currentText(), QString("AES-256（更强更快）"));
    // An AES-256 file always lets screen readers in; the box shows it and says why.
    QVERIFY(screenReaders->isChecked() && !screenReaders->isEnabled());
    QVERIFY(screenReaders->toolTip().contains("AES-256"));

    // This character takes 3 bytes in UTF-8: 43 of them make 129 bytes, just over the limit of
    // 127, while 42 would make 126 and fit.
    Find<QLineEdit>("eOwnerPassword")->setText(QString(43, QChar(0x5BC6)));
    Find<QPushButton>("Button2")->click();
    QCOMPARE(m_messages, QStringList{"管理员密码：使用 AES-256 时，密码不能超过 127 个字节（一个汉字占 3 "
                                     "个字节）：PDF 2.0 只读取这么多"});

    m_messages.clear();
    // The same kind of password that runIsRefused() sees turned away under AES-128. The user
    // password also holds a sign outside Latin-1.
    Find<QLineEdit>("eOwnerPassword")->setText("管理员密码");
    Find<QLineEdit>("eUserPassword")->setText("读者☂");
    Find<QCheckBox>("cbPrinting")->setChecked(true);
    Find<QPushButton>("Button2")->click();
    QCOMPARE(m_messages, QStringList{"加密保护完成！"});
    const QString copy = m_dir->filePath("合同（已加密）.pdf");
    const QpdfReport report = InspectWithQpdfUtf8(copy, "管理员密码");
    QVERIFY(report.ownerPasswordMatched);
    QCOMPARE(report.bits, 256);
    QVERIFY(InspectWithQpdfUtf8(copy, "读者☂").userPasswordMatched);
    // A second reader has to accept both passwords, so the copy does not depend on how qpdf alone
    // encodes them. The last argument is true for the owner password.
    QVERIFY(PdfinfoOpens(copy, "管理员密码", true));
    QVERIFY(PdfinfoOpens(copy, "读者☂", false));

    // The choice is remembered by the next window; going back to AES-128 gives the box back.
    TForm1 next;
    // A second window on the same data home starts from the stored choices, as the program would
    // after a restart.
    auto* nextMethod = next.findChild<QComboBox*>("cmbEncryption");
    QCOMPARE(nextMethod->currentIndex(), 1);
    nextMethod->setCurrentIndex(0);
    QVERIFY(next.findChild<QCheckBox*>("cbScreenReaders")->isEnabled());
    // AES-256 had forced the box on, but the user had not checked it. Unchecked here means that
    // the forced state was not stored as the user's choice.
    QVERIFY(!next.findChild<QCheckBox*>("cbScreenReaders")->isChecked());
}

void TestMainWindow::choicesAreRememberedButNotPasswords()
{
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    WriteSamplePdf(m_dir->filePath("sub/a.pdf"));
    AddFiles({m_dir->filePath("sub/a.pdf")});
    Find<QLineEdit>("eOwnerPassword")->setText("secret-owner");
    Find<QLineEdit>("eUserPassword")->setText("secret-user");
    Find<QCheckBox>("cbPrinting")->setChecked(true);
    Find<QCheckBox>("cbFillIn")->setChecked(true);
    Find<QCheckBox>("bak")->setChecked(false);

    // No job has been run: the choices must be stored as they are made, or this window would not
    // find them.
    TForm1 next;
    for (QCheckBox* box : next.findChildren<QCheckBox*>()) {
        if (box->objectName().startsWith("cb"))
            QCOMPARE(box->isChecked(), box->objectName() == "cbPrinting" || box->objectName() == "cbFillIn");
    }
    QVERIFY(!next.findChild<QCheckBox*>("bak")->isChecked());
    QVERIFY(next.findChild<QLineEdit*>("eOwnerPassword")->text().isEmpty());
    QVERIFY(next.findChild<QLineEdit*>("eUserPassword")->text().isEmpty());
    QFileDialog dialog;
    Dialogs::ConfigureOpenPdfDialog(dialog);
    // Adding a file also sets where the next file dialog opens, here the folder that holds a.pdf.
    QCOMPARE(dialog.directory().absolutePath(), QFileInfo(m_dir->filePath("sub")).absoluteFilePath());
    // Nothing secret is written down.
    QFile stored(QSettings("Sealwright", "Sealwright").fileName());
    // QSettings is used here only to learn the path; the file is then read as raw bytes, so a
    // password under an unexpected key would be found too.
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QByteArray text = stored.readAll();
    // Finding "rights" shows that the choices did reach this file; without that, an empty file
    // would pass. Both passwords contain "secret", so one search covers the two.
    QVERIFY(text.contains("rights") && !text.contains("secret"));
}

void TestMainWindow::copiesIntoAFolderThroughTheWindow()
{
    const QStringList tree{"src/a.pdf", "src/x/b.pdf", "src/x/y/c.pdf"};
    QVERIFY(QDir(m_dir->path()).mkpath("src/x/y"));
    QList<QByteArray> originals;
    // Each file carries its own path as its text, so that the three differ, and its bytes are kept
    // to show later that it was not touched.
    for (const QString& name : tree) {
        WriteSamplePdf(m_dir->filePath(name), name);
        originals << ReadAll(m_dir->filePath(name));
    }
    const QString out = m_dir->filePath("outbox");
    QVERIFY(QDir().mkdir(out));
    Dialogs::SetNextFolderAnswer(m_dir->filePath("src"));
    Find<QPushButton>("btnAddFolder")->click();
    // Each answer serves one click, so the second is set only after the first button has used its
    // own.
    Dialogs::SetNextFolderAnswer(out);
    Find<QPushButton>("btnOutputFolder")->click();
    // The full path is read from the tooltip.
    QCOMPARE(Find<QLabel>("lblOutputFolder")->toolTip(), out);
    // No original is touched, so there is nothing to back up; the way back is open.
    QVERIFY(!Find<QCheckBox>("bak")->isEnabled());
    QVERIFY(Find<QPushButton>("btnBesideOriginals")->isEnabled());
    Find<QLineEdit>("eOwnerPassword")->setText("owner");
    Find<QLineEdit>("eUserPassword")->setText("reader");

    Find<QPushButton>("Button2")->click();
    QCOMPARE(m_messages, QStringList{"加密保护完成！"});
    QList<QByteArray> copies;
    for (int i = 0; i < tree.size(); ++i) {
        // mid(4) cuts off "src/": "src/x/b.pdf" is expected as "x/b.pdf" under the output folder.
        // Subfolders are kept, and the file name gets no suffix.
        const QString copy = out + "/" + tree[i].mid(4);
        QVERIFY2(InspectWithQpdf(copy, "owner").ownerPasswordMatched, qPrintable(copy));
        QVERIFY(PdfinfoOpens(copy, "reader", false));
        QCOMPARE(ReadAll(m_dir->filePath(tree[i])), originals[i]);
        copies << ReadAll(copy);
    }
    // Neither a copy nor a backup may appear beside the inputs.
    QCOMPARE(FilesIn(m_dir->filePath("src")), QStringList{"a.pdf"});
    QCOMPARE(FilesIn(m_dir->filePath("src/x")), QStringList{"b.pdf"});

    // Again: every copy's name is taken; nothing changes.
    m_messages.clear();
    m_details.clear();
    Find<QPushButton>("Button2")->click();
    // The reason is given once for each file, so it is counted in the joined details: three files,
    // three times.
    QCOMPARE(m_details.join('\n').count("已存在同名加密文件"), tree.size());
    for (int i = 0; i < tree.size(); ++i) {
        QCOMPARE(ReadAll(m_dir->filePath(tree[i])), originals[i]);
        // Compared with the bytes saved after the first run, so a copy that was replaced by a new
        // one would be noticed.
        QCOMPARE(ReadAll(out + "/" + tree[i].mid(4)), copies[i]);
    }

    // Remembered like the other choices, until the copies go beside their originals again.
    TForm1 next;
    QCOMPARE(next.findChild<QLabel*>("lblOutputFolder")->toolTip(), out);
    QVERIFY(!next.findChild<QCheckBox*>("bak")->isEnabled());
    // The click is made in the second window and the third reads the result, so going back is
    // stored at once, like the other choices.
    next.findChild<QPushButton*>("btnBesideOriginals")->click();
    TForm1 third;
    QCOMPARE(third.findChild<QLabel*>("lblOutputFolder")->text(), QString("副本保存在原文件旁"));
    // Copies beside the originals bring the backup choice back into play, so the box is enabled
    // again.
    QVERIFY(third.findChild<QCheckBox*>("bak")->isEnabled());
    QVERIFY(!third.findChild<QPushButton*>("btnBesideOriginals")->isEnabled());
}

void TestMainWindow::endMessageListsWhatWasNotProtected()
{
    const QString done = m_dir->filePath("done.pdf");
    const QString refused = m_dir->filePath("refused.pdf");
    // This path is listed but never written, so it gives the skipped entry among the four.
    const QString missing = m_dir->filePath("missing.pdf");
    const QString broken = m_dir->filePath("two\nlines.pdf");
    WriteSamplePdf(done);
    // Has the right extension but no PDF header, so it is the engine that turns it away, and its
    // own message ends up in brackets after the reason.
    WriteFile(refused, "no PDF at all");
    WriteSamplePdf(broken);
    AddFiles({done, refused, missing, broken});
    // One row each, a line break in a name drawn as ⏎.
    QCOMPARE(Find<QListWidget>("FlatListBox1")->item(3)->text(), m_dir->filePath("two⏎lines.pdf"));
    Find<QLineEdit>("eOwnerPassword")->setText("owner");

    Find<QPushButton>("Button2")->click();

    // done.pdf and the name with the line break succeed, refused.pdf fails and missing.pdf is
    // skipped: 2, 1 and 1. No user password was set, so both copies open without one.
    QCOMPARE(m_messages, QStringList{"加密保护完成！\n成功加密 2 个文件，失败 1 个，跳过 1 个。\n"
                                     "其中 2 个文件没有用户密码，不用密码就能打开。"});
    // Only the two entries that were not protected are named, one to a line and in the order of
    // the list.
    QCOMPARE(m_details,
             QStringList{refused +
                         "：文件不是 PDF 或已设置打开密码（Invalid PDF: PDF header signature not found.）\n" +
                         missing + "：文件不存在"});
    // The job got the name itself, not the one drawn in the list.
    QVERIFY(InspectWithQpdf(m_dir->filePath("two\nlines（已加密）.pdf"), "owner").ownerPasswordMatched);
}

void TestMainWindow::linksOpenTheMakersPages()
{
    UrlCatcher catcher;
    // Sends http addresses to the catcher instead of a browser. Qt calls the method by its name,
    // so open has to remain a public slot.
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    QTest::mouseClick(Find<QLabel>("Label2"), Qt::LeftButton);
    QTest::mouseClick(Find<QLabel>("Label6"), Qt::LeftButton);
    // Removed before the comparisons, because a failing QCOMPARE leaves the function at once.
    QDesktopServices::unsetUrlHandler("http");
    QCOMPARE(catcher.opened, (QList<QUrl>{QUrl("http://www.example.com/doc/pdf_sealwright.asp"),
                                          QUrl("http://www.example.com/doc/tallowmere.asp")}));
    QVERIFY(m_messages.isEmpty());

    // With no browser to open it, the address is shown instead.
    QTest::mouseClick(Find<QLabel>("Label6"), Qt::LeftButton);
    // With the handler removed, the system is asked for a browser. This message appears only where
    // none can be started, so the test needs such an environment.
    QCOMPARE(
        m_messages,
        QStringList{"无法打开网页浏览器，请在浏览器中访问：\nhttp://www.example.com/doc/tallowmere.asp"});
}

void TestMainWindow::linkUnderlinesAreVisible()
{
    m_main->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
    for (const char* name : {"Label2", "Label6"}) {
        QLabel* label = Find<QLabel>(name);
        const QImage image = label->grab().toImage();
        // A text wider than its label is cut off in the image, so the length to expect is limited
        // to the image's width.
        const int textWidth = std::min(label->fontMetrics().horizontalAdvance(label->text()), image.width());
        // An underline is one row of the link's colour running under the whole text.
        int longest = 0;
        for (int y = 0; y < image.height(); ++y) {
            int run = 0;
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Counts neighbouring pixels that are clearly blue and starts again at 0 on any
                // other. White, at 255 in all three channels, fails the red and green limits.
                run = (c.blue() > 150 && c.red() < 120 && c.green() < 120) ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        // Letters are broken by gaps and give short runs; an underline does not. For a text 100
        // pixels wide the run has to be longer than 90, which leaves a little room at the ends.
        QVERIFY2(longest > textWidth * 9 / 10,
                 qPrintable(QString("%1: %2 of %3").arg(name).arg(longest).arg(textWidth)));
    }
}

void TestMainWindow::theListIsFramedAtEveryScale_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::newRow("100 %") << 1.0;
    QTest::newRow("125 %") << 1.25;
    QTest::newRow("150 %") << 1.5;
    QTest::newRow("175 %") << 1.75;
    QTest::newRow("200 %") << 2.0;
}

void TestMainWindow::theListIsFramedAtEveryScale()
{
    QFETCH(qreal, scale);
    auto* list = Find<QListWidget>("FlatListBox1");
    // The pixmap is sized in device pixels and then told its ratio, so the list paints at its
    // normal logical size: 200 units at 1.25 fill 250 pixels. Fractional scales are where a thin
    // frame can be lost to rounding.
    QPixmap pixmap(list->size() * scale);
    pixmap.setDevicePixelRatio(scale);
    // Magenta marks what the list did not paint; finding it at an edge means that the frame does
    // not reach that far.
    pixmap.fill(Qt::magenta);
    list->render(&pixmap);
    const QImage image = pixmap.toImage();
    // The list is empty in this test, so its centre shows plain background and not the text of a
    // row.
    const QColor inside = image.pixelColor(image.width() / 2, image.height() / 2);
    // Each edge's outermost device row or column is the frame: neither the list's white nor
    // whatever lies behind the list.
    const auto framed = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return c != inside && c != QColor(Qt::magenta) && c.lightness() < 230;
    };
    const int w = image.width(), h = image.height();
    // Each side is sampled at its middle, away from the corners, and at the outermost pixel, hence
    // h - 1 and w - 1.
    QVERIFY2(framed(w / 2, 0), "top");
    QVERIFY2(framed(w / 2, h - 1), "bottom");
    QVERIFY2(framed(0, h / 2), "left");
    QVERIFY2(framed(w - 1, h / 2), "right");
}

void TestMainWindow::messageBox()
{
    // This test is about the real box, so the hook that init() set has to go first.
    Dialogs::SetMessageHook({});
    QString title, text;
    // Starts as something other than the expected value, so that NoIcon can only have been read
    // from the box.
    QMessageBox::Icon icon = QMessageBox::Warning;
    QStringList buttons;
    // ShowMessage blocks until the box is closed, so the inspection is queued beforehand and runs
    // in the box's own event loop. The locals captured by reference are still alive then.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (const QAbstractButton* button : box->buttons())
            buttons << button->text();
        // Must come last: the click closes the box and lets ShowMessage return.
        box->button(QMessageBox::Ok)->click();
    });
    Dialogs::ShowMessage("加密保护完成！");
    QCOMPARE(title, QString("Sealwright"));
    QCOMPARE(text, QString("加密保护完成！"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons, QStringList{"确定"}); // one button, and Qt's own texts are Chinese too
}

void TestMainWindow::messageBoxWithDetails()
{
    const QString details = "/d/a.pdf：文件不存在\n/d/b.pdf：目录不可写或空间不足";
    // Only built here, not run, so the test can show the box without blocking and work on it
    // directly.
    const auto box =
        Dialogs::MakeMessageBox("加密保护完成！\n成功加密 0 个文件，失败 1 个，跳过 1 个。", details);
    QCOMPARE(box->detailedText(), details);
    // Emptied before each way of copying, so that the text found afterwards must come from that
    // one and not from an earlier copy.
    QApplication::clipboard()->clear();
    box->show();
    box->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(box.get()));
    // The copy shortcut has to give the list of files alone, not the whole text of the box.
    QTest::keySequence(box.get(), QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), details);
    QApplication::clipboard()->clear();
    auto* copy = box->findChild<QPushButton*>("copyDetails");
    QVERIFY(copy);
    QCOMPARE(copy->text(), QString("复制列表"));
    copy->click();
    QCOMPARE(QApplication::clipboard()->text(), details);
    QVERIFY(box->isVisible()); // copying does not close the box

    // Opening the list grows the box; it stays in the middle of the screen.
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QAbstractButton* showDetails = nullptr;
    for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
        // Qt adds the button that opens the details itself and gives it no name to search for, so
        // it is found by ruling out the copy button and the OK button.
        if (button != copy && box->buttonRole(button) != QMessageBox::AcceptRole)
            showDetails = button;
    }
    QVERIFY(showDetails);
    const int heightBefore = box->height();
    showDetails->click();
    // The layout and the move that follows it happen in the event loop, so both checks wait
    // instead of reading once.
    QTRY_VERIFY(box->height() > heightBefore);
    const QPoint screenCentre = box->screen()->availableGeometry().center();
    // manhattanLength() adds the horizontal and vertical distances: 2 pixels off in each direction
    // still passes, 3 and 2 does not. This leaves room for rounding of odd sizes.
    QTRY_VERIFY2(
        (box->geometry().center() - screenCentre).manhattanLength() <= 4,
        qPrintable(QString("%1,%2").arg(box->geometry().center().x()).arg(box->geometry().center().y())));
    // Its text can be selected, so an address in it can be copied.
    QVERIFY(box->textInteractionFlags() & Qt::TextSelectableByMouse);
}

void TestMainWindow::fileDialogSpeaksChinese()
{
    QFileDialog dialog;
    Dialogs::ConfigureOpenPdfDialog(dialog);
    // The buttons exist as child widgets only if Qt draws the dialog itself, and they can be read
    // without showing it.
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QStringList texts;
    for (QAbstractButton* button : buttons->buttons())
        texts << button->text();
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    texts.removeAll(QString());
    // Without this, a dialog in which no texts were found would pass the loop below unchecked.
    QVERIFY(!texts.isEmpty());
    for (const QString& text : texts) {
        // U+4E00 is where the main block of Chinese characters begins. One such character is
        // enough; a text without any must at least mention PDF.
        const bool chinese =
            std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00; });
        QVERIFY2(chinese || text.contains("PDF"), qPrintable(text));
    }
}

void TestMainWindow::aDiskErrorReachesTheResultsAndTheCsv_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    // The two errors must give different reasons, so a full disk is not reported as a folder that
    // cannot be written to.
    QTest::newRow("an I/O error") << int(EIO) << "目录不可写";
    QTest::newRow("a full disk") << int(ENOSPC) << "磁盘空间不足";
}

void TestMainWindow::aDiskErrorReachesTheResultsAndTheCsv()
{
    QFETCH(int, error);
    QFETCH(QString, reason);
    const QString a = m_dir->filePath("a.pdf");
    WriteSamplePdf(a);
    AddFiles({a});
    Find<QLineEdit>("eOwnerPassword")->setText("owner");
    // The disk fails as the copy is flushed.
    BatchOptions options;
    // Returns the error without touching the disk. It is captured by value, so the function can be
    // copied and called later by the job.
    options.syncCopy = [error](const QString&) { return FileOps::Status{error}; };
    Batch::SetNextOptions(options);
    const QString csvPath = m_dir->filePath("results.csv");
    QString shownReason;
    QTimer reviewer;
    // The results window opens modally inside the click below, which does not return until it is
    // closed. The timer looks for it every 10 ms from within that event loop, reads it, saves the
    // CSV and closes it.
    connect(&reviewer, &QTimer::timeout, [&] {
        if (auto* results = qobject_cast<ResultsWindow*>(QApplication::activeModalWidget())) {
            shownReason = results->findChild<QTableWidget*>("resultsTable")->item(0, 3)->text();
            // Set before the click on saveCsv, which asks for the file name at once.
            Dialogs::SetNextSaveAnswer(csvPath);
            results->findChild<QPushButton*>("saveCsv")->click();
            results->accept();
        }
    });
    reviewer.start(10);
    // The message hook would otherwise just record the text; this makes the next message act as if
    // the user had asked for the results.
    Dialogs::SetNextMessageShowsResults();
    Find<QPushButton>("Button2")->click();
    reviewer.stop();

    // The reason is followed by the system's own text for the error in full-width brackets. The
    // same string is then expected in the message details, the table and the CSV.
    const QString expected = reason + "（" + QString::fromLocal8Bit(std::strerror(error)) + "）";
    QCOMPARE(m_details, QStringList{a + "：" + expected});
    QCOMPARE(shownReason, expected);
    QVERIFY(QString::fromUtf8(ReadAll(csvPath)).contains("\"失败\",\"" + expected + "\""));
    QCOMPARE(FilesIn(m_dir->path()), (QStringList{"a.pdf", "results.csv"})); // nothing lost, nothing left
}

void TestMainWindow::theKeyboardDoesWhatTheMouseDoes()
{
    // Return on the focused run button, with its refusal for an empty list.
    auto* run = Find<QPushButton>("Button2");
    run->setFocus();
    QTest::keyClick(run, Qt::Key_Return);
    QCOMPARE(m_messages, QStringList{"请选择要保护的pdf文档"});

    const QString a = m_dir->filePath("a.pdf");
    const QString b = m_dir->filePath("b.pdf");
    WriteSamplePdf(a);
    // b.pdf is listed without being written; it is there only to be removed again before the job
    // runs.
    AddFiles({a, b});
    auto* list = Find<QListWidget>("FlatListBox1");
    auto* removeRow = m_main->findChild<QAction*>("N1");
    auto* clear = m_main->findChild<QAction*>("N3");
    // The pop-up offers only what can be done.
    const auto menuFor = [&] {
        // The signal is sent directly, so no real right-click is needed. The actions are enabled
        // or disabled when the menu is asked for, so this has to be repeated after each change to
        // the list or its selection.
        emit list->customContextMenuRequested(QPoint(5, 5));
        auto* menu = m_main->findChild<QMenu*>("bsSkinPopupMenu1");
        menu->close();
    };
    list->clearSelection();
    menuFor();
    QVERIFY(!removeRow->isEnabled() && clear->isEnabled());
    // Delete removes the selected row.
    list->setCurrentRow(1);
    menuFor();
    QVERIFY(removeRow->isEnabled());
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(list->count(), 1);
    // The real path is kept in the item's user data; its visible text can differ, as it does for a
    // name with a line break.
    QCOMPARE(list->item(0)->data(Qt::UserRole).toString(), a);

    // Enter in a password field runs the job as the button would: refused, then run.
    m_messages.clear();
    auto* owner = Find<QLineEdit>("eOwnerPassword");
    // Key_Enter is the key on the number pad and Key_Return the main one. Both are used, each in a
    // different password field.
    QTest::keyClick(owner, Qt::Key_Enter);
    QCOMPARE(m_messages, QStringList{"管理员密码不能为空"});
    owner->setText("owner");
    QTest::keyClick(Find<QLineEdit>("eUserPassword"), Qt::Key_Return);
    // The end message is read with last() because the refusal from the first attempt is still in
    // m_messages.
    QCOMPARE(m_messages.last(), QString("加密保护完成！\n其中 1 个文件没有用户密码，不用密码就能打开。"));
    QVERIFY(InspectWithQpdf(m_dir->filePath("a（已加密）.pdf"), "owner").ownerPasswordMatched);

    // An empty list offers neither removing nor clearing.
    clear->trigger();
    menuFor();
    QVERIFY(!removeRow->isEnabled() && !clear->isEnabled());
}

// Starts a full QApplication, which widgets need, where the tests of the job thread do with a main
// that has no GUI.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
