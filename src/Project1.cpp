#include "ApplicationSetup.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ConfigureApplication(app);

    TForm1 Form1;
    TForm2 Form2(&Form1);
    Form1.SetProgressWindow(&Form2);
    // Files and folders to open, as a file manager passes them.
    if (const QStringList offered = QApplication::arguments().mid(1); !offered.isEmpty())
        Form1.OfferFiles(offered);
    Form1.show();
    return QApplication::exec();
}
