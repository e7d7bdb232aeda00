#include "collection/folder_watch.h"

#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qel {

namespace {

// Every change of an entry, and the folder itself going.
constexpr uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                              IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// File systems whose every change passes through this machine's kernel.
bool local_file_system(const std::filesystem::path& folder) {
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) return false;
    constexpr unsigned long kLocal[] = {
        0xEF53,      // ext2, ext3, ext4
        0x58465342,  // xfs
        0x9123683E,  // btrfs
        0x01021994,  // tmpfs
        0xF2F52010,  // f2fs
        0x3153464A,  // jfs
        0x4D44,      // vfat
        0x2011BAB0,  // exfat
    };
    const auto type = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFul;
    return std::find(std::begin(kLocal), std::end(kLocal), type) != std::end(kLocal);
}

}  // namespace

FolderWatch::FolderWatch() : m_queue(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderWatch::~FolderWatch() {
    if (m_queue >= 0) ::close(m_queue);
}

bool FolderWatch::watching(const std::filesystem::path& folder) const {
    return std::any_of(m_watched.begin(), m_watched.end(), [&](const Watched& w) { return w.folder == folder; });
}

bool FolderWatch::watch(const std::filesystem::path& folder) {
    if (watching(folder)) return true;
    if (m_queue < 0 || folder.empty() || !local_file_system(folder)) return false;
    const int descriptor = ::inotify_add_watch(m_queue, folder.c_str(), kChanges);
    if (descriptor < 0) return false;
    // The same folder under another name shares the descriptor; either name may go first.
    m_watched.push_back({folder, descriptor});
    return true;
}

bool FolderWatch::quiet() {
    if (m_queue < 0) return false;
    bool quiet = true;
    alignas(inotify_event) char buffer[4096];
    while (true) {
        const ssize_t n = ::read(m_queue, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;  // the queue is empty
        if (n <= 0) return false;
        quiet = false;
        for (ssize_t at = 0; at < n;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            at += static_cast<ssize_t>(sizeof event + event.len);
            // Gone or moved away: the path may name another folder now. A lost queue
            // (overflow) leaves the watches as they are; only this answer is lost.
            if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                const int gone = event.wd;
                if (!(event.mask & IN_IGNORED)) ::inotify_rm_watch(m_queue, gone);
                std::erase_if(m_watched, [gone](const Watched& w) { return w.descriptor == gone; });
            }
        }
    }
    return quiet;
}

}  // namespace qel
