// When a file in a watched folder is whole: the same size, time and file for a settle time, and
// no program writing to it. Pure: what each scan saw goes in, the files to do come out.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

namespace Watching {

using Clock = std::chrono::steady_clock;

// What one scan saw of a file.
struct Sighting
{
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    // Some program has it open for writing; nothing when the system cannot tell.
    std::optional<bool> openForWriting;
    bool sameFileAs(const Sighting& o) const
    {
        return size == o.size && modifiedNs == o.modifiedNs && inode == o.inode;
    }
};

// How long a file must stay the same: where a writer on another machine goes unseen (a share, FUSE),
// no open writer can be told and a pause is no end, so at least `unseenWriters`, unless the user
// chose the settle time.
std::chrono::milliseconds SettleFor(std::chrono::milliseconds settle, bool settleChosen, bool writersUnseen,
                                    std::chrono::milliseconds unseenWriters);

class Settling
{
public:
    explicit Settling(std::chrono::milliseconds settle) : m_settle(settle) {}

    // Records `seen` at `now`; true once the file has looked the same since at least `settle`
    // ago and no program has it open for writing.
    bool Settled(const QString& path, const Sighting& seen, Clock::time_point now);
    // The same with a settle time of the file's own.
    bool Settled(const QString& path, const Sighting& seen, Clock::time_point now,
                 std::chrono::milliseconds settle);
    // Files no longer seen are forgotten, so that one put back starts its settle time again.
    void KeepOnly(const QSet<QString>& present);
    void Forget(const QString& path) { m_since.remove(path); }
    // True while a file seen is still settling: the next scan should come soon.
    bool AnySettling() const { return !m_since.isEmpty(); }

private:
    struct Since
    {
        Sighting seen;
        Clock::time_point from;
    };
    std::chrono::milliseconds m_settle;
    QHash<QString, Since> m_since;
};

} // namespace Watching
