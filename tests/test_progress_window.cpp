// The progress window running real jobs.
#include "ApplicationSetup.h"
#include "Dialogs.h"
#include "OutputNames.h"
#include "TestSupport.h"
#include "Unit2.h"

#include <QProgressBar>
#include <QTest>
#include <QTimer>

class TestProgressWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ConfigureApplication(*qApp); }
    void init();
    void cleanup();
    void quickJobClosesWithinOneTick();
    void twoRunsInARow();
    void eachRunReportsItsOwnEnd();
    void cannotBeClosedWhileRunning();
    void barCyclesFrom99BackTo1();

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

void TestProgressWindow::quickJobClosesWithinOneTick()
{
    int ticks = 0;
    connect(m_form->findChild<QTimer*>("Timer1"), &QTimer::timeout, this, [&] { ++ticks; });
    m_form->RunModal(m_settings, {});
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].text, QString("加密保护完成！"));
    QVERIFY(ticks <= 1);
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
        QCOMPARE(barAtStart, 1);
    }
    QCOMPARE(m_shown.size(), 2);
    for (const Shown& shown : m_shown) {
        QCOMPARE(shown.text, QString("加密保护完成！"));
        QVERIFY(shown.details.isEmpty()); // nothing to list when every file was protected
        QCOMPARE(shown.barValue, 100);    // the full bar is on screen under the message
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
    QCOMPARE(m_shown[0].details, dir.filePath("bad.pdf") + "：文件不是 PDF 或已设置打开密码");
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

void TestProgressWindow::barCyclesFrom99BackTo1()
{
    Bar()->setValue(98);
    QVERIFY(QMetaObject::invokeMethod(m_form.get(), "Timer1Timer"));
    QCOMPARE(Bar()->value(), 99);
    QVERIFY(QMetaObject::invokeMethod(m_form.get(), "Timer1Timer"));
    QCOMPARE(Bar()->value(), 1);
    // A tick with no run under way shows nothing.
    QVERIFY(QMetaObject::invokeMethod(m_form.get(), "Timer1Timer"));
    QCOMPARE(Bar()->value(), 2);
    QVERIFY(m_shown.isEmpty());
}

QTEST_MAIN(TestProgressWindow)
#include "test_progress_window.moc"
