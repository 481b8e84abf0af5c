#include "ApplicationSetup.h"

#include "HintTimings.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>

void ConfigureApplication(QApplication& app)
{
    const char* done = "sealwrightConfigured";
    if (app.property(done).toBool())
        return;
    app.setProperty(done, true);
    QApplication::setApplicationName(QStringLiteral("Sealwright"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    HintTimings::Apply(app);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/sealwright.png")));
    // Qt's own texts (file dialog, message box buttons) in Chinese, like every other text here.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator; // without the translations Qt's own texts stay English; all else works
    // The windows name Windows fonts; where they are missing, an ordinary sans serif stands in,
    // and Chinese falls back to the CJK font.
    for (const char* family : {"Verdana", "MS Sans Serif", "Microsoft Sans Serif"})
        QFont::insertSubstitutions(QString::fromLatin1(family),
                                   {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
}
