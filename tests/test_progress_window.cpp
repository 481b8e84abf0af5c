// The progress window running real jobs.
#include "ApplicationSetup.h"
#include "Dialogs.h"
#include "OutputNames.h"
#include "TestSupport.h"
#include "Unit2.h"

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
    void cannotBeClosedWhileRunning();
    void showsWhereTheJobIsAndStops();

private:
    struct Shown
    {
        QString text;
        QString details;
        int barValue;
        bool windowVisible;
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
        m_shown.append({text, details, Bar()->value(), m_form->isVisible()});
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
        QCOMPARE(shown.text, QString("加密保护完成！"));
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
    QCOMPARE(m_shown[1].text, QString("加密保护完成！"));
    QVERIFY(m_shown[1].details.isEmpty());
}

void TestProgressWindow::cannotBeClosedWhileRunning()
{
    QTemporaryDir dir;
    WriteSamplePdf(dir.filePath("a.pdf"));
    bool stayedOpen = false;
    QTimer::singleShot(50, this, [&] {
        QTest::keyClick(m_form.get(), Qt::Key_Escape);
        m_form->close();
        m_form->reject();
        stayedOpen = m_form->isVisible() && m_form->IsRunning();
    });
    m_form->RunModal(m_settings, {dir.filePath("a.pdf")});
    QVERIFY(stayedOpen);
    QCOMPARE(m_shown.size(), 1);
    QVERIFY(InspectWithQpdf(dir.filePath("a（已加密）.pdf"), "owner").ownerPasswordMatched);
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

    QCOMPARE(positions.mid(positions.indexOf("第 1 / 3 个")), (QStringList{"第 1 / 3 个", "第 2 / 3 个"}));
    QCOMPARE(bars.mid(bars.size() - 2), (QList<int>{0, 1}));
    QCOMPARE(Bar()->maximum(), 3);
    // A long name keeps its start and its end.
    const QString elided = shownNames.last();
    QVERIFY2(elided.startsWith("一个很长") && elided.endsWith("end.pdf") && elided.contains(QChar(0x2026)),
             qPrintable(elided));
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].text, QString("加密已停止。已加密 2 个文件，其余 1 个未处理。"));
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
