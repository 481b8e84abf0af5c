/*
 * Keeps one string behind one mutex; Read returns a copy made under the lock, so no caller holds a
 * reference to it.
 */
#include "CompletionMessage.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex& Lock()
{
    static QMutex mutex;
    return mutex;
}
QString& Text()
{
    static QString text;
    return text;
}
} // namespace

namespace CompletionMessage {

void Clear()
{
    QMutexLocker locker(&Lock());
    Text().clear();
}

void Set(const QString& text)
{
    QMutexLocker locker(&Lock());
    Text() = text;
}

QString Read()
{
    QMutexLocker locker(&Lock());
    return Text();
}

} // namespace CompletionMessage
