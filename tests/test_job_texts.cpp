// What each outcome means and what the user reads about a job: one table, read the same way by the
// counts, the failure name, the end message, the CSV and the command line, in both languages.
#include "Batch.h"
#include "BuildSettings.h"
#include "JobTexts.h"
#include "Results.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QTranslator>

#include <cerrno>
#include <cstring>

using Outcomes = QList<EntryOutcome>;
// The metatype lets a QTest column carry the type in a QVariant and QFETCH take it out again. The
// macro specialises a Qt template, so these lines stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Outcomes)
Q_DECLARE_METATYPE(EntryOutcome)
Q_DECLARE_METATYPE(OutcomeKind)
Q_DECLARE_METATYPE(EntryNotice)

namespace {
// Gives one entry per outcome, in the order given, all with the path /d/a.pdf, which the expected
// CSV and command-line texts below spell out. Notices and errors stay empty; a test that needs
// them sets them on the returned report. An empty list gives a report without entries.
JobReport ReportOf(const Outcomes& outcomes)
{
    JobReport report;
    for (const EntryOutcome outcome : outcomes)
        report.entries.append({"/d/a.pdf", outcome});
    return report;
}
} // namespace

Q_DECLARE_METATYPE(EncryptionMethod)
Q_DECLARE_METATYPE(PermissionSet)

class TestJobTexts : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this slot first and once. A slot whose name ends in _data fills the table for
    // the slot of the same name, which then runs once for each row, so the two names must change
    // together.
    void initTestCase();
    void everyOutcomeIsReadTheSameEverywhere_data();
    void everyOutcomeIsReadTheSameEverywhere();
    void everyOutcomeSaysSomethingOfItsOwn();
    void reasonsTellOutcomesApartInBothLanguages();
    void eachOperationInItsOwnWords();
    void aRightAddedIsSaidBeforeTheRun_data();
    void aRightAddedIsSaidBeforeTheRun();
    void originalsLeftInPlaceAreCounted_data();
    void originalsLeftInPlaceAreCounted();
    void completionText_data();
    void completionText();
    void originalsKeptForAReasonAreCounted_data();
    void originalsKeptForAReasonAreCounted();
    void detailsNameEachFileNeedingAttention();
    void theSystemsReasonGoesWithTheOutcome_data();
    void theSystemsReasonGoesWithTheOutcome();
    void csvHoldsEveryEntryWhateverItsName();

private:
    // Loaded once and shared by the tests. A test that installs it must remove it again before it
    // ends, since the other tests compare with the Chinese texts the program shows when no
    // translator is installed.
    QTranslator m_english;
};

void TestJobTexts::initTestCase()
{
    // When this fails QtTest runs none of the tests below, so a missing translation shows up as
    // one failure here instead of many further down.
    QVERIFY(m_english.load(":/i18n/sealwright_en.qm"));
}

