// The file list commands and their pop-up menu.
#include "ApplicationSetup.h"
#include "Dialogs.h"
#include "TestSupport.h"
#include "Unit1.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

// Drives the main window through its named child widgets and actions, as a user would, then reads
// back the list entries and the status labels. Each test, and each data row, gets a fresh window
// from init().
class TestFileList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ConfigureApplication(*qApp); }
    void init();
    void cleanup();
    void addingTheSameFileTwice();
    void cancellingStillRewritesTheCount();
    void removeSelectedEntry();
    void removeWithNothingSelected();
    void removeFromAnEmptyListChangesNothing();
    void clear();
    void popupMenu();
    void filesAndFoldersOffered_data();
    void filesAndFoldersOffered();
    void dialogOffersPdfFilesWhateverTheCase();
    void offeringNoPdfSaysSo();
    void addFolderButton();

private:
    // Looked up by object name on each call, because init() replaces the window. Renaming a widget
    // in the window breaks these lookups at run time, not at compile time.
    QListWidget* List() { return m_main->findChild<QListWidget*>("FlatListBox1"); }
    QString Count() { return m_main->findChild<QLabel*>("StatusBar1Panel1")->text(); }
    QAction* Action(const char* name) { return m_main->findChild<QAction*>(name); }
    // The answer is set before the click because click() runs the connected slots before it
    // returns, and so the list can be checked straight afterwards. std::nullopt stands for a
    // cancelled dialog.
    void Add(std::optional<QStringList> answer)
    {
        Dialogs::SetNextOpenFilesAnswer(std::move(answer));
        m_main->findChild<QPushButton*>("Button1")->click();
    }
    QStringList Entries()
    {
        QStringList entries;
        for (int i = 0; i < List()->count(); ++i)
            entries << List()->item(i)->text();
        return entries;
    }

    std::unique_ptr<ScopedDataHome> m_home;
    std::unique_ptr<TForm1> m_main;
};

void TestFileList::init()
{
    // The data home comes first so that the window is built with it in place; cleanup() goes the
    // other way round, so the window never outlives it.
    m_home = std::make_unique<ScopedDataHome>();
    m_main = std::make_unique<TForm1>();
}

void TestFileList::cleanup()
{
    m_main.reset();
    m_home.reset();
}

void TestFileList::addingTheSameFileTwice()
{
    Add(QStringList{"/d/a.pdf"});
    Add(QStringList{"/d/a.pdf"});
    QCOMPARE(Entries(), (QStringList{"/d/a.pdf", "/d/a.pdf"}));
    QCOMPARE(Count(), QString("2files"));
    Add(QStringList{"/d/c.pdf", "/d/b.pdf"}); // in the dialog's order, at the end
    QCOMPARE(Entries(), (QStringList{"/d/a.pdf", "/d/a.pdf", "/d/c.pdf", "/d/b.pdf"}));
}

void TestFileList::cancellingStillRewritesTheCount()
{
    // The label starts empty, so “0files” can only come from the cancelled command.
    QVERIFY(Count().isEmpty());
    Add(std::nullopt);
    QCOMPARE(List()->count(), 0);
    QCOMPARE(Count(), QString("0files"));
}

void TestFileList::removeSelectedEntry()
{
    Add(QStringList{"/d/a.pdf", "/d/b.pdf", "/d/c.pdf"});
    List()->setCurrentRow(1);
    Action("N1")->trigger();
    QCOMPARE(Entries(), (QStringList{"/d/a.pdf", "/d/c.pdf"}));
    QCOMPARE(Count(), QString("2files"));
    // Nothing is selected afterwards, so choosing the command again removes nothing more.
    QVERIFY(List()->selectedItems().isEmpty());
    Action("N1")->trigger();
    QCOMPARE(Entries(), (QStringList{"/d/a.pdf", "/d/c.pdf"}));
}

void TestFileList::removeWithNothingSelected()
{
    Add(QStringList{"/d/a.pdf", "/d/b.pdf"});
    List()->clearSelection();
    // A planted text shows that the label is rewritten from the real count even when no entry is
    // removed.
    m_main->findChild<QLabel*>("StatusBar1Panel1")->setText("stale");
    Action("N1")->trigger();
    QCOMPARE(List()->count(), 2);
    QCOMPARE(Count(), QString("2files"));
}

