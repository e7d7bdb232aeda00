#include "collection/folder_watch.h"

#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace qel {

namespace {

// Every change of an entry, and the folder itself going. Added to what the same folder
// is watched for already, as it may be the parent of another followed folder.
constexpr uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                              IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_MASK_ADD;
// An entry appearing in the parent, and the parent itself going.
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
    if (f.descriptor >= 0) return;
    auto add = [&] {
        if (local_file_system(f.folder)) f.descriptor = ::inotify_add_watch(m_queue, f.folder.c_str(), kChanges);
        return f.descriptor >= 0;
    };
    std::error_code ec;
    if (!add() && f.parent < 0 && f.folder.has_parent_path() && !std::filesystem::exists(f.folder, ec)) {
        f.parent = ::inotify_add_watch(m_queue, f.folder.parent_path().c_str(), kParent);
        add();  // it may have come before the parent was watched
    }
    if (f.descriptor >= 0) release(f.parent);
}

void FolderWatch::release(int& descriptor) {
    if (descriptor < 0) return;
    const int watch = std::exchange(descriptor, -1);
    // One watch stands for a folder however many follow it.
    if (std::none_of(m_followed.begin(), m_followed.end(),
                     [&](const Followed& f) { return f.descriptor == watch || f.parent == watch; }))
        ::inotify_rm_watch(m_queue, watch);
}

bool FolderWatch::watch(const std::filesystem::path& folder) {
    if (m_queue < 0 || folder.empty()) return false;
    auto f = std::find_if(m_followed.begin(), m_followed.end(), [&](const Followed& x) { return x.folder == folder; });
    if (f == m_followed.end()) f = m_followed.insert(m_followed.end(), Followed{folder});
    attach(*f);
    return f->descriptor >= 0;
}

void FolderWatch::detach(int descriptor, bool removed) {
    for (Followed& f : m_followed)
        for (int* watch : {&f.descriptor, &f.parent})
            if (*watch == descriptor) *watch = -1;
    // The kernel drops the watch of a removed folder itself; a moved one stays on the folder
    // wherever it went, while the path may name another folder now.
    if (!removed) ::inotify_rm_watch(m_queue, descriptor);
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
    // What now stands at a followed path is watched before the caller looks at anything.
    if (!quiet)
        for (Followed& f : m_followed) attach(f);
    return quiet;
}

}  // namespace qel