// An outcome is covered by this table only once it has a row, while the tests that loop up to
// JobOutcome::Count reach a new one without a change here.
void TestJobTexts::everyOutcomeIsReadTheSameEverywhere_data()
{
    QTest::addColumn<EntryOutcome>("outcome");
    QTest::addColumn<OutcomeKind>("kind");
    QTest::addColumn<bool>("failureName");
    QTest::addColumn<bool>("listed"); // in the end message's details
    using O = EntryOutcome;
    using K = OutcomeKind;
    // The typed parameters keep the values in the order and types of the four columns; a row
    // streamed by hand with a wrong type would stop the test only when it runs.
    const auto row = [](const char* name, O outcome, K kind, bool failureName, bool listed) {
        QTest::newRow(name) << outcome << kind << failureName << listed;
    };
    row("protected", O::Protected, K::Protected, false, false);
    // Counted as protected and still listed, because the user has to learn that the original
    // stayed. The plain protected row above is the only one not listed.
    row("protected, original kept", O::ProtectedOriginalKept, K::Protected, false, true);
    // This row and the next two are the only ones where the failure name is marked. The other
    // failed outcomes, such as a full disk, leave it unmarked.
    row("already encrypted", O::AlreadyEncrypted, K::Failed, true, true);
    row("engine refused", O::EngineRefused, K::Failed, true, true);
    row("check failed", O::CheckFailed, K::Failed, true, true);
    row("output taken", O::OutputTaken, K::Failed, false, true);
    row("no permission", O::NoPermission, K::Failed, false, true);
    row("read-only disk", O::ReadOnlyDisk, K::Failed, false, true);
    row("no room", O::NoRoom, K::Failed, false, true);
    row("cannot write", O::CannotWrite, K::Failed, false, true);
    row("changed during the run", O::ChangedDuringRun, K::Failed, false, true);
    row("engine timed out", O::EngineTimedOut, K::Failed, false, true);
    row("engine killed", O::EngineKilled, K::Failed, false, true);
    row("ambiguous name", O::AmbiguousName, K::Failed, false, true);
    row("name not UTF-8", O::NameNotUtf8, K::Failed, false, true);
    row("missing", O::Missing, K::Skipped, false, true);
    row("same output", O::SameOutput, K::Skipped, false, true);
    row("no password row", O::NoPasswordRow, K::Skipped, false, true);
    row("several password rows", O::SeveralPasswordRows, K::Skipped, false, true);
    row("a password row shared", O::PasswordRowShared, K::Skipped, false, true);
    row("a password row refused", O::PasswordRowRefused, K::Skipped, false, true);
    row("signed", O::Signed, K::Skipped, false, true);
    row("the same file done before in the list", O::SameFileDone, K::Skipped, false, true);
    row("protected by an earlier run", O::ProtectedEarlier, K::Skipped, false, true);
    row("engine unavailable", O::EngineUnavailable, K::Skipped, false, true);
    row("another job running", O::AnotherJobRunning, K::Skipped, false, true);
    row("not processed", O::NotProcessed, K::Skipped, false, true);
    row("no job lock", O::NoJobLock, K::Skipped, false, true);
    row("the engine failed", O::EngineFailed, K::Failed, false, true);
    row("no password to change or take off", O::NotEncrypted, K::Skipped, false, true);
    row("no password given opens it", O::NoPasswordOpens, K::Skipped, false, true);
    row("opens only as a reader", O::OpensOnlyAsUser, K::Skipped, false, true);
    row("certificates or another security handler", O::UnsupportedSecurity, K::Skipped, false, true);
    row("not a regular file", O::NotRegularFile, K::Skipped, false, true);
    row("a link that loops", O::LinkLoops, K::Skipped, false, true);
    row("unreadable", O::Unreadable, K::Skipped, false, true);
    row("not a PDF", O::NotPdf, K::Skipped, false, true);
    // A check cut short counts as failed, whereas a file found not to be a PDF, one row up, counts
    // as skipped.
    row("reading stopped at a limit", O::CheckStopped, K::Failed, false, true);
    row("protected into a folder, input repaired", O::ProtectedInputRepaired, K::Protected, false, true);
    row("the disk did not answer", O::DiskUnreadable, K::Failed, false, true);
    row("no rename that never replaces", O::NoSafeRename, K::Failed, false, true);
    row("the disk's names cannot hold the copy's", O::NameNotAllowed, K::Failed, false, true);
    row("named like a copy, without a password", O::NamedLikeCopy, K::Skipped, false, true);
    row("the copy's name too long for the disk", O::NameTooLong, K::Failed, false, true);
    row("interrupted", O::Interrupted, K::Skipped, false, true);
}

void TestJobTexts::aRightAddedIsSaidBeforeTheRun_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<EncryptionMethod>("method");
    QTest::addColumn<PermissionSet>("rights");
    QTest::addColumn<bool>("added");
    using E = EncryptionMethod;
    using P = Permission;
    // The Java engine writes AES-128 copies with exactly the rights asked; the own engine cannot.
    QTest::newRow("protect, AES-128, printing")
        << Operation::Protect << E::Aes128 << PermissionSet(P::Printing) << BuildSettings::OwnEngineForAes128;
    // Printing alone does not include screen readers, so the request would gain a right the user
    // did not ask for.
    QTest::newRow("protect, AES-256, printing")
        << Operation::Protect << E::Aes256 << PermissionSet(P::Printing) << true;
    QTest::newRow("protect, AES-256, no rights")
        << Operation::Protect << E::Aes256 << PermissionSet() << true;
    // The right was asked for, so nothing is added and there is nothing to say.
    QTest::newRow("protect, AES-256, screen readers asked")
        << Operation::Protect << E::Aes256 << PermissionSet(P::ScreenReaders) << false;
    // Copying contents already covers screen readers, so this counts as asked for even though the
    // flag itself is not set.
    QTest::newRow("protect, AES-256, copying grants them too")
        << Operation::Protect << E::Aes256 << PermissionSet(P::CopyContents) << false;
    // Expected true whatever the build setting, unlike protecting with AES-128 in the first row,
    // whose answer follows OwnEngineForAes128.
    QTest::newRow("change to AES-128, printing")
        << Operation::Change << E::Aes128 << PermissionSet(P::Printing) << true;
    QTest::newRow("unprotect: no rights at all")
        << Operation::Unprotect << E::Aes128 << PermissionSet() << false;
}

