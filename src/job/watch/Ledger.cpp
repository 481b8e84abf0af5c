/*
 * Turns ledger records into JSON lines and back, and answers questions about them from memory.
 * Load reads the file into two lookups, records by path and names of copies; Append writes a line
 * to the disk and then feeds the same lookups through Take. Load has to come before the first
 * question or Append, because it empties both lookups and fills them from the file alone.
 */
#include "Ledger.h"

#include "FileOps.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace Watching {

QByteArray LineOf(const LedgerRecord& r)
{
    // Size and time are written as strings: a number read as a double is exact only up to 2^53,
    // about 9.0e15, which a nanosecond time counted from 1970 exceeds.
    const QJsonObject object{{QStringLiteral("path"), r.path},
                             {QStringLiteral("size"), QString::number(r.size)},
                             {QStringLiteral("modified"), QString::number(r.modifiedNs)},
                             {QStringLiteral("sha256"), QString::fromLatin1(r.digest)},
                             {QStringLiteral("outcome"), r.outcome},
                             {QStringLiteral("copy"), r.copy}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<LedgerRecord> RecordOf(QByteArrayView line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    for (const char* key : {"path", "size", "modified", "sha256", "outcome", "copy"}) {
        if (!o.value(QLatin1String(key)).isString())
            return std::nullopt;
    }
    bool sizeOk = false;
    bool timeOk = false;
    LedgerRecord r;
    r.path = o.value(QStringLiteral("path")).toString();
    r.size = o.value(QStringLiteral("size")).toString().toLongLong(&sizeOk);
    r.modifiedNs = o.value(QStringLiteral("modified")).toString().toLongLong(&timeOk);
    r.digest = o.value(QStringLiteral("sha256")).toString().toLatin1();
    r.outcome = o.value(QStringLiteral("outcome")).toString();
    r.copy = o.value(QStringLiteral("copy")).toString();
    // A SHA-256 digest is 32 bytes, so 64 hex digits. Only `copy` may be empty.
    if (!sizeOk || !timeOk || r.path.isEmpty() || r.digest.size() != 64 || r.outcome.isEmpty())
        return std::nullopt;
    return r;
}

bool Ledger::Load(QString& error)
{
    m_byPath.clear();
    m_copies.clear();
    QFile file(m_file);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (const std::optional<LedgerRecord> record = RecordOf(line))
            Take(*record);
    }
    return true;
}

void Ledger::Take(const LedgerRecord& record)
{
    m_byPath[record.path].append(record);
    if (!record.copy.isEmpty())
        m_copies.insert(record.copy, true);
}

const LedgerRecord* Ledger::Latest(const QString& path) const
{
    const auto found = m_byPath.constFind(path);
    // The pointer reaches into m_byPath, so it holds only until the next Load or Append.
    return found == m_byPath.constEnd() || found->isEmpty() ? nullptr : &found->last();
}

bool Ledger::Done(const QString& path, const QByteArray& digest) const
{
    const auto found = m_byPath.constFind(path);
    if (found == m_byPath.constEnd())
        return false;
    // Every record of the path counts, not just the last: a file changed from A to B and back to A
    // is done.
    return std::any_of(found->begin(), found->end(),
                       [&](const LedgerRecord& r) { return r.digest == digest; });
}

bool Ledger::CopyRecorded(const QString& copy) const
{
    return m_copies.contains(copy);
}

bool Ledger::Append(const LedgerRecord& record, QString& error)
{
    QFile file(m_file);
    // A line of a killed run may lack its end: a new line starts on its own.
    const bool startsLine = file.size() == 0 || [&] {
        // If the last byte cannot be read, a line end is added anyway; the blank line this may
        // leave is skipped by Load.
        QFile tail(m_file);
        return tail.open(QIODevice::ReadOnly) && tail.seek(tail.size() - 1) && tail.read(1) == "\n";
    }();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        error = file.errorString();
        return false;
    }
    const QByteArray line = (startsLine ? QByteArray() : QByteArray("\n")) + LineOf(record) + '\n';
    // The lookups follow only once the line is synced, so a record that could not be written does
    // not count as done.
    if (file.write(line) != line.size() || !file.flush() || !FileOps::SyncHandle(file.handle()).ok()) {
        error = file.errorString();
        return false;
    }
    Take(record);
    return true;
}

} // namespace Watching
