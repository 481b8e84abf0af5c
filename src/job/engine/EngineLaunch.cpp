#include "EngineLaunch.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace EngineLaunch {

Plan PlanArguments(const EngineCommand& command, const std::function<bool(const QString& folder)>& openFolder)
{
    Plan plan;
    QHash<QString, int> slotOf;
    for (const EngineArgument& argument : command) {
        QByteArray bytes;
        switch (argument.kind) {
        case EngineArgument::Kind::OwnerPassword:
        case EngineArgument::Kind::UserPassword:
        case EngineArgument::Kind::CurrentPassword:
            plan.answers.push_back({argument.kind, argument.text.toUtf8()});
            bytes = "PROMPT";
            break;
        case EngineArgument::Kind::Path: {
            const QFileInfo file(argument.text);
            const QString folder = file.path();
            if (!slotOf.contains(folder) && plan.folders.size() < MaxFolders && openFolder(folder)) {
                slotOf.insert(folder, FirstFolderDescriptor + int(plan.folders.size()));
                plan.folders << folder;
            }
            bytes = slotOf.contains(folder)
                        ? FolderDescriptorPrefix + QByteArray::number(slotOf.value(folder)) + '/' +
                              QFile::encodeName(file.fileName())
                        : QFile::encodeName(argument.text);
            break;
        }
        case EngineArgument::Kind::Program:
            bytes = QFile::encodeName(argument.text);
            break;
        case EngineArgument::Kind::Word:
            bytes = argument.text.toUtf8();
            break;
        }
        plan.arguments.push_back(bytes);
    }
    return plan;
}

std::vector<QByteArray> Environment(const std::vector<QByteArray>& inherited, const QStringList& extra)
{
    QList<QByteArray> replaced{"LC_ALL"};
    for (const QString& entry : extra)
        replaced << entry.section(QLatin1Char('='), 0, 0).toUtf8();
    std::vector<QByteArray> env;
    for (const QByteArray& entry : inherited) {
        if (!replaced.contains(entry.left(entry.indexOf('='))))
            env.push_back(entry);
    }
    env.emplace_back("LC_ALL=C.UTF-8");
    for (const QString& entry : extra)
        env.push_back(entry.toUtf8());
    return env;
}

std::vector<char*> Pointers(std::vector<QByteArray>& strings)
{
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (QByteArray& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace EngineLaunch
