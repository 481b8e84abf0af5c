// What passwords from a table cost: reading and matching a table of N rows to N listed files, and a
// job where each file has its own password beside one where all share one, per file (AES-256, the
// own engine, A B B A). Usage: BenchPasswordTable [N] [files]   (default 1000 rows, 40 files)
#include "BatchRun.h"
#include "PasswordTable.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QTextStream& Out()
{
    static QTextStream out(stdout);
    return out;
}

QString UserPassword(int id)
{
    return QStringLiteral("u-%1").arg(id * 7919 % 1000003);
}

// Seconds per file for one job over `files`, with the table's passwords or with one for all.
double PerFile(const QStringList& files, const PasswordTable& table, bool fromTable)
{
    for (const QString& file : files) {
        QFile::remove(QString(file).replace(QStringLiteral(".pdf"), QStringLiteral("（已加密）.pdf")));
        WriteSamplePdf(file, QFileInfo(file).baseName());
    }
    ProtectionSettings typed = Settings(QStringLiteral("owner"), QStringLiteral("one-for-all"));
    typed.Encryption = EncryptionMethod::Aes256;
    typed.BackupOriginals = false;
    const JobRequest request =
        fromTable ? PasswordTables::RequestFor(
                        typed, PasswordTables::Assign(table, {0, 1, std::nullopt}, files, typed, false))
                  : JobRequest::From(typed, files);
    QElapsedTimer timer;
    timer.start();
    const JobReport report = Batch::RunBatch(request, {}, BatchOptions{});
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (report.protectedFiles() != files.size())
        Out() << "  (only " << report.protectedFiles() << " of " << files.size() << " protected)\n";
    return seconds / double(files.size());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const int jobFiles = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 40;
    ScopedDataHome home;
    QTemporaryDir dir;

    QStringList lines{QStringLiteral("工号,密码")};
    QStringList listed;
    for (int i = 0; i < rows; ++i) {
        const int id = 100000 + i;
        lines << QStringLiteral("%1,%2").arg(id).arg(UserPassword(id));
        listed << dir.filePath(QStringLiteral("工资条_%1_员工.pdf").arg(id));
    }
    const QString tablePath = dir.filePath(QStringLiteral("table.csv"));
    WriteFile(tablePath, lines.join(QLatin1Char('\n')).toUtf8());

    QElapsedTimer timer;
    timer.start();
    QString error;
    const std::optional<PasswordTable> table = PasswordTable::Read(tablePath, error);
    const qint64 readNs = timer.nsecsElapsed();
    timer.restart();
    const QList<TableAssignment> assigned = PasswordTables::Assign(
        *table, {0, 1, std::nullopt}, listed, Settings(QStringLiteral("owner"), {}), false);
    const qint64 matchNs = timer.nsecsElapsed();
    Out() << "table of " << rows << " rows: read " << readNs / 1000000.0 << " ms, matched to "
          << listed.size() << " files (by token) in " << matchNs / 1000000.0 << " ms; "
          << PasswordTables::UsableCount(assigned) << " matched\n";

    const QStringList files = listed.mid(0, jobFiles);
    double one = 0;
    double own = 0;
    for (const bool fromTable : {false, true, true, false})
        (fromTable ? own : one) += PerFile(files, *table, fromTable) / 2;
    Out() << "job of " << files.size() << " files (AES-256): one password " << one * 1000 << " ms per file, "
          << "each its own " << own * 1000 << " ms per file (" << own / one << "x)\n";
    Out().flush();
    return 0;
}