// Asks only for the prediction; no file is given and no job runs. The operation, the method and
// the rights are set, and the rest of the request keeps its defaults.
void TestJobTexts::aRightAddedIsSaidBeforeTheRun()
{
    QFETCH(Operation, operation);
    QFETCH(EncryptionMethod, method);
    QFETCH(PermissionSet, rights);
    QFETCH(bool, added);
    JobRequest request;
    request.operation = operation;
    request.settings.Encryption = method;
    request.settings.Permissions = rights;
    QCOMPARE(Batch::AddsScreenReaders(request), added);
}

// Change and unprotect never speak of protecting: in both languages, for every outcome.
void TestJobTexts::eachOperationInItsOwnWords()
{
    // These are phrases and not the bare word for encryption, so a reason may still mention
    // encryption as such. The match respects case, which is why both Protected and protecting are
    // listed. All of them are looked for in both languages.
    const QStringList protectWords{"已加密",         "加密后",          "加密已停止", "加密过程",
                                   "加密文件",       "之前加密",        "加密会",     "Protected",
                                   "protected copy", "being protected", "protecting"};
    for (const Operation operation : {Operation::Change, Operation::Unprotect}) {
        for (const bool english : {false, true}) {
            if (english)
                QCoreApplication::installTranslator(&m_english);
            // A failing QVERIFY2 or QCOMPARE returns from the function at once, and the guard
            // still takes the translator out, so the next test starts in Chinese. In the Chinese
            // pass nothing was installed and the removal does nothing.
            const auto chinese = qScopeGuard([&] { QCoreApplication::removeTranslator(&m_english); });
            QSet<QString> reasons;
            // The number is cast straight to the enum, so this relies on the outcomes being
            // numbered from 0 to Count - 1 without gaps.
            for (int o = 0; o < JobOutcome::Count; ++o) {
                const QString reason = JobOutcome::ReasonText(EntryOutcome(o), operation);
                // Collected before the two protect-only outcomes are passed over. If the insert
                // came after the continue, the set could reach at most Count - 2 and the size
                // check below would fail.
                reasons.insert(reason);
                // Only a protect job says these.
                if (EntryOutcome(o) == EntryOutcome::AlreadyEncrypted ||
                    EntryOutcome(o) == EntryOutcome::NamedLikeCopy)
                    continue;
                for (const QString& word : protectWords)
                    QVERIFY2(!reason.contains(word), qPrintable(Operations::Verb(operation) + ": " + reason));
            }
            // A set keeps equal texts once, so its size equals Count only when no two outcomes
            // share a reason for this operation.
            QCOMPARE(reasons.size(), JobOutcome::Count);
        }
    }
}

void TestJobTexts::everyOutcomeSaysSomethingOfItsOwn()
{
    // A reader tells every outcome apart by its words, in both languages.
    QSet<QString> chinese;
    QSet<QString> english;
    // Takes both texts of an outcome in one pass, with the translator in place only for the
    // English one. No check stands inside the loop, so no early return can leave English
    // installed.
    for (int i = 0; i < JobOutcome::Count; ++i) {
        const EntryOutcome outcome = EntryOutcome(i);
        chinese.insert(JobOutcome::ReasonText(outcome));
        QCoreApplication::installTranslator(&m_english);
        english.insert(JobOutcome::ReasonText(outcome));
        QCoreApplication::removeTranslator(&m_english);
    }
    QCOMPARE(chinese.size(), JobOutcome::Count);
    QCOMPARE(english.size(), JobOutcome::Count);
    // A text without a translation would come out in Chinese both times and land in both sets,
    // which this catches even though each set has the right size.
    QVERIFY(!chinese.intersects(english));
}

