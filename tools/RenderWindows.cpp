// Renders the main window (both tabs) and the progress window to PNG files, for looking at
// the layout without a desktop. Usage: RenderWindows <folder>
#include "ApplicationSetup.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QProgressBar>
#include <QTabWidget>
#include <QTextStream>

namespace {
bool Save(QWidget& window, const QString& file)
{
    const bool ok = window.grab().save(file);
    QTextStream(stdout) << (ok ? "wrote " : "could not write ") << file << Qt::endl;
    return ok;
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ConfigureApplication(app);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(folder);

    TForm1 main;
    TForm2 progress(&main);
    main.show();
    auto* list = main.findChild<QListWidget*>(QStringLiteral("FlatListBox1"));
    list->addItems(
        {QStringLiteral("/home/user/文档/合同.pdf"), QStringLiteral("/home/user/report.final.pdf")});
    auto* tabs = main.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    bool ok = Save(main, folder + QStringLiteral("/main-protect.png"));
    tabs->setCurrentIndex(1);
    ok = Save(main, folder + QStringLiteral("/main-about.png")) && ok;
    progress.findChild<QProgressBar*>(QStringLiteral("FlatProgressBar1"))->setValue(40);
    ok = Save(progress, folder + QStringLiteral("/progress.png")) && ok;
    return ok ? 0 : 1;
}
