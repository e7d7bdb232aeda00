#include "collection/folder_watch.h"

#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qel {

namespace {

// Every change of an entry, and the folder itself going. Added to what the same folder
// is watched for already, as a parent of one folder may be another watched one.
constexpr uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                              IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_MASK_ADD;
// A folder appearing in the parent, and the parent itself going.
constexpr uint32_t kParent = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_MASK_ADD;
constexpr uint32_t kGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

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
    return std::any_of(m_followed.begin(), m_followed.end(),
                       [&](const Followed& f) { return f.descriptor >= 0 && f.folder == folder; });
}

void FolderWatch::attach(Followed& f) {
    if (f.parent < 0 && f.folder.has_parent_path())
        f.parent = ::inotify_add_watch(m_queue, f.folder.parent_path().c_str(), kParent);
    if (f.descriptor < 0 && local_file_system(f.folder))
        f.descriptor = ::inotify_add_watch(m_queue, f.folder.c_str(), kChanges);
}

bool FolderWatch::watch(const std::filesystem::path& folder) {
    if (m_queue < 0 || folder.empty()) return false;
    auto f = std::find_if(m_followed.begin(), m_followed.end(), [&](const Followed& x) { return x.folder == folder; });
    if (f == m_followed.end()) f = m_followed.insert(m_followed.end(), Followed{folder});
    attach(*f);
    return f->descriptor >= 0;
}

void FolderWatch::detach(int descriptor, bool removed) {
    // The kernel drops a watch of a removed folder itself; a moved one stays on the folder
    // wherever it went, and the path may name another folder now.
    auto drop = [&](int& watch) {
        if (watch < 0) return;
        if (watch != descriptor || !removed) ::inotify_rm_watch(m_queue, watch);
        watch = -1;
    };
    for (Followed& f : m_followed) {
        if (f.parent == descriptor) {  // a folder above it went: so did its path's folder
            drop(f.parent);
            drop(f.descriptor);
        } else if (f.descriptor == descriptor) {
            drop(f.descriptor);
        }
    }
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
            // A lost queue (overflow) leaves the watches as they are; only this answer is lost.
            if (event.wd >= 0 && (event.mask & kGone))
                detach(event.wd, (event.mask & (IN_IGNORED | IN_DELETE_SELF)) != 0);
        }
    }
    // Whatever now stands at a followed path is watched before anything is looked at.
    if (!quiet)
        for (Followed& f : m_followed) attach(f);
    return quiet;
}

}  // namespace qel
