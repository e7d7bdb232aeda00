/*
 * Finds out which sheet files have to be sent to the broker or removed from it. scan() lists the
 * folders, compares each file's stamp with the entry kept for its folder kind and topic, and
 * returns new contents and removals. The caller answers a change with sent() or dropped(); one
 * left unanswered comes back in a later scan. resend_all() forgets which contents were sent, and
 * settling_until() tells when another scan is worthwhile.
 */
#include "app/sheet_publish/sheet_scan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string_view>
#include <system_error>

#include "base/text.h"

namespace qel {

namespace {

long long nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// Device and inode reveal a file that was replaced by renaming another over it, even when size and
// modification time agree.
SheetScan::Stamp stamp_of(const struct stat& st) {
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
            static_cast<unsigned long long>(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

// The file's whole bytes and its stamp after reading; false when it cannot be read.
bool read_whole(const std::filesystem::path& file, std::string& bytes, SheetScan::Stamp& after) {
    // O_NONBLOCK keeps the open from hanging if a FIFO has taken the file's name since it was
    // checked.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    bytes.clear();
    char buffer[65536];
    bool ok = true;
    // Stops soon after the limit, so a file that keeps growing cannot fill the memory; the caller
    // then finds a size that differs from the stamp.
    while (bytes.size() <= kMaxSheetPayloadBytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    struct stat st {};
    ok = ok && ::fstat(fd, &st) == 0;
    if (ok) after = stamp_of(st);
    ::close(fd);
    return ok;
}

}  // namespace

SheetScan::SheetScan(std::vector<Folder> folders, std::string machine, std::chrono::milliseconds settle)
    : m_folders(std::move(folders)), m_machine(std::move(machine)), m_settle(settle) {}

std::vector<SheetScan::Change> SheetScan::scan(std::vector<std::string>& refused) {
    ++m_scan;
    std::vector<Change> changes;
    const auto now = Clock::now();
    const long long wall_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::vector<SheetKind> unlisted;
    for (const auto& folder : m_folders) {
        std::error_code ec;
        std::filesystem::directory_iterator it(folder.path, ec), end;
        // A folder that cannot be opened, for lack of permission say, must not look like one whose
        // sheets were all deleted; the loop at the end leaves its entries alone.
        if (ec) unlisted.push_back(folder.kind);
        for (; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.size() <= 4 || !iequals(std::string_view(name).substr(name.size() - 4), ".csv")) continue;
            const std::string topic = name.substr(0, name.size() - 4);
            if (!machine_sheet(m_machine, topic)) continue;
            if (!sheet_topic_allowed(topic)) {
                if (m_refused_names.insert(name).second)
                    refused.push_back("sheet '" + it->path().string() +
                                      "': its topic cannot travel over MQTT ('+', '#' or a control character); "
                                      "not published");
                continue;
            }
            // As the folder's readers: a link may lead to a file of the folder, nowhere else.
            if (std::error_code link_ec; it->is_symlink(link_ec)) {
                const auto target = std::filesystem::canonical(it->path(), link_ec);
                if (link_ec || target.parent_path() != std::filesystem::canonical(folder.path, link_ec)) continue;
            }
            struct stat st {};
            if (::stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            Entry& entry = m_entries[{folder.kind, topic}];
            entry.seen = m_scan;
            const Stamp stamp = stamp_of(st);
            if (stamp != entry.stamp) {
                entry.stamp = stamp;
                entry.since = now;
            }
            if (entry.taken == stamp) continue;
            // Settled: unchanged for the settle time, or written that long ago.
            const long long settle_ns = std::chrono::nanoseconds(m_settle).count();
            // The later of the two times counts, because a copy can keep an old modification time
            // but not the change time. With a settle time of 200 ms, a file written 3 s ago is
            // taken in the first scan. A stamp in the future is not old and settles by entry.since
            // instead.
            const bool old = wall_ns - std::max(stamp.modified_ns, stamp.changed_ns) >= settle_ns;
            if (!old && now - entry.since < m_settle) continue;
            if (stamp.size > kMaxSheetPayloadBytes) {
                entry.taken = stamp;
                refused.push_back("sheet '" + it->path().string() + "': " + std::to_string(stamp.size) +
                                  " bytes, more than the limit of " + std::to_string(kMaxSheetPayloadBytes) +
                                  "; not published");
                continue;
            }
            std::string bytes;
            Stamp after;
            if (!read_whole(it->path(), bytes, after)) {
                entry.taken = stamp;  // looked at again once it changes (a mode that lets it be read)
                continue;
            }
            if (after != stamp || bytes.size() != stamp.size) {  // written meanwhile: settle again
                entry.stamp = after;
                entry.since = now;
                continue;
            }
            const size_t hash = std::hash<std::string>{}(bytes);
            // A file rewritten with the same bytes is marked as taken and not sent again, unless
            // resend_all() has cleared the flag.
            if (entry.has_sent_hash && hash == entry.sent_hash) {
                entry.taken = stamp;
                continue;
            }
            entry.pending_hash = hash;
            entry.pending_stamp = stamp;
            changes.push_back({folder.kind, topic, std::move(bytes)});
        }
    }
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const bool listed = std::find(unlisted.begin(), unlisted.end(), it->first.first) == unlisted.end();
        if (it->second.seen == m_scan || !listed) {
            ++it;
        } else if (it->second.on_broker) {
            // The entry stays until sent() or dropped() erases it, so a removal cut off by a lost
            // connection is offered again. An entry that never reached the broker needs no removal
            // and is erased at once.
            changes.push_back({it->first.first, it->first.second, std::nullopt});
            ++it;
        } else {
            it = m_entries.erase(it);
        }
    }
    return changes;
}

void SheetScan::sent(const Change& change) {
    const auto it = m_entries.find({change.kind, change.topic});
    if (it == m_entries.end()) return;
    Entry& entry = it->second;
    if (!change.bytes) {
        m_entries.erase(it);
        return;
    }
    entry.taken = entry.pending_stamp;
    entry.sent_hash = entry.pending_hash;
    entry.has_sent_hash = true;
    entry.on_broker = true;
}

// Gives a content up until the file's stamp changes; sent_hash and on_broker still describe what
// was sent before.
void SheetScan::dropped(const Change& change) {
    const auto it = m_entries.find({change.kind, change.topic});
    if (it == m_entries.end()) return;
    if (change.bytes) it->second.taken = it->second.pending_stamp;
    else m_entries.erase(it);
}

// on_broker is kept, so a sheet deleted while the connection was down still gets its removal
// published.
void SheetScan::resend_all() {
    for (auto& [key, entry] : m_entries) {
        entry.taken.reset();
        entry.has_sent_hash = false;
    }
}

// The earliest time at which a file still open will have settled; it can lie in the past. Entries
// not seen in the last scan are left out, as that scan found no file to wait for.
std::optional<SheetScan::Clock::time_point> SheetScan::settling_until() const {
    std::optional<Clock::time_point> until;
    for (const auto& [key, entry] : m_entries)
        if (entry.seen == m_scan && entry.taken != entry.stamp && (!until || entry.since + m_settle < *until))
            until = entry.since + m_settle;
    return until;
}

}  // namespace qel