// Takes one outcome through each place that reads it and holds them all to the same table row, so
// a change in one reader that the others do not follow fails here.
void TestJobTexts::everyOutcomeIsReadTheSameEverywhere()
{
    QFETCH(EntryOutcome, outcome);
    QFETCH(OutcomeKind, kind);
    QFETCH(bool, failureName);
    QFETCH(bool, listed);
    // With a single entry exactly one of the three counts must be 1. NoRoom, for example, gives 0
    // protected, 1 failed and 0 skipped.
    const JobReport report = ReportOf({outcome});
    QCOMPARE(JobOutcome::KindOf(outcome), kind);
    QCOMPARE(report.protectedFiles(), kind == OutcomeKind::Protected ? 1 : 0);
    QCOMPARE(report.failedFiles(), kind == OutcomeKind::Failed ? 1 : 0);
    QCOMPARE(report.skippedFiles(), kind == OutcomeKind::Skipped ? 1 : 0);
    QCOMPARE(JobOutcome::MarksFailureName(outcome), failureName);
    QCOMPARE(!JobTexts::DetailTextFor(report).isEmpty(), listed);

    // Both arrays, and the English list further down, are indexed by the kind's number, so they
    // depend on the order Protected, Failed, Skipped. Reordering that enum means reordering all
    // three.
    const char* words[] = {"已加密", "失败", "跳过"};
    const char* keywords[] = {"protected", "failed", "skipped"};
    const QString word = words[int(kind)];
    QCOMPARE(JobOutcome::ResultWord(outcome), word);
    QVERIFY(Cli::EntryLine(report.entries.first()).startsWith(QString(keywords[int(kind)]) + "\t/d/a.pdf\t"));
    // The CSV says what the table's word and reason say, and nothing else.
    const QString reason = JobOutcome::ReasonText(outcome);
    // Element 0 is the header, so element 1 is the only record. The whole line is compared, which
    // also fixes the column order: name, folder, result, reason, full path.
    QCOMPARE(QString::fromUtf8(JobTexts::Csv(report)).split("\r\n").at(1),
             QString("\"a.pdf\",\"/d\",\"%1\",\"%2\",\"/d/a.pdf\"").arg(word, reason));

    // The same in English, with the script's keyword untranslated.
    QCoreApplication::installTranslator(&m_english);
    // The English texts are gathered first and compared only after the translator is removed,
    // because a failing comparison returns at once and would leave English on for the following
    // rows.
    const QString englishWord = JobOutcome::ResultWord(outcome);
    const QString englishReason = JobOutcome::ReasonText(outcome);
    const QString englishLine = Cli::EntryLine(report.entries.first());
    QCoreApplication::removeTranslator(&m_english);
    QCOMPARE(englishWord, (QStringList{"Protected", "Failed", "Skipped"}.at(int(kind))));
    QVERIFY2(englishReason != reason && !englishReason.isEmpty(), qPrintable(englishReason));
    // Only the reason changes with the language. The first field stays the fixed keyword, so a
    // script can go by it in either language.
    QCOMPARE(englishLine, QString(keywords[int(kind)]) + "\t/d/a.pdf\t" + englishReason);
}

void TestJobTexts::reasonsTellOutcomesApartInBothLanguages()
{
    // The user learns which of no permission, a read-only disk and a full disk stopped a file.
    for (const bool english : {false, true}) {
        if (english)
            QCoreApplication::installTranslator(&m_english);
        QSet<QString> reasons;
        for (int o = 0; o < JobOutcome::Count; ++o)
            reasons.insert(JobOutcome::ReasonText(EntryOutcome(o)));
        if (english)
            QCoreApplication::removeTranslator(&m_english);
        QCOMPARE(reasons.size(), JobOutcome::Count);
        // The size check alone would let one empty reason through, since a set can hold a single
        // empty string as a distinct value.
        QVERIFY(!reasons.contains(QString()));
    }
}

