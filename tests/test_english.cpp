// The whole program under an English system: every window, refusal, message and Qt's own dialogs
// read English, nothing half Chinese. Run with LANG=en_US.UTF-8.
#include "ApplicationSetup.h"
#include "Dialogs.h"
#include "JobTexts.h"
#include "ResultsWindow.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {
// Looks at one UTF-16 unit at a time and matches three blocks: the common ideographs, Chinese
// punctuation such as 。 (U+3002) and full-width forms such as （ (U+FF08). Curly quotes like “
// (U+201C) lie outside them, so an English message may use those. Empty text gives false.
bool HasChinese(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) ||
               (c.unicode() >= 0x3000 && c.unicode() <= 0x303F) ||
               (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF);
    });
}

// Every text a user can read in `window`: labels, buttons, boxes, tabs, entries, tooltips, actions.
QStringList TextsOf(const QWidget& window)
{
    QStringList texts{window.windowTitle()};
    for (const QLabel* w : window.findChildren<QLabel*>())
        texts << w->text() << w->toolTip();
    for (const QAbstractButton* w : window.findChildren<QAbstractButton*>())
        texts << w->text() << w->toolTip();
    for (const QGroupBox* w : window.findChildren<QGroupBox*>())
        texts << w->title();
    for (const QTabWidget* w : window.findChildren<QTabWidget*>()) {
        for (int i = 0; i < w->count(); ++i)
            texts << w->tabText(i);
    }
    for (const QComboBox* w : window.findChildren<QComboBox*>()) {
        texts << w->toolTip();
        for (int i = 0; i < w->count(); ++i)
            texts << w->itemText(i);
    }
    for (const QAction* a : window.findChildren<QAction*>())
        texts << a->text() << a->toolTip();
    for (const QPlainTextEdit* w : window.findChildren<QPlainTextEdit*>())
        texts << w->toPlainText();
    // Each column needs a header item set, because horizontalHeaderItem() returns null for a
    // column without one and its text is read directly.
    for (const QTableWidget* w : window.findChildren<QTableWidget*>()) {
        for (int i = 0; i < w->columnCount(); ++i)
            texts << w->horizontalHeaderItem(i)->text();
    }
    // A null QString equals an empty one, so this drops each blank text. Without it the title's
    // slot alone, even when blank, would make the list non-empty, and the caller's emptiness check
    // would prove nothing.
    texts.removeAll(QString());
    return texts;
}
} // namespace

class TestEnglish : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ConfigureApplication(*qApp); }
    void windowsReadEnglish();
    void refusalsAndEndMessagesReadEnglish();
    void qtsOwnDialogsReadEnglish();

private:
    // Made with the test object, so it is in place before initTestCase() configures the
    // application, and the tests of this class share it.
    ScopedDataHome m_home;
};

void TestEnglish::windowsReadEnglish()
{
    TForm1 main;
    TForm2 progress(&main);
    ResultsWindow results(JobReport{{{"/d/a.pdf", EntryOutcome::EngineRefused}}});
    for (const QWidget* window :
         {static_cast<QWidget*>(&main), static_cast<QWidget*>(&progress), static_cast<QWidget*>(&results)}) {
        const QStringList texts = TextsOf(*window);
        QVERIFY(!texts.isEmpty());
        for (const QString& text : texts)
            QVERIFY2(!HasChinese(text), qPrintable(window->objectName() + ": " + text));
    }
    // Offering an empty list still writes the count, so the label can be checked without any file.
    main.OfferFiles({});
    QCOMPARE(main.findChild<QLabel*>("StatusBar1Panel1")->text(), QString("0 files"));
    QCOMPARE(main.findChild<QPushButton*>("Button2")->text(), QString("P&rotect"));
    QCOMPARE(main.findChild<QComboBox*>("cmbEncryption")->itemText(1), QString("AES-256 (stronger, faster)"));
}

void TestEnglish::refusalsAndEndMessagesReadEnglish()
{
    QStringList messages;
    // The hook adds two strings per message, text then details, so message n, counted from 0,
    // starts at index 2n: the empty-list refusal is at 0 and the password refusal at 2.
    Dialogs::SetMessageHook(
        [&](const QString& text, const QString& details) { messages << text << details; });
    TForm1 main;
    main.findChild<QPushButton*>("Button2")->click(); // nothing listed
    QTemporaryDir dir;
    WriteSamplePdf(dir.filePath("a.pdf"));
    main.OfferFiles({dir.filePath("a.pdf")});
    main.findChild<QLineEdit*>("eOwnerPassword")->setText("密码");
    main.findChild<QPushButton*>("Button2")->click(); // Chinese password for AES-128
    // The hook holds a reference to the local list, so it is taken off before the list goes away.
    Dialogs::SetMessageHook({});
    QCOMPARE(messages.at(0), QString("Please choose the PDF documents to protect"));
    // Only the first character that does not fit is quoted, 密 out of 密码, with its code point. The
    // whole text is compared because it rightly contains a Chinese character, which HasChinese()
    // would reject.
    QCOMPARE(messages.at(2),
             QString("Owner password: “密” (U+5BC6, which is not in Latin-1) cannot be used: With AES-128 "
                     "passwords may use only Western letters, digits, spaces and symbols; for Chinese or any "
                     "other language choose AES-256"));

    // NoRoom is counted as failed, giving 1 protected, 1 failed, 0 skipped, and the detail text
    // names b.pdf alone because a.pdf succeeded.
    JobReport outcome{{{"/d/a.pdf", EntryOutcome::Protected}, {"/d/b.pdf", EntryOutcome::NoRoom}}};
    QCOMPARE(JobTexts::CompletionTextFor(outcome),
             QString("Protection finished!\n1 protected, 1 failed, 0 skipped."));
    QCOMPARE(JobTexts::DetailTextFor(outcome), QString("/d/b.pdf: The disk is full"));
}

void TestEnglish::qtsOwnDialogsReadEnglish()
{
    QFileDialog dialog;
    Dialogs::ConfigureOpenPdfDialog(dialog);
    QCOMPARE(dialog.nameFilters(), QStringList{"PDF documents (*.pdf)"});
    QStringList texts;
    // The button box is a child only when the dialog is built from Qt widgets, which a native
    // system dialog is not.
    for (QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons())
        texts << button->text();
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    texts.removeAll(QString());
    QVERIFY(!texts.isEmpty());
    for (const QString& text : texts)
        QVERIFY2(!HasChinese(text), qPrintable(text));
    const auto box = Dialogs::MakeMessageBox("x", "details", true);
    for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
        QVERIFY2(!HasChinese(button->text()), qPrintable(button->text()));
}

QTEST_MAIN(TestEnglish)
#include "test_english.moc"
