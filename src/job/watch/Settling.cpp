/*
 * Remembers for each path its last sighting and since when it has looked that way, and passes a
 * file once that time reaches the settle time.
 */
#include "Settling.h"

#include <algorithm>

namespace Watching {

std::chrono::milliseconds SettleFor(std::chrono::milliseconds settle, bool settleChosen, bool writersUnseen,
                                    std::chrono::milliseconds unseenWriters)
{
    return writersUnseen && !settleChosen ? std::max(settle, unseenWriters) : settle;
}

bool Settling::Settled(const QString& path, const Sighting& seen, Clock::time_point now)
{
    return Settled(path, seen, now, m_settle);
}

bool Settling::Settled(const QString& path, const Sighting& seen, Clock::time_point now,
                       std::chrono::milliseconds settle)
{
    auto found = m_since.find(path);
    if (found == m_since.end() || !found->seen.sameFileAs(seen)) {
        // A first or changed sighting starts the time over, so even a settle time of zero takes
        // two scans.
        m_since.insert(path, {seen, now});
        return false;
    }
    // An unknown answer counts as not open: time alone then decides.
    if (seen.openForWriting.value_or(false)) {
        found->from = now; // a writer that has not written for a while may still write
        return false;
    }
    return now - found->from >= settle;
}

void Settling::KeepOnly(const QSet<QString>& present)
{
    for (auto it = m_since.begin(); it != m_since.end();) {
        if (present.contains(it.key()))
            ++it;
        else
            it = m_since.erase(it);
    }
}

} // namespace Watching
