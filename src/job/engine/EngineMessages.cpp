#include "EngineMessages.h"

#include <QList>

namespace EngineMessages {

QString FirstErrorLine(QByteArrayView errorOutput)
{
    constexpr int MaxCharacters = 300;
    const QString text = QString::fromUtf8(errorOutput);
    QString first;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("Picked up ")))
            continue;
        if (line.startsWith(QLatin1String("Error:"))) {
            first = line.mid(6).trimmed();
            break;
        }
        if (first.isEmpty())
            first = line;
    }
    if (first.size() > MaxCharacters)
        first = first.left(MaxCharacters - 1) + QChar(0x2026);
    return first;
}

bool IsJavaRuntimeFailure(const QString& errorLine)
{
    for (const char* words :
         {"Could not create the Java Virtual Machine", "Error occurred during initialization of VM",
          "Could not reserve enough space", "OutOfMemoryError", "Unhandled Java Exception"}) {
        if (errorLine.contains(QLatin1String(words)))
            return true;
    }
    return false;
}

} // namespace EngineMessages
