// What the end message says, derived from a job's outcome.
#include "OutcomeTexts.h"

#include <QSet>
#include <QTest>

using Outcomes = QList<EntryOutcome>;
// Lets the Outcomes column of the data table pass through QVariant, which QFETCH reads back by
// type.
Q_DECLARE_METATYPE(Outcomes)

class TestOutcomeTexts : public QObject
{
    Q_OBJECT
private slots:
    void completionText_data();
    void completionText();
    void detailsNameEachFileNotProtected();
    void eachReasonSaysWhatWentWrong();
};

void TestOutcomeTexts::completionText_data()
{
    using O = EntryOutcome;
    QTest::addColumn<Outcomes>("outcomes");
    QTest::addColumn<QString>("text");

    QTest::newRow("all protected") << Outcomes(3, O::Protected) << "加密保护完成！";
    // An empty job gives the same bare line as a fully protected one: the counts appear only once
    // some entry is not protected.
    QTest::newRow("nothing listed") << Outcomes{} << "加密保护完成！";
    // Each entry lands in one count: 1 protected + 3 failed + 1 skipped = the 5 entries listed.
    QTest::newRow("refused, taken name, changed file")
        << Outcomes{O::Protected, O::EngineRefused, O::OutputTaken, O::ChangedDuringRun, O::Missing}
        << "加密保护完成！\n成功加密 1 个文件，失败 3 个，跳过 1 个。";
    QTest::newRow("no permission, read-only, full disk count as failed")
        << Outcomes{O::NoPermission, O::ReadOnlyDisk, O::NoRoom, O::CannotWrite}
        << "加密保护完成！\n成功加密 0 个文件，失败 4 个，跳过 0 个。";
    // Interrupted entries count as skipped, not failed, and two of them still give the cause
    // sentence only once, ahead of the counts.
    QTest::newRow("interrupted")
        << Outcomes{O::Protected, O::Interrupted, O::Interrupted}
        << "加密保护完成！\n加密过程意外中断。成功加密 1 个文件，失败 0 个，跳过 2 个。";
    QTest::newRow("another job")
        << Outcomes{O::AnotherJobRunning}
        << "加密保护完成！\n另一个加密任务正在进行。成功加密 0 个文件，失败 0 个，跳过 1 个。";
    QTest::newRow("engine missing")
        << Outcomes{O::EngineUnavailable}
        << "加密保护完成！\n加密程序无法运行。成功加密 0 个文件，失败 0 个，跳过 1 个。";
}

void TestOutcomeTexts::completionText()
{
    QFETCH(Outcomes, outcomes);
    QFETCH(QString, text);
    BatchOutcome o;
    // The entries share one path because the expected texts depend on outcomes alone.
    for (const EntryOutcome outcome : outcomes)
        o.entries.append({"/d/a.pdf", outcome});
    QCOMPARE(OutcomeTexts::CompletionTextFor(o), text);
}

void TestOutcomeTexts::detailsNameEachFileNotProtected()
{
    BatchOutcome o;
    // The line break in the second name must come out as ⏎, so that each file keeps to one line of
    // the details.
    o.entries = {{"/d/a.pdf", EntryOutcome::Protected},
                 {"/d/new\nline.pdf", EntryOutcome::NoRoom},
                 {"/d/c.pdf", EntryOutcome::ReadOnlyDisk}};
    // The protected a.pdf gets no line; the others keep their order, with no line break after the
    // last.
    QCOMPARE(OutcomeTexts::DetailTextFor(o), QString("/d/new⏎line.pdf：磁盘空间不足\n"
                                                     "/d/c.pdf：文件所在的磁盘是只读的"));
}

void TestOutcomeTexts::eachReasonSaysWhatWentWrong()
{
    // The user learns which of no permission, a read-only disk and a full disk stopped a file.
    QSet<QString> reasons;
    // Relies on Interrupted being the last enumerator: an outcome added after it would go
    // untested.
    for (int o = int(EntryOutcome::Protected); o <= int(EntryOutcome::Interrupted); ++o) {
        const QString reason = OutcomeTexts::ReasonText(EntryOutcome(o));
        QVERIFY2(!reason.isEmpty(), qPrintable(QString::number(o)));
        reasons.insert(reason);
    }
    // The set drops duplicates, so two outcomes sharing a text make it too small. The + 1 assumes
    // Protected is 0 and the values have no gaps.
    QCOMPARE(reasons.size(), int(EntryOutcome::Interrupted) + 1);
}

QTEST_GUILESS_MAIN(TestOutcomeTexts)
#include "test_outcome_texts.moc"
