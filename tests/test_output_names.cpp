#include "OutputNames.h"

#include <QTest>

class TestOutputNames : public QObject
{
    Q_OBJECT
private slots:
    void names_data();
    void names();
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

QTEST_APPLESS_MAIN(TestOutputNames)
#include "test_output_names.moc"
