// How long the window waits while a job runs: the real windows protect N files started through the
// run button, while a 5 ms timer on the window's thread notes every gap between its ticks. Prints
// the longest gap and the 99th percentile. Usage: BenchGuiStall [N]   (default 30)
#include "BatchRun.h"
#include "Dialogs.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <vector>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 30;
    const ScopedDataHome home;
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < count; ++i) {
        files << dir.filePath(QStringLiteral("doc-%1.pdf").arg(i));
        WriteSamplePdf(files.last(), QStringLiteral("document %1").arg(i));
    }
    // Made before the probe, as it is after a machine's first job.
    QTemporaryDir warm;
    WriteSamplePdf(warm.filePath(QStringLiteral("warm.pdf")));
    (void)Batch::RunBatch(Settings(QStringLiteral("o"), QString()),
                          {warm.filePath(QStringLiteral("warm.pdf"))}, {});

    TForm1 main;
    TForm2 progress(&main);
    main.SetProgressWindow(&progress);
    main.show();
    QString message;
    Dialogs::SetMessageHook([&](const QString& text, const QString&) { message = text; });
    Dialogs::SetNextOpenFilesAnswer(files);
    main.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    main.findChild<QLineEdit*>(QStringLiteral("eOwnerPassword"))->setText(QStringLiteral("owner-pw"));

    std::vector<double> gaps;
    QElapsedTimer clock;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (clock.isValid())
            gaps.push_back(clock.nsecsElapsed() / 1e6);
        clock.start();
    });
    tick.start();
    QElapsedTimer job;
    job.start();
    main.findChild<QPushButton*>(QStringLiteral("Button2"))->click(); // returns when the job has ended
    const double jobSeconds = job.nsecsElapsed() / 1e9;
    tick.stop();

    std::sort(gaps.begin(), gaps.end());
    QTextStream out(stdout);
    if (gaps.empty()) {
        out << "no ticks seen\n";
        return 1;
    }
    out << "files:        " << count << " in " << QString::number(jobSeconds, 'f', 2) << " s ("
        << message.section('\n', 0, 0) << ")\n";
    out << "ticks:        " << gaps.size() << " of 5 ms\n";
    out << "longest gap:  " << QString::number(gaps.back(), 'f', 1) << " ms\n";
    out << "99th pct gap: " << QString::number(gaps[gaps.size() * 99 / 100], 'f', 1) << " ms\n";
    out << "median gap:   " << QString::number(gaps[gaps.size() / 2], 'f', 1) << " ms\n";
    return message.startsWith(QStringLiteral("加密保护完成！")) && !message.contains(QLatin1Char('\n')) ? 0
                                                                                                        : 1;
}
