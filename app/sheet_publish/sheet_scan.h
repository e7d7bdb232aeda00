// The sheets of one machine in its folders, seen whole: a file is taken once its size and
// times have stood still for the settle time (or were already that old), and read again
// when they changed while it was read, so a file still being written is never taken half.
//
// FIXME: a sheet removed while no publisher ran stays on the broker: the example ACL lets a
// publisher read nothing, so it cannot learn what the broker still holds.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "collection/plant_link.h"

namespace qel {

class SheetScan {
public:
    using Clock = std::chrono::steady_clock;

    struct Folder {
        std::filesystem::path path;
        SheetKind kind = SheetKind::live;
    };
    // What the broker should learn: a sheet's whole bytes, or that it is gone (no bytes).
    struct Change {
        SheetKind kind = SheetKind::live;
        std::string topic;
        std::optional<std::string> bytes;
    };

    SheetScan(std::vector<Folder> folders, std::string machine, std::chrono::milliseconds settle);

    // Looks at the folders: every sheet of the machine that settled with bytes other than
    // those last sent, and every sheet sent before that is gone. Refused sheets (a topic
    // the link cannot carry, a file over the payload limit) are told to `refused`, once
    // for each state of the file. A folder that cannot be listed loses no sheet.
    [[nodiscard]] std::vector<Change> scan(std::vector<std::string>& refused);
    // The broker has the change now.
    void sent(const Change& change);
    // The change could not be sent: the file is looked at again once it changes.
    void dropped(const Change& change);
    // The broker may have lost everything (a new connection): every sheet is sent again.
    void resend_all();
    // When a sheet still settling is to be looked at again.
    [[nodiscard]] std::optional<Clock::time_point> settling_until() const;

    struct Stamp {
        unsigned long long device = 0, inode = 0, size = 0;
        long long modified_ns = 0, changed_ns = 0;
        bool operator==(const Stamp&) const = default;
    };

private:
    struct Entry {
        Stamp stamp;                 // as last seen
        Clock::time_point since;     // when it was first seen so
        std::optional<Stamp> taken;  // the state whose bytes were sent, refused or unreadable
        size_t sent_hash = 0;        // of the bytes the broker has, when has_sent_hash
        bool has_sent_hash = false;
        bool on_broker = false;  // bytes were sent and no removal since
        Stamp pending_stamp;     // of the change handed out last, until sent()
        size_t pending_hash = 0;
        unsigned long seen = 0;  // the scan that last found it
    };
    using Key = std::pair<SheetKind, std::string>;

    std::vector<Folder> m_folders;
    std::string m_machine;
    std::chrono::milliseconds m_settle;
    std::map<Key, Entry> m_entries;
    std::set<std::string> m_refused_names;  // file names already told to be refused
    unsigned long m_scan = 0;
};

}  // namespace qel
