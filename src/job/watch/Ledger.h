// What a watched folder's job has done, kept in the work folder so that a restart neither repeats
// nor misses a file: one JSON line per file done (its path below the watched folder, size, time,
// digest, outcome and copy), appended and flushed as each is done.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace Watching {

struct LedgerRecord
{
    QString path; // below the watched folder
    qint64 size = 0;
    qint64 modifiedNs = 0;
    QByteArray digest; // SHA-256 of the bytes done, in hex
    QString outcome;   // the outcome's keyword, as the report writes it
    QString copy;      // the copy's path below the output folder; empty when none was written
    friend bool operator==(const LedgerRecord&, const LedgerRecord&) = default;
};

// One record as its line (without the line end), and back; nothing for a line that is not one
// (a line cut short by a killed program).
QByteArray LineOf(const LedgerRecord& record);
std::optional<LedgerRecord> RecordOf(QByteArrayView line);

class Ledger
{
public:
    explicit Ledger(QString file) : m_file(std::move(file)) {}

    // Reads what earlier runs recorded; lines that are no record are skipped. False, with why,
    // when the file exists and cannot be read.
    bool Load(QString& error);
    // The last record of `path`, or none.
    const LedgerRecord* Latest(const QString& path) const;
    // True when `path` was done with exactly these bytes, whatever came of it.
    bool Done(const QString& path, const QByteArray& digest) const;
    // Every copy name recorded below the output folder.
    bool CopyRecorded(const QString& copy) const;
    // Adds a record and flushes it to the disk; false, with why, when it could not be.
    bool Append(const LedgerRecord& record, QString& error);

    const QString& file() const { return m_file; }

private:
    void Take(const LedgerRecord& record);

    QString m_file;
    QHash<QString, QList<LedgerRecord>> m_byPath;
    QHash<QString, bool> m_copies;
};

} // namespace Watching
