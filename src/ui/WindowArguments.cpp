#include "WindowArguments.h"

#include <QCoreApplication>

namespace WindowArguments {

Parsed Parse(const QStringList& arguments)
{
    Parsed parsed;
    bool options = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments.at(i);
        if (options && word == QLatin1String("--")) {
            options = false;
            continue;
        }
        QString task;
        if (options && word == QLatin1String("--task") && i + 1 < arguments.size())
            task = arguments.at(++i);
        else if (options && word.startsWith(QLatin1String("--task=")))
            task = word.mid(7);
        else {
            parsed.paths << word;
            continue;
        }
        parsed.operation = Operations::FromVerb(task);
        if (!parsed.operation)
            parsed.error = QCoreApplication::translate(
                               "WindowArguments", "未知的任务：%1（可以是 protect、change 或 unprotect）")
                               .arg(task);
    }
    return parsed;
}

} // namespace WindowArguments
