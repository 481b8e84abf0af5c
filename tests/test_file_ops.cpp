#include "FileOps.h"
#include "TestSupport.h"

#include <QDir>
#include <QTest>

class TestFileOps : public QObject
{
    Q_OBJECT
  private slots:
    void renameToAFreeName();
    void renameNeverReplaces_data();
    void renameNeverReplaces();
    void isFileWantsAFile();
};

void TestFileOps::renameToAFreeName()
{
    QTemporaryDir dir;
    WriteFile(dir.filePath("a"), "original");
    QVERIFY(RenameNoReplace(dir.filePath("a"), dir.filePath("b")));
    QCOMPARE(FilesIn(dir.path()), QStringList{"b"});
    QCOMPARE(ReadAll(dir.filePath("b")), QByteArray("original"));
}

void TestFileOps::renameNeverReplaces_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("target is a file") << "taken";
    QTest::newRow("target is a folder") << "folder";
    QTest::newRow("target name too long") << QString(300, QChar('x'));
    QTest::newRow("target folder missing") << "missing/b";
}

void TestFileOps::renameNeverReplaces()
{
    QFETCH(QString, target);
    QTemporaryDir dir;
    WriteFile(dir.filePath("a"), "original");
    WriteFile(dir.filePath("taken"), "earlier");
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    QVERIFY(!RenameNoReplace(dir.filePath("a"), dir.filePath(target)));
    QCOMPARE(ReadAll(dir.filePath("a")), QByteArray("original"));
    QCOMPARE(ReadAll(dir.filePath("taken")), QByteArray("earlier"));
    QVERIFY(QDir(dir.filePath("folder")).isEmpty());
}

void TestFileOps::isFileWantsAFile()
{
    QTemporaryDir dir;
    WriteFile(dir.filePath("a"), "x");
    QVERIFY(IsFile(dir.filePath("a")));
    QVERIFY(!IsFile(dir.path()));
    QVERIFY(!IsFile(dir.filePath("none")));
    QVERIFY(!IsFile(QString()));
}

QTEST_GUILESS_MAIN(TestFileOps)
#include "test_file_ops.moc"
