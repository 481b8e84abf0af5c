// The progress window running real jobs.
#include "ApplicationSetup.h"
#include "Dialogs.h"
#include "OutputNames.h"
#include "TestSupport.h"
#include "Unit2.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestProgressWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ConfigureApplication(*qApp); }
    void init();
    void cleanup();
    void quickJobClosesAtOnce();
    void twoRunsInARow();
    void eachRunReportsItsOwnEnd();
    void closingAsksWhetherToStop_data();
    void closingAsksWhetherToStop();
    void theResultsAreOfferedAfterEveryJob();
    void showsWhereTheJobIsAndStops();

private:
    struct Shown
    {
        QString text;
        QString details;
        int barValue;
        bool windowVisible;
        QString position; // what the window says under the message
        QString stopButton;
    };
    QProgressBar* Bar() { return m_form->findChild<QProgressBar*>("FlatProgressBar1"); }

    std::unique_ptr<ScopedDataHome> m_home;
    std::unique_ptr<TForm2> m_form;
    QList<Shown> m_shown;
    ProtectionSettings m_settings;
};

void TestProgressWindow::init()
{
    m_home = std::make_unique<ScopedDataHome>();
    m_form = std::make_unique<TForm2>();
    m_shown.clear();
    m_settings = {};
    m_settings.OwnerPassword = "owner";
    Dialogs::SetMessageHook([this](const QString& text, const QString& details) {
        m_shown.append({text, details, Bar()->value(), m_form->isVisible(),
                        m_form->findChild<QLabel*>("lbPosition")->text(),
                        m_form->findChild<QPushButton*>("btnStop")->text()});
    });
}

void TestProgressWindow::cleanup()
{
    Dialogs::SetMessageHook({});
    m_form.reset();
    m_home.reset();
}

void TestProgressWindow::quickJobClosesAtOnce()
{
    QElapsedTimer timer;
    timer.start();
    m_form->RunModal(m_settings, {});
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].text, QString("加密保护完成！"));
    QVERIFY(timer.elapsed() < 5000);
    QVERIFY(!m_form->isVisible());
    QVERIFY(!m_form->IsRunning());
}

void TestProgressWindow::twoRunsInARow()
{
    QTemporaryDir dir;
    for (const QString name : {"a.pdf", "b.pdf"}) {
        WriteSamplePdf(dir.filePath(name));
        int barAtStart = -1;
        QTimer::singleShot(0, this, [&] { barAtStart = Bar()->value(); });
        m_form->RunModal(m_settings, {dir.filePath(name)});
        QCOMPARE(barAtStart, 0); // no file done yet
    }
    QCOMPARE(m_shown.size(), 2);
    for (const Shown& shown : m_shown) {
        // An owner password alone: the copies open without one, and the message says so.
        QCOMPARE(shown.text, QString("加密保护完成！\n其中 1 个文件没有用户密码，不用密码就能打开。"));
        QVERIFY(shown.details.isEmpty());           // nothing to list when every file was protected
        QCOMPARE(shown.barValue, Bar()->maximum()); // the full bar is on screen under the message
        QVERIFY(shown.windowVisible);
    }
    QCOMPARE(FilesIn(dir.path()), (QStringList{"a.pdf" + OutputNames::BackupSuffix, "a（已加密）.pdf",
                                               "b.pdf" + OutputNames::BackupSuffix, "b（已加密）.pdf"}));
}

void TestProgressWindow::eachRunReportsItsOwnEnd()
{
    // A job that failed a file, then one that protected every file: the second end message says
    // nothing of the first job's failure.
    QTemporaryDir dir;
    WriteFile(dir.filePath("bad.pdf"), "no PDF at all");
    WriteSamplePdf(dir.filePath("good.pdf"));
    m_form->RunModal(m_settings, {dir.filePath("bad.pdf")});
    m_form->RunModal(m_settings, {dir.filePath("good.pdf")});
    QCOMPARE(m_shown.size(), 2);
    QCOMPARE(m_shown[0].text, QString("加密保护完成！\n成功加密 0 个文件，失败 1 个，跳过 0 个。"));
    // The engine's own words come with the reason.
    QCOMPARE(m_shown[0].details,
             dir.filePath("bad.pdf") +
                 "：文件不是 PDF 或已设置打开密码（Invalid PDF: PDF header signature not found.）");
    QCOMPARE(m_shown[1].text, QString("加密保护完成！\n其中 1 个文件没有用户密码，不用密码就能打开。"));
    QVERIFY(m_shown[1].details.isEmpty());
}

// Escape, the close button and Alt+F4 never drop a running job: the user is asked, and "no" lets
// it go on while "yes" stops it once the file in hand is done.
void TestProgressWindow::closingAsksWhetherToStop_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("go on") << false;
    QTest::newRow("stop after the file in hand") << true;
}

