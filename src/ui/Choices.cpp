#include "Choices.h"

namespace Choices {

QSettings Store()
{
    return QSettings(QStringLiteral("Sealwright"), QStringLiteral("Sealwright"));
}

} // namespace Choices
