// The results window a job's end message offers: sorted, filtered, copied, saved and acted on
// through its real widgets.
#include "ApplicationSetup.h"
#include "Dialogs.h"
#include "ResultsWindow.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstring>

// Takes the place of the desktop's file manager: registered as the handler for file addresses, it
// keeps each address it is asked to open and opens nothing.
class FolderCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Has to stay a slot of this name taking a QUrl, because setUrlHandler finds it by the text
    // "open".
    void open(const QUrl& url) { opened << url; }
};

// The widgets are found by object name, so renaming one in the window breaks these tests at run
// time and not when they are compiled. Table columns are used by number: 0 name, 1 folder, 2
// result, 3 reason.
class TestResultsWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ConfigureApplication(*qApp); }
    void tableShowsNameFirstAndFilters();
    void filterHidesExactlyTheProtected();
    void aFullSuccessShowsEveryRow();
    void reasonsCarryTheSystemsWords();
    void longReasonsAreReadWhole();
    void copyAndSave();
    void openFolderOfTheSelectedFile();
    void endMessageOffersTheResults();

private:
    // One file protected, one refused and one never reached, so the window starts with two of
    // three rows. The names are out of order to give sorting something to do, and one holds a
    // comma and quotes for the CSV test.
    static JobReport Sample()
    {
        JobReport o;
        o.entries = {{"/home/u/很长的文件夹/子文件夹/b.pdf", EntryOutcome::Protected},
                     {"/home/u/docs/a, \"quoted\".pdf", EntryOutcome::EngineRefused},
                     {"/home/u/docs/c.pdf", EntryOutcome::NotProcessed}};
        return o;
    }
    // Reads the rows from top to bottom and leaves out hidden ones, so a single comparison checks
    // both the filter and the order.
    static QStringList Column(QTableWidget* table, int column)
    {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row) {
            if (!table->isRowHidden(row))
                texts << table->item(row, column)->text();
        }
        return texts;
    }
};

void TestResultsWindow::tableShowsNameFirstAndFilters()
{
    ResultsWindow window(Sample());
    auto* table = window.findChild<QTableWidget*>("resultsTable");
    auto* filter = window.findChild<QCheckBox*>("onlyNotProtected");
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QString("文件名"));
    QCOMPARE(window.findChild<QLabel*>("summary")->text(),
             QString("加密已停止。已加密 1 个文件，失败 1 个，跳过 0 个，其余 1 个未处理。"));
    // Only what was not protected, at first.
    QVERIFY(filter->isChecked());
    QCOMPARE(Column(table, 0), (QStringList{"a, \"quoted\".pdf", "c.pdf"}));
    // A file never reached reads as skipped in this column, although the summary line counts it
    // apart: 0 skipped and 1 not processed. Only its reason tells the two cases apart.
    QCOMPARE(Column(table, 2), (QStringList{"失败", "跳过"}));
    QCOMPARE(Column(table, 3), (QStringList{"文件不是 PDF 或已设置打开密码", "未处理：加密已停止"}));
    filter->setChecked(false);
    QCOMPARE(Column(table, 0).size(), 3);
    // Sorted by name on a click of its header.
    QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(table->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    // The entries came as b, a, c, so this order can only be the work of the click.
    QCOMPARE(Column(table, 0), (QStringList{"a, \"quoted\".pdf", "b.pdf", "c.pdf"}));
    // Row 1 is now b.pdf, and its folder has to have moved along with its name.
    QCOMPARE(Column(table, 1).at(1), QString("/home/u/很长的文件夹/子文件夹"));
}

void TestResultsWindow::filterHidesExactlyTheProtected()
{
    // Every outcome once; "only not protected" shows a row exactly when the result says it is not.
    JobReport report;
    // Turns each number below Count into an outcome, which needs the values to run from 0 without
    // gaps. A new outcome is then tested without a change here.
    for (int o = 0; o < JobOutcome::Count; ++o)
        report.entries.append({QString("/d/%1.pdf").arg(o), EntryOutcome(o)});
    ResultsWindow window(report);
    auto* table = window.findChild<QTableWidget*>("resultsTable");
    QVERIFY(window.findChild<QCheckBox*>("onlyNotProtected")->isChecked());
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString result = table->item(row, 2)->text();
        QVERIFY(result == "已加密" || result == "失败" || result == "跳过");
        // Compares both ways: a protected row left visible fails, and so does any other row that
        // is hidden.
        QCOMPARE(table->isRowHidden(row), result == "已加密");
    }
    // The number of visible rows must also agree with the report's own counts, so table and
    // summary cannot drift apart.
    QCOMPARE(Column(table, 0).size(), report.failedFiles() + report.skippedFiles());
}

// Nothing failed: the window does not open on an empty table.
void TestResultsWindow::aFullSuccessShowsEveryRow()
{
    JobReport report;
    // ProtectedOriginalKept counts as protected too. If it did not, the filter would start
    // switched on and hide the first row.
    report.entries = {{"/d/a.pdf", EntryOutcome::Protected},
                      {"/d/b.pdf", EntryOutcome::ProtectedOriginalKept}};
    ResultsWindow window(report);
    auto* table = window.findChild<QTableWidget*>("resultsTable");
    QVERIFY(!window.findChild<QCheckBox*>("onlyNotProtected")->isChecked());
    QCOMPARE(Column(table, 0), (QStringList{"a.pdf", "b.pdf"}));
}

