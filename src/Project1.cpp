#include "ApplicationSetup.h"
#include "Dialogs.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WindowArguments.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ConfigureApplication(app);

    TForm1 Form1;
    TForm2 Form2(&Form1);
    Form1.SetProgressWindow(&Form2);
    // The task and the files and folders to open, as a file manager's menu passes them.
    const WindowArguments::Parsed started = WindowArguments::Parse(QApplication::arguments().mid(1));
    if (started.operation)
        Form1.ChooseOperation(*started.operation);
    if (!started.paths.isEmpty())
        Form1.OfferFiles(started.paths);
    Form1.show();
    if (!started.error.isEmpty())
        Dialogs::ShowMessage(started.error);
    return QApplication::exec();
}
