#include "ApplicationSetup.h"

#include "HintTimings.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QStyleFactory>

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
    // The windows name Windows fonts; where they are missing, an ordinary sans serif stands in,
    // and Chinese falls back to the CJK font.
    for (const char* family : {"Verdana", "MS Sans Serif", "Microsoft Sans Serif"})
        QFont::insertSubstitutions(QString::fromLatin1(family),
                                   {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
}