void TestJobTexts::completionText_data()
{
    using O = EntryOutcome;
    QTest::addColumn<Outcomes>("outcomes");
    QTest::addColumn<QString>("text");

    // The list constructor makes three equal outcomes. When every file is protected the message
    // gives no numbers, and an empty report reads the same.
    QTest::newRow("all protected") << Outcomes(3, O::Protected) << "加密保护完成！";
    QTest::newRow("nothing listed") << Outcomes{} << "加密保护完成！";
    // One protected; refused, taken and changed make three failed; the missing file is the one
    // skipped.
    QTest::newRow("refused, taken name, changed file")
        << Outcomes{O::Protected, O::EngineRefused, O::OutputTaken, O::ChangedDuringRun, O::Missing}
        << "加密保护完成！\n成功加密 1 个文件，失败 3 个，跳过 1 个。";
    QTest::newRow("no permission, read-only, full disk count as failed")
        << Outcomes{O::NoPermission, O::ReadOnlyDisk, O::NoRoom, O::CannotWrite}
        << "加密保护完成！\n成功加密 0 个文件，失败 4 个，跳过 0 个。";
    // Interrupted files belong to the skipped kind, so the two of them appear in that count as
    // well as in the sentence before it.
    QTest::newRow("interrupted")
        << Outcomes{O::Protected, O::Interrupted, O::Interrupted}
        << "加密保护完成！\n加密过程意外中断。成功加密 1 个文件，失败 0 个，跳过 2 个。";
    QTest::newRow("an interruption says more than a stop")
        << Outcomes{O::NotProcessed, O::Interrupted}
        << "加密保护完成！\n加密过程意外中断。成功加密 0 个文件，失败 0 个，跳过 2 个。";
    // A stop reads as a stop, from its first word.
    QTest::newRow("stopped") << Outcomes{O::Protected, O::Protected, O::NotProcessed, O::NotProcessed}
                             << "加密已停止。已加密 2 个文件，其余 2 个未处理。";
    // Files not processed are of the skipped kind too, but a stop names them apart: of the two
    // skipped here, the missing file gives the 1 skipped and the other the 1 left over. The row
    // above shows that failures and skips are left out when both are zero.
    QTest::newRow("stopped after a failure")
        << Outcomes{O::Protected, O::EngineRefused, O::Missing, O::NotProcessed}
        << "加密已停止。已加密 1 个文件，失败 1 个，跳过 1 个，其余 1 个未处理。";
    QTest::newRow("another job")
        << Outcomes{O::AnotherJobRunning}
        << "加密保护完成！\n另一个加密任务正在进行。成功加密 0 个文件，失败 0 个，跳过 1 个。";
    QTest::newRow("no lock")
        << Outcomes{O::NoJobLock}
        << "加密保护完成！\n无法确认没有其他加密任务在进行。成功加密 0 个文件，失败 0 个，跳过 1 个。";
    QTest::newRow("engine missing")
        << Outcomes{O::EngineUnavailable}
        << "加密保护完成！\n加密程序无法运行。成功加密 0 个文件，失败 0 个，跳过 1 个。";
}

void TestJobTexts::completionText()
{
    QFETCH(Outcomes, outcomes);
    QFETCH(QString, text);
    QCOMPARE(JobTexts::CompletionTextFor(ReportOf(outcomes)), text);
}

void TestJobTexts::originalsKeptForAReasonAreCounted_data()
{
    QTest::addColumn<bool>("backup");
    QTest::addColumn<Outcomes>("outcomes");
    QTest::addColumn<QString>("text");
    using O = EntryOutcome;
    // The two are the second file, by its outcome, and the first, by the PDF/A notice the test
    // adds to it. The third has neither and is not counted.
    QTest::newRow("every file protected, two originals kept")
        << false << Outcomes{O::Protected, O::ProtectedOriginalKept, O::Protected}
        << "加密保护完成！\n另有 2 个原文件已保留为备份。";
    // The first file is signed, so the test gives it no notice, and only the second file's
    // original counts as kept.
    QTest::newRow("not every file protected")
        << false << Outcomes{O::Signed, O::ProtectedOriginalKept}
        << "加密保护完成！\n成功加密 1 个文件，失败 0 个，跳过 1 个。另有 1 个原文件已保留为备份。";
    // With backups on every original stays; that is no news.
    QTest::newRow("backups on") << true << Outcomes{O::Protected, O::ProtectedOriginalKept}
                                << "加密保护完成！";
}