void TestFileList::removeFromAnEmptyListChangesNothing()
{
    // With an empty list the command leaves the count alone, so the label stays blank instead of
    // turning into “0files”.
    Action("N1")->trigger();
    QVERIFY(Count().isEmpty());
}

void TestFileList::clear()
{
    Add(QStringList{"/d/a.pdf", "/d/b.pdf"});
    Action("N3")->trigger();
    QCOMPARE(List()->count(), 0);
    QCOMPARE(Count(), QString("0files"));
}

void TestFileList::popupMenu()
{
    const auto* menu = m_main->findChild<QMenu*>("bsSkinPopupMenu1");
    QVERIFY(menu);
    QStringList items;
    for (const QAction* action : menu->actions())
        items << (action->isSeparator() ? "-" : action->text());
    QCOMPARE(items, (QStringList{"添加待加密文档", "-", "去除选择行", "-", "清空", "不操作"}));
    Dialogs::SetNextOpenFilesAnswer(QStringList{"/d/a.pdf"});
    Action("N6")->trigger();
    QCOMPARE(Count(), QString("1files"));
    Action("N4")->trigger(); // does nothing
    QCOMPARE(List()->count(), 1);
}

void TestFileList::filesAndFoldersOffered_data()
{
    QTest::addColumn<bool>("dropped"); // dropped on the list, or given to the program to open
    // Both rows run the same body and expect the same list, so a drop and a direct offer must
    // treat files and folders alike.
    QTest::newRow("dropped from a file manager") << true;
    QTest::newRow("given to the program") << false;
}

// The plain files hold just “x”, so a .pdf ending in any case is enough to be listed, while
// no-extension gets in by its content. notes.txt and c.txt have neither, and .hidden.pdf is passed
// over in the folder.
void TestFileList::filesAndFoldersOffered()
{
    QFETCH(bool, dropped);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("folder/sub"));
    for (const char* name : {"loose.pdf", "notes.txt", "folder/b.PDF", "folder/a.pdf", "folder/c.txt",
                             "folder/sub/d.Pdf", "folder/.hidden.pdf", "loose（已加密）.pdf"})
        WriteFile(dir.filePath(name), "x");
    // What an earlier run left in the folder: a copy, a backup, a failure name.
    for (const char* name :
         {"folder/a（已加密）.pdf", "folder/sub/e.pdf(这个是备份文件,另一个才是加密文件).bak",
          "folder/sub/f.pdf(加密失败,可能此文件本身已经是加密文件，无法重复加密)"})
        WriteSamplePdf(dir.filePath(name));
    WriteSamplePdf(dir.filePath("no-extension")); // a PDF by its content
    // A name that is not UTF-8, which Qt's listing leaves out: listed, so that the job says why.
    const QByteArray gbk = QFile::encodeName(dir.filePath("folder")) + "/\xb9\xa4.pdf";
    // open() takes the raw bytes that a QString cannot carry. If it fails it returns -1, close(-1)
    // fails too, and the comparison catches both.
    QCOMPARE(::close(::open(gbk.constData(), O_CREAT | O_WRONLY, 0644)), 0);
    // Removed by its raw name, since Qt's listing misses it and may not clear it with the folder.
    // The guard also runs when a check returns early, and before dir is destroyed.
    const auto removeGbk = qScopeGuard([&] { ::unlink(gbk.constData()); });
    Add(QStringList{"/d/first.pdf"});
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path()); // relative paths are made absolute
    // A copy named directly is taken: the user asked for it.
    const QStringList offered{"loose.pdf", "notes.txt", dir.filePath("folder"), "no-extension",
                              "loose（已加密）.pdf"};
    if (dropped) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : offered)
            urls << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        data.setUrls(urls);
        // In a scroll area such as QListWidget the viewport receives the drag events, so they are
        // sent there, enter before drop as in a real drag.
        QWidget* viewport = List()->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        QVERIFY(drop.isAccepted());
    } else {
        m_main->OfferFiles(offered);
    }
    QDir::setCurrent(previous);
    // The folder is expanded in its own place between loose.pdf and no-extension, giving four
    // entries: a.pdf, b.PDF, sub/d.Pdf and the name whose two undecodable bytes show as two
    // replacement characters. With first.pdf, loose.pdf, no-extension and the directly named copy
    // that makes 8.
    QCOMPARE(Entries(),
             (QStringList{"/d/first.pdf", dir.filePath("loose.pdf"), dir.filePath("folder/a.pdf"),
                          dir.filePath("folder/b.PDF"), dir.filePath("folder/sub/d.Pdf"),
                          dir.filePath("folder/") + QString(2, QChar::ReplacementCharacter) + ".pdf",
                          dir.filePath("no-extension"), dir.filePath("loose（已加密）.pdf")}));
    QCOMPARE(Count(), QString("8files"));
    // The folder's copy without a password is left out, and the user told so.
    QCOMPARE(m_main->findChild<QLabel*>("StatusBar1Panel2")->text(), QString("1 个文件未加入"));
    // The count is 1, for a（已加密）.pdf in the folder; the backup and the failure name are left out
    // without being counted.
    QCOMPARE(m_main->findChild<QLabel*>("StatusBar1Panel2")->toolTip(),
             QString("1 个文件名像加密后的副本，但没有密码，未加入；如需加密，请单独添加"));
}

