#include "EngineMessages.h"

#include <QList>
#include <QStringList>

namespace EngineMessages {

void KeepErrors(QByteArray& kept, QByteArrayView more)
{
    kept.append(more);
    if (kept.size() > KeptBytes)
        kept = kept.left(KeptHeadBytes) + '\n' + kept.right(KeptBytes - KeptHeadBytes - 1);
}

QString FirstErrorLine(QByteArrayView errorOutput)
{
    constexpr int MaxCharacters = 300;
    const QString text = QString::fromUtf8(errorOutput);
    QStringList said;
    QString first;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("Picked up ")))
            continue;
        if (line.startsWith(QLatin1String("Error:"))) {
            first = line.mid(6).trimmed();
            break;
        }
        said << line;
    }
    if (first.isEmpty() && !said.isEmpty()) {
        first = said.first();
        if (first.endsWith(QLatin1Char(':')) && said.size() > 1)
            first += QLatin1Char(' ') + said.at(1);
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