void TestJobTexts::originalsKeptForAReasonAreCounted()
{
    QFETCH(bool, backup);
    QFETCH(Outcomes, outcomes);
    QFETCH(QString, text);
    JobReport report = ReportOf(outcomes);
    report.backupOriginals = backup;
    // The PDF/A original of a protected file is kept too.
    report.entries.first().notices = {{EntryNotice::Kind::OriginalKeptPdfA, 0}};
    // The notice belongs to a file that was protected. Left on the signed file of the second row,
    // it would describe an original kept for a copy that was never made.
    if (report.entries.first().outcome != EntryOutcome::Protected)
        report.entries.first().notices.clear();
    QCOMPARE(JobTexts::CompletionTextFor(report), text);
}

void TestJobTexts::originalsLeftInPlaceAreCounted_data()
{
    QTest::addColumn<bool>("backup");
    QTest::addColumn<EntryNotice>("notice");
    QTest::addColumn<QString>("text");
    using N = EntryNotice::Kind;
    // An original that could not be renamed is reported with backups off and on alike, because it
    // still has its old name and does not look like a backup.
    QTest::newRow("backup name taken, backups off")
        << false << EntryNotice{N::OriginalLeftInPlace, EEXIST}
        << "加密保护完成！\n另有 1 个原文件无法改名为备份，仍以原名留在原处。";
    // The user expects a backup beside each copy, and this original is not one.
    QTest::newRow("backup name too long, backups on")
        << true << EntryNotice{N::OriginalLeftInPlace, ENAMETOOLONG}
        << "加密保护完成！\n另有 1 个原文件无法改名为备份，仍以原名留在原处。";
    // With backups off, an original that could not be removed is counted as a kept backup. With
    // backups on, the next row, it is what the user asked for and goes unsaid.
    QTest::newRow("not removed, backups off") << false << EntryNotice{N::OriginalNotRemoved, EROFS}
                                              << "加密保护完成！\n另有 1 个原文件已保留为备份。";
    QTest::newRow("not removed, backups on")
        << true << EntryNotice{N::OriginalNotRemoved, EROFS} << "加密保护完成！";
}

void TestJobTexts::originalsLeftInPlaceAreCounted()
{
    QFETCH(bool, backup);
    QFETCH(EntryNotice, notice);
    QFETCH(QString, text);
    // Two protected files with the notice on the last only, so a text that counted files instead
    // of notices would say 2.
    JobReport report = ReportOf({EntryOutcome::Protected, EntryOutcome::Protected});
    report.backupOriginals = backup;
    report.entries.last().notices = {notice};
    QCOMPARE(JobTexts::CompletionTextFor(report), text);
    // Holds in all four rows, also where the end message stays silent: the entry itself still asks
    // for attention.
    QVERIFY(JobTexts::NeedsAttention(report.entries.last()));
}

void TestJobTexts::detailsNameEachFileNeedingAttention()
{
    JobReport report;
    report.entries = {
        {"/d/a.pdf", EntryOutcome::Protected},
        {"/d/new\nline.pdf", EntryOutcome::NoRoom},
        {"/d/c.pdf", EntryOutcome::ReadOnlyDisk},
        // Protected, but the user must know the original is still there.
        {"/d/d.pdf", EntryOutcome::Protected, {}, {{EntryNotice::Kind::OriginalLeftInPlace, EEXIST}}}};
    // The plain protected file gets no line. The line break in the second name is shown as a sign,
    // so each file keeps to one line, and there is no break after the last. The protected file's
    // line joins its result and its notice.
    QCOMPARE(JobTexts::DetailTextFor(report),
             QString("/d/new⏎line.pdf：磁盘空间不足\n"
                     "/d/c.pdf：文件所在的磁盘是只读的\n"
                     "/d/d.pdf：已加密；备份文件名已被占用，原文件仍在原处"));
}

