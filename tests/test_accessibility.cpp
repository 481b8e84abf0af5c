// What a screen reader hears: every control of the main, progress and results windows has a name
// of its own, in the program's language.
#include "ApplicationSetup.h"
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
    QCOMPARE(nameOf(main.findChild<QLineEdit*>("eOwnerPassword")), main.findChild<QLabel*>("Label1")->text());
    QCOMPARE(nameOf(main.findChild<QLineEdit*>("eUserPassword")), main.findChild<QLabel*>("Label5")->text());
    QCOMPARE(nameOf(main.findChild<QWidget*>("FlatListBox1")), english ? "Files to protect" : "待加密的文件");
}

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
