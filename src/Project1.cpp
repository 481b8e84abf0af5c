#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sealwright"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/sealwright.png")));

    TForm1 Form1;
    TForm2 Form2(&Form1);
    Form1.SetProgressWindow(&Form2);
    Form1.show();
    return QApplication::exec();
}