void TestResultsWindow::reasonsCarryTheSystemsWords()
{
    JobReport report;
    // The braces at the end describe the failed step and its error number. Only the system's text
    // for the number is expected in the window, not the name of the step.
    report.entries = {{"/d/a.pdf", EntryOutcome::CannotWrite, {"sync the copy", EIO, {}}}};
    ResultsWindow window(report);
    auto* table = window.findChild<QTableWidget*>("resultsTable");
    // The system's wording can differ with platform and language, so it is looked up here and not
    // written out.
    const QString reason = "目录不可写（" + QString::fromLocal8Bit(std::strerror(EIO)) + "）";
    QCOMPARE(table->item(0, 3)->text(), reason);
    QCOMPARE(table->item(0, 3)->toolTip(), reason);
}

void TestResultsWindow::longReasonsAreReadWhole()
{
    JobReport report;
    report.entries = {{"/d/a.pdf", EntryOutcome::ProtectedOriginalKept},
                      {"/d/b.pdf", EntryOutcome::AmbiguousName},
                      {"/d/c.pdf", EntryOutcome::Missing}};
    ResultsWindow window(report);
    // The first entry counts as protected and could be hidden by the filter, but its row height is
    // needed below.
    window.findChild<QCheckBox*>("onlyNotProtected")->setChecked(false);
    // Column widths and row heights are measured only once the window is really on screen, after
    // its layout has been done.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* table = window.findChild<QTableWidget*>("resultsTable");
    // The text is wrapped to 8 pixels less than this width, in a box 10000 high, so the height
    // that comes back is set by the text and not by the box.
    const int width = table->columnWidth(3);
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString reason = table->item(row, 3)->text();
        // The whole reason fits its cell, over as many lines as it takes; the names stay one line.
        const QRect needed =
            table->fontMetrics().boundingRect(QRect(0, 0, width - 8, 10000), Qt::TextWordWrap, reason);
        QVERIFY2(needed.height() <= table->rowHeight(row), qPrintable(reason));
    }
    QVERIFY(table->rowHeight(0) > table->rowHeight(2)); // the long reason took more lines
}

void TestResultsWindow::copyAndSave()
{
    ResultsWindow window(Sample());
    auto* table = window.findChild<QTableWidget*>("resultsTable");
    table->selectRow(2); // the third entry; the first is hidden, being protected
    // The columns are joined by tabs in table order. The full path is not among them; it appears
    // only in the saved file.
    window.findChild<QPushButton*>("copySelected")->click();
    QCOMPARE(QApplication::clipboard()->text(), QString("c.pdf\t/home/u/docs\t跳过\t未处理：加密已停止"));
    // Two visible rows give exactly two parts, so the copied text has neither a heading nor a line
    // break at its end.
    window.findChild<QPushButton*>("copyAll")->click();
    QCOMPARE(QApplication::clipboard()->text().split('\n').size(), 2); // the rows shown

    QTemporaryDir dir;
    // Gives the answer for the next save dialog in advance, so it has to be set before the click
    // that would ask.
    Dialogs::SetNextSaveAnswer(dir.filePath("results.csv"));
    window.findChild<QPushButton*>("saveCsv")->click();
    const QByteArray csv = ReadAll(dir.filePath("results.csv"));
    // The file starts with the UTF-8 byte order mark, then a heading of five quoted names, one
    // more than the table has columns.
    QVERIFY(csv.startsWith("\xEF\xBB\xBF\"文件名\",\"所在文件夹\",\"结果\",\"原因\",\"完整路径\"\r\n"));
    // Quotes inside a field are doubled and the field is quoted as a whole, so the comma in the
    // name does not split it.
    QVERIFY(csv.contains("\"a, \"\"quoted\"\".pdf\",\"/home/u/docs\",\"失败\""));
    QCOMPARE(csv.count("\r\n"), 4);        // the header and every entry, whatever is shown
    Dialogs::SetNextSaveAnswer(QString()); // cancelled: nothing written, nothing said
    window.findChild<QPushButton*>("saveCsv")->click();
}

void TestResultsWindow::openFolderOfTheSelectedFile()
{
    FolderCatcher catcher;
    // Installed before the click, since from here on file addresses go to the catcher and not to
    // the desktop.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    ResultsWindow window(Sample());
    // Row 1 is the quoted name in /home/u/docs. Row 0 lies in another folder, so opening the wrong
    // row's folder would show.
    window.findChild<QTableWidget*>("resultsTable")->selectRow(1);
    window.findChild<QPushButton*>("openFolder")->click();
    // Removed before the comparison, because a failing QCOMPARE leaves the function at once and
    // the handler would then outlive the catcher.
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile("/home/u/docs")});
}

void TestResultsWindow::endMessageOffersTheResults()
{
    // Not every file protected: the box offers the results; clicking it closes the box and opens them.
    bool shown = false;
    // ShowMessage does not return while its box is open, so the click is queued beforehand and
    // runs inside the box's own event loop.
    QTimer::singleShot(0, this, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        auto* results = box->findChild<QPushButton*>("showResults");
        QVERIFY(results);
        QCOMPARE(results->text(), QString("查看结果…"));
        // This click also ends the box; without it ShowMessage would go on waiting and the test
        // with it.
        results->click();
    });
    Dialogs::ShowMessage("加密保护完成！\n成功加密 0 个文件，失败 1 个，跳过 0 个。", "/d/a.pdf：文件已加密",
                         [&shown] { shown = true; });
    // Set only by the function handed to ShowMessage, so it proves that the button led to the
    // results and did not just close the box.
    QVERIFY(shown);
    // Every file protected: the box is as it always was.
    QVERIFY(!Dialogs::MakeMessageBox("加密保护完成！")->findChild<QPushButton*>("showResults"));
}

QTEST_MAIN(TestResultsWindow)
#include "test_results_window.moc"
