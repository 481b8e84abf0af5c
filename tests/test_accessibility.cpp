// What a screen reader hears: every control of the main, progress and results windows has a name
// of its own, in the program's language.
#include "ApplicationSetup.h"
#include "PasswordTableDialog.h"
#include "ResultsWindow.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>

namespace {

// "name: control" for each visible control of `window` whose accessible name is empty or is also
// another's.
QStringList UnnamedOrTwice(QWidget* window)
{
    QMap<QString, QStringList> byName;
    QStringList problems;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                             qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractItemView*>(widget) ||
                             qobject_cast<QProgressBar*>(widget) || qobject_cast<QPlainTextEdit*>(widget);
        // A combo box's own line edit and view, and a table's headers, speak through their owner.
        if (!control || !widget->isVisibleTo(window) || qobject_cast<QComboBox*>(widget->parentWidget()) ||
            qobject_cast<QHeaderView*>(widget))
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        const QString name = accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
        const QString what = QString("%1 (%2)").arg(widget->objectName(), widget->metaObject()->className());
        if (name.isEmpty())
            problems << "no name: " + what;
        else
            byName[name] << what;
    }
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        if (it.value().size() > 1)
            problems << "twice \"" + it.key() + "\": " + it.value().join(", ");
    }
    return problems;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ConfigureApplication(*qApp); }
    void everyControlHasANameOfItsOwn();
    void theKeyboardReachesEveryButton();
    void tabFollowsTheMainWindowsLayout();
};

void TestAccessibility::everyControlHasANameOfItsOwn()
{
    ScopedDataHome home;
    TForm1 main;
    main.show();
    TForm2 progress(&main);
    progress.show();
    JobReport report;
    report.entries = {{"/d/a.pdf", EntryOutcome::EngineRefused}, {"/d/b.pdf", EntryOutcome::Protected}};
    ResultsWindow results(report);
    results.show();
    QAccessible::setActive(true);
    for (QWidget* window : std::initializer_list<QWidget*>{&main, &progress, &results}) {
        const QStringList problems = UnnamedOrTwice(window);
        QVERIFY2(problems.isEmpty(), qPrintable(window->objectName() + ": " + problems.join("; ")));
    }
    // The fields by their labels, the reveal buttons by what they do.
    const auto nameOf = [](QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    };
    const bool english = QLocale::system().uiLanguages().value(0).startsWith("en");
    // A label's mnemonic is for the keyboard, not for the ear.
    const auto labelText = [&main](const char* name) {
        return main.findChild<QLabel*>(name)->text().remove(QRegularExpression("\\(&.\\)|&"));
    };
    // The fields by their labels' words, and say what they take where the label is short.
    const QString owner = nameOf(main.findChild<QLineEdit*>("eOwnerPassword"));
    const QString user = nameOf(main.findChild<QLineEdit*>("eUserPassword"));
    QVERIFY2(owner.startsWith(labelText("Label1")), qPrintable(owner));
    QVERIFY2(user.startsWith(labelText("Label5")), qPrintable(user));
    QCOMPARE(nameOf(&progress), english ? "Progress" : "加密进度");
    QCOMPARE(owner, english ? "Owner password" : "管理员密码");
    QCOMPARE(user, english ? "User password" : "用户密码");
    QCOMPARE(nameOf(main.findChild<QWidget*>("FlatListBox1")), english ? "Files to protect" : "待加密的文件");
}

namespace {

// The controls Tab reaches from the window's first, in order, once round.
QList<QWidget*> TabWalk(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QWidget* start = window->nextInFocusChain();
    while (!(start->focusPolicy() & Qt::TabFocus) || !start->isVisible() || !start->isEnabled())
        start = start->nextInFocusChain();
    start->setFocus(Qt::TabFocusReason);
    QList<QWidget*> reached;
    for (int i = 0; i < 64 && QApplication::focusWidget() && !reached.contains(QApplication::focusWidget());
         ++i) {
        reached << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return reached;
}

} // namespace

// Tab leaves a table as it leaves any control: every button after it is reached by keyboard.
void TestAccessibility::theKeyboardReachesEveryButton()
{
    ScopedDataHome home;
    QTemporaryDir dir;
    WriteFile(dir.filePath("t.csv"), "工号,密码\n1001,pw\n");
    PasswordTableDialog table({dir.filePath("1001.pdf"), dir.filePath("2.pdf")}, Settings("o", ""), {});
    QVERIFY(table.LoadTable(dir.filePath("t.csv")));
    JobReport report;
    report.entries = {{"/d/a.pdf", EntryOutcome::EngineRefused}, {"/d/b.pdf", EntryOutcome::Protected}};
    ResultsWindow results(report);
    for (QWidget* window : std::initializer_list<QWidget*>{&table, &results}) {
        const QList<QWidget*> reached = TabWalk(window);
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->isEnabled() && (button->focusPolicy() & Qt::TabFocus))
                QVERIFY2(reached.contains(button), qPrintable(window->objectName() + ": " +
                                                              button->objectName() + " " + button->text()));
        }
        window->hide();
    }
}

void TestAccessibility::tabFollowsTheMainWindowsLayout()
{
    ScopedDataHome home;
    TForm1 main;
    QStringList order;
    for (QWidget* widget : TabWalk(&main)) {
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith("qt_"))
            order << widget->objectName();
    }
    // Top to bottom, and along each row of rights.
    const QStringList expected{"FlatListBox1",
                               "Button1",
                               "bak",
                               "Button2",
                               "cmbOperation",
                               "eOwnerPassword",
                               "eUserPassword",
                               "cbPrinting",
                               "cbCopyContents",
                               "cbDegradedPrinting",
                               "cbScreenReaders",
                               "cbModifyContents",
                               "cbModifyAnnotations",
                               "cbAssembly",
                               "cbFillIn",
                               "cmbEncryption",
                               "btnPasswordTable",
                               "btnAddFolder",
                               "cbAlsoSigned",
                               "cbKeepDates"};
    QStringList controls = order;
    controls.removeIf([&](const QString& name) { return !expected.contains(name); });
    QCOMPARE(controls, expected);
}

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
