#include "FileOps.h"
#include "TestSupport.h"

#include <QDir>
#include <QTest>

class TestFileOps : public QObject
{
    Q_OBJECT
private slots:
    void renameToAFreeName_data();
    void renameToAFreeName();
    void renameNeverReplaces_data();
    void renameNeverReplaces();
    void isFileWantsAFile();
};

using Rename = bool (*)(const QString&, const QString&);
Q_DECLARE_METATYPE(Rename)

namespace {
void AddRenameColumn()
{
    QTest::addColumn<Rename>("rename");
}
} // namespace

void TestFileOps::renameToAFreeName_data()
{
    AddRenameColumn();
    QTest::newRow("rename") << Rename(RenameNoReplace);
    QTest::newRow("link fallback") << Rename(RenameByLink);
}

void TestFileOps::renameToAFreeName()
{
    QFETCH(Rename, rename);
    QTemporaryDir dir;
    WriteFile(dir.filePath("a"), "original");
    QVERIFY(rename(dir.filePath("a"), dir.filePath("b")));
    QCOMPARE(FilesIn(dir.path()), QStringList{"b"});
    QCOMPARE(ReadAll(dir.filePath("b")), QByteArray("original"));
}

void TestFileOps::renameNeverReplaces_data()
{
    AddRenameColumn();
    QTest::addColumn<QString>("target");
    for (const auto& [name, rename] :
         {std::pair{"rename", Rename(RenameNoReplace)}, {"link", Rename(RenameByLink)}}) {
        QTest::addRow("%s: target is a file", name) << rename << "taken";
        QTest::addRow("%s: target is a folder", name) << rename << "folder";
        QTest::addRow("%s: target name too long", name) << rename << QString(300, QChar('x'));
        QTest::addRow("%s: target folder missing", name) << rename << "missing/b";
    }
}

void TestFileOps::renameNeverReplaces()
{
    QFETCH(Rename, rename);
    QFETCH(QString, target);
    QTemporaryDir dir;
    WriteFile(dir.filePath("a"), "original");
    WriteFile(dir.filePath("taken"), "earlier");
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    QVERIFY(!rename(dir.filePath("a"), dir.filePath(target)));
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