void TestProgressWindow::closingAsksWhetherToStop()
{
    QFETCH(bool, stop);
    QTemporaryDir dir;
    FileList files;
    for (int i = 0; i < 3; ++i) {
        files << dir.filePath(QString("f%1.pdf").arg(i));
        WriteSamplePdf(files.last());
    }
    bool stayedOpen = false;
    QTimer::singleShot(50, this, [&] {
        Dialogs::SetNextAnswer(false);
        QTest::keyClick(m_form.get(), Qt::Key_Escape);
        Dialogs::SetNextAnswer(false);
        m_form->close();
        stayedOpen = m_form->isVisible() && m_form->IsRunning();
        Dialogs::SetNextAnswer(stop);
        m_form->reject();
    });
    m_form->RunModal(m_settings, files);
    QVERIFY(stayedOpen);
    const QString question = "任务正在进行。要在当前文件完成后停止吗？\n其余文件将保持原样。";
    QCOMPARE(std::count_if(m_shown.begin(), m_shown.end(),
                           [&](const Shown& shown) { return shown.text == question; }),
             3);
    const Shown end = m_shown.last();
    QVERIFY(end.text != question);
    // The end shows as the end, not as a stop under way.
    QCOMPARE(end.stopButton, QString("停止"));
    QCOMPARE(end.position, stop ? QString("已停止") : QString("已完成"));
    QCOMPARE(end.text.startsWith("加密已停止。"), stop);
    QVERIFY(InspectWithQpdf(dir.filePath("f0（已加密）.pdf"), "owner").ownerPasswordMatched);
    QCOMPARE(QFileInfo::exists(dir.filePath("f2.pdf")), stop);
}

// After every job, a full success included, the end message offers the whole list.
void TestProgressWindow::theResultsAreOfferedAfterEveryJob()
{
    QTemporaryDir dir;
    WriteSamplePdf(dir.filePath("a.pdf"));
    bool resultsShown = false;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto* results = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            results && results->objectName() == "ResultsWindow") {
            resultsShown = true;
            results->accept();
        }
    });
    closer.start(5);
    Dialogs::SetNextMessageShowsResults();
    m_form->RunModal(m_settings, {dir.filePath("a.pdf")});
    QCOMPARE(m_shown.size(), 1);
    QVERIFY(m_shown[0].text.startsWith("加密保护完成！"));
    QVERIFY(resultsShown);
}

void TestProgressWindow::showsWhereTheJobIsAndStops()
{
    QTemporaryDir dir;
    const QString longName = QString("一个很长的文件名").repeated(8) + " end.pdf";
    const QStringList names{"a.pdf", longName, "c.pdf"};
    for (const QString& name : names)
        WriteSamplePdf(dir.filePath(name));
    QStringList positions;
    QStringList shownNames;
    QList<int> bars;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        const QString position = m_form->findChild<QLabel*>("lbPosition")->text();
        if (positions.isEmpty() || positions.last() != position) {
            positions << position;
            shownNames << m_form->findChild<QLabel*>("lbFileName")->text();
            bars << Bar()->value();
        }
        // Stopped while the second file is in hand: it is finished, the third is not begun.
        if (position == "第 2 / 3 个" && m_form->findChild<QPushButton*>("btnStop")->isEnabled())
            m_form->findChild<QPushButton*>("btnStop")->click();
    });
    watch.start(2);
    m_form->RunModal(m_settings, {dir.filePath("a.pdf"), dir.filePath(longName), dir.filePath("c.pdf")});
    watch.stop();

    // The end state, under the end message.
    QCOMPARE(m_shown.first().position, QString("已停止"));
    const qsizetype ended = positions.indexOf("已停止");
    if (ended >= 0) {
        positions.resize(ended);
        bars.resize(ended);
    }
    QCOMPARE(positions.mid(positions.indexOf("第 1 / 3 个")), (QStringList{"第 1 / 3 个", "第 2 / 3 个"}));
    QCOMPARE(bars.mid(bars.size() - 2), (QList<int>{0, 1}));
    QCOMPARE(Bar()->maximum(), 3);
    // A long name keeps its start and its end.
    const QString elided = shownNames.at(positions.indexOf("第 2 / 3 个"));
    QVERIFY2(elided.startsWith("一个很长") && elided.endsWith("end.pdf") && elided.contains(QChar(0x2026)),
             qPrintable(elided));
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].text, QString("加密已停止。已加密 2 个文件，其余 1 个未处理。\n"
                                      "其中 2 个文件没有用户密码，不用密码就能打开。"));
    // The bar stays where the work stopped.
    QCOMPARE(Bar()->value(), 2);
    QCOMPARE(m_shown[0].details, dir.filePath("c.pdf") + "：未处理：加密已停止");
    QCOMPARE(FilesIn(dir.path()),
             (QStringList{"a.pdf" + OutputNames::BackupSuffix, "a（已加密）.pdf", "c.pdf",
                          longName + OutputNames::BackupSuffix,
                          QFileInfo(OutputNames::OutputPathFor(dir.filePath(longName))).fileName()}));
}

QTEST_MAIN(TestProgressWindow)
#include "test_progress_window.moc"
