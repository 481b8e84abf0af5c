#include "Translations.h"

#include "JobLog.h"

#include <QCoreApplication>
#include <QTranslator>

namespace Translations {

bool InstallEnglish(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral(":/i18n/sealwright_en.qm")) &&
        QCoreApplication::installTranslator(translator))
        return true;
    qCWarning(lcJob, "the English texts are missing from the program; its texts stay Chinese");
    delete translator;
    return false;
}

} // namespace Translations