void TestJobTexts::theSystemsReasonGoesWithTheOutcome_data()
{
    QTest::addColumn<EntryOutcome>("outcome");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("reason");
    // The expected texts hold the system's messages in English, so the two rows with an error
    // number need a locale in which strerror answers in English.
    QTest::newRow("an I/O error at the copy's sync")
        << EntryOutcome::CannotWrite << EIO << QString() << "目录不可写（Input/output error）";
    QTest::newRow("a full disk") << EntryOutcome::NoRoom << ENOSPC << QString()
                                 << "磁盘空间不足（No space left on device）";
    QTest::newRow("the engine's own words")
        << EntryOutcome::EngineRefused << 0 << "Invalid PDF: PDF header signature not found."
        << "文件不是 PDF 或已设置打开密码（Invalid PDF: PDF header signature not found.）";
    // With neither an error number nor a detail the reason stands alone, without empty brackets.
    QTest::newRow("nothing said") << EntryOutcome::EngineRefused << 0 << QString()
                                  << "文件不是 PDF 或已设置打开密码";
}

void TestJobTexts::theSystemsReasonGoesWithTheOutcome()
{
    QFETCH(EntryOutcome, outcome);
    QFETCH(int, error);
    QFETCH(QString, detail);
    QFETCH(QString, reason);
    const EntryReport entry{"/d/a.pdf", outcome, {"step", error, detail}};
    QCOMPARE(JobTexts::ReasonFor(entry), reason);
    // The reason is the fourth field, after name, folder and result, the same order as the CSV
    // header.
    QCOMPARE(JobTexts::ResultFields(entry).at(3), reason);
    // The keyword is fixed because all rows of the table are outcomes of the failed kind; a row of
    // another kind would need its keyword as a column.
    QCOMPARE(Cli::EntryLine(entry), "failed\t/d/a.pdf\t" + reason);
    QCoreApplication::installTranslator(&m_english);
    const QString english = JobTexts::ReasonFor(entry);
    QCoreApplication::removeTranslator(&m_english);
    // English puts a space and plain brackets around the system's words where Chinese uses
    // full-width brackets. Rows without an error number have no such ending to compare.
    if (error)
        QVERIFY2(english.endsWith(QString(" (%1)").arg(QString::fromLocal8Bit(std::strerror(error)))),
                 qPrintable(english));
}

void TestJobTexts::csvHoldsEveryEntryWhateverItsName()
{
    JobReport report;
    report.entries = {{"/home/u/docs/a, \"quoted\".pdf", EntryOutcome::EngineRefused},
                      {"/home/u/new\nline.pdf", EntryOutcome::Protected}};
    const QByteArray csv = JobTexts::Csv(report);
    // The three bytes in front are the UTF-8 byte order mark, by which spreadsheets recognise the
    // encoding; without it Chinese text may open garbled.
    QVERIFY(csv.startsWith("\xEF\xBB\xBF\"文件名\",\"所在文件夹\",\"结果\",\"原因\",\"完整路径\"\r\n"));
    // A quote inside a field is doubled, and the quotes around the field keep the comma in the
    // name from starting a new column.
    QVERIFY(csv.contains("\"a, \"\"quoted\"\".pdf\",\"/home/u/docs\",\"失败\""));
    // The name is one line in its column; the full path keeps the file's real name.
    QVERIFY(csv.contains("\"new⏎line.pdf\",\"/home/u\",\"已加密\",\"已加密\",\"/home/u/new\nline.pdf\"\r\n"));
    // One for the header and one for each of the two records. The bare line feed inside the full
    // path has no carriage return before it and is not counted.
    QCOMPARE(csv.count("\r\n"), 3);

    // A name a spreadsheet would run as a formula is shown as text.
    for (const QString start : {"=", "+", "-", "@"}) {
        const QString name = start + "HYPERLINK(\"x.example\",\"点我\").pdf";
        // Splitting at the line feed works here because these names hold none. The piece keeps its
        // carriage return at the end, which the check of the beginning does not touch.
        const QByteArray line = JobTexts::Csv({{{"/d/" + name, EntryOutcome::Protected}}}).split('\n').at(1);
        // An apostrophe goes in front of the name, inside the quotes, and the name's own quotes
        // are doubled, so the field begins with "'= for the first name. The folder begins with a
        // slash and gets no apostrophe.
        QVERIFY2(line.startsWith("\"'" + name.toUtf8().replace("\"", "\"\"") + "\",\"/d\""),
                 line.constData());
    }
}

// Creates a QCoreApplication, which installing a translator needs, without a display. The moc
// include has to follow because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestJobTexts)
#include "test_job_texts.moc"