void TestFileList::dialogOffersPdfFilesWhateverTheCase()
{
    QTemporaryDir dir;
    for (const char* name : {"a.pdf", "b.PDF", "c.Pdf", "d.txt"})
        WriteFile(dir.filePath(name), "x");
    QFileDialog dialog;
    Dialogs::ConfigureOpenPdfDialog(dialog);
    QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFiles);
    QCOMPARE(dialog.nameFilters(), QStringList{"PDF文档 (*.pdf)"});
    dialog.setDirectory(dir.path());
    auto* model = dialog.findChild<QFileSystemModel*>();
    QVERIFY(model);
    const QModelIndex root = model->index(dir.path());
    // The model reads the folder in the background, so the row count is waited for; three of the
    // four files pass, d.txt being filtered out.
    QTRY_COMPARE(model->rowCount(root), 3);
    QStringList offered;
    for (int row = 0; row < model->rowCount(root); ++row)
        offered << model->fileName(model->index(row, 0, root));
    offered.sort();
    QCOMPARE(offered, (QStringList{"a.pdf", "b.PDF", "c.Pdf"}));
}

void TestFileList::offeringNoPdfSaysSo()
{
    QTemporaryDir dir;
    WriteFile(dir.filePath("notes.txt"), "x");
    WriteSamplePdf(dir.filePath("a.pdf"));
    auto* status = m_main->findChild<QLabel*>("StatusBar1Panel2");
    m_main->OfferFiles({dir.filePath("notes.txt")});
    QCOMPARE(List()->count(), 0);
    QCOMPARE(status->text(), QString("没有找到 PDF 文档"));
    // One PDF in the offer is enough to clear the earlier message; the text file beside it is
    // skipped silently.
    m_main->OfferFiles({dir.filePath("a.pdf"), dir.filePath("notes.txt")});
    QCOMPARE(List()->count(), 1);
    QVERIFY(status->text().isEmpty());
}

void TestFileList::addFolderButton()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("sub"));
    WriteSamplePdf(dir.filePath("b.pdf"));
    WriteSamplePdf(dir.filePath("sub/a.pdf"));
    WriteSamplePdf(dir.filePath("b（已加密）.pdf"));
    Dialogs::SetNextFolderAnswer(dir.path());
    m_main->findChild<QPushButton*>("btnAddFolder")->click();
    // Subfolders are searched too, the copy's name is left out, and b.pdf before sub/a.pdf shows
    // that the order is not by bare file name.
    QCOMPARE(Entries(), (QStringList{dir.filePath("b.pdf"), dir.filePath("sub/a.pdf")}));
    Dialogs::SetNextFolderAnswer(QString()); // cancelled: nothing added
    m_main->findChild<QPushButton*>("btnAddFolder")->click();
    QCOMPARE(List()->count(), 2);
}

// Makes a QApplication, which widgets need.
QTEST_MAIN(TestFileList)
#include "test_file_list.moc"
