#include "OutputNames.h"

#include <QTest>

class TestOutputNames : public QObject
{
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void whatAFolderGivesEachOperation_data();
    void whatAFolderGivesEachOperation();
};

void TestOutputNames::names_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("withoutExt");
    QTest::addColumn<QString>("output");

    QTest::newRow("plain") << "/docs/a.pdf"
                           << "a"
                           << "/docs/a（已加密）.pdf";
    QTest::newRow("several dots") << "/docs/report.final.pdf"
                                  << "report.final"
                                  << "/docs/report.final（已加密）.pdf";
    QTest::newRow("upper-case extension") << "/docs/a.PDF"
                                          << "a"
                                          << "/docs/a（已加密）.pdf";
    QTest::newRow("no extension") << "/docs/a"
                                  << "a"
                                  << "/docs/a（已加密）.pdf";
    QTest::newRow("dot only in the folder") << "/my.docs/a"
                                            << "a"
                                            << "/my.docs/a（已加密）.pdf";
    QTest::newRow("name that is only an extension") << "/docs/.pdf"
                                                    << ""
                                                    << "/docs/（已加密）.pdf";
    QTest::newRow("Chinese name") << "/文档/合同 草稿.pdf"
                                  << "合同 草稿"
                                  << "/文档/合同 草稿（已加密）.pdf";
    QTest::newRow("blanks") << "/my docs/a b.c.pdf"
                            << "a b.c"
                            << "/my docs/a b.c（已加密）.pdf";
    QTest::newRow("file in the root") << "/a.pdf"
                                      << "a"
                                      << "/a（已加密）.pdf";
    QTest::newRow("bare name stays beside itself") << "a.pdf"
                                                   << "a"
                                                   << "a（已加密）.pdf";
    QTest::newRow("character outside the basic plane") << "/d/𠀀.pdf"
                                                       << "𠀀"
                                                       << "/d/𠀀（已加密）.pdf";
}

void TestOutputNames::names()
{
    QFETCH(QString, input);
    QFETCH(QString, withoutExt);
    QFETCH(QString, output);
    QCOMPARE(OutputNames::FileNameWithoutExt(input), withoutExt);
    QCOMPARE(OutputNames::OutputPathFor(input), output);
}

void TestOutputNames::whatAFolderGivesEachOperation_data()
{
    // A file of the folder, and whether protect, change and unprotect take it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<bool>>("taken");
    QTest::newRow("a document") << "a.pdf" << QList<bool>{true, true, true};
    QTest::newRow("a protected copy") << "a（已加密）.pdf" << QList<bool>{false, true, true};
    QTest::newRow("a changed copy") << "a（已改密码）.pdf" << QList<bool>{false, false, true};
    QTest::newRow("a copy without a password") << "a（已解除密码）.pdf" << QList<bool>{false, false, false};
    for (int i = 0; i < Operations::Count; ++i) {
        const Operation made = Operation(i);
        QTest::addRow("a backup of %s", qPrintable(Operations::Verb(made)))
            << "a.pdf" + Operations::BackupSuffix(made) << QList<bool>{false, false, false};
        QTest::addRow("a failure name of %s", qPrintable(Operations::Verb(made)))
            << "a.pdf" + Operations::FailureSuffix(made) << QList<bool>{false, false, false};
    }
}

void TestOutputNames::whatAFolderGivesEachOperation()
{
    QFETCH(QString, name);
    QFETCH(QList<bool>, taken);
    for (int i = 0; i < Operations::Count; ++i)
        QVERIFY2(OutputNames::TakenFromFolder(name, Operation(i)) == taken.at(i),
                 qPrintable(Operations::Verb(Operation(i))));
}

QTEST_APPLESS_MAIN(TestOutputNames)
#include "test_output_names.moc"
