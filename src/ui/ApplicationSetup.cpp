#include "ApplicationSetup.h"

#include "FrameStyle.h"
#include "HintTimings.h"
#include "Translations.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void ConfigureApplication(QApplication& app)
{
    const char* done = "sealwrightConfigured";
    if (app.property(done).toBool())
        return;
    app.setProperty(done, true);
    QApplication::setApplicationName(QStringLiteral("Sealwright"));
    QApplication::setStyle(new FrameStyle);
    HintTimings::Apply(app);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/sealwright.png")));
    // Chinese is the program's own language, also where the system names none (the C locale);
    // English where the system speaks it. Qt's own texts (file dialog, message box buttons) follow,
    // so that nothing is half one language and half the other.
    const bool english = QLocale::system().uiLanguages().value(0).startsWith(QLatin1String("en"));
    if (english) {
        (void)Translations::InstallEnglish(app); // logged; the program's texts stay Chinese
    } else {
        auto* translator = new QTranslator(&app);
        if (translator->load(QStringLiteral("qtbase_zh_CN"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator);
        else
            delete translator; // Qt's own texts stay English, the program's Chinese; all else works
    }
    // The windows name Windows fonts; where they are missing, an ordinary sans serif stands in,
    // and Chinese falls back to the CJK font.
    for (const char* family : {"Verdana", "MS Sans Serif", "Microsoft Sans Serif"})
        QFont::insertSubstitutions(QString::fromLatin1(family),
                                   {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
}
