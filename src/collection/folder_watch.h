// Tells whether anything in a few folders may have changed since it was last asked,
// without touching the file system: the kernel queues a note of every change of an
// entry of a watched folder before the call that made it returns, so an empty queue
// means nothing changed since the queue was last emptied.
//
// It answers for local file systems only (a change made on another machine of a
// network share leaves no note), for entries of the folder itself (not of folders in
// it) and for files reached by one name (a file with more hard links can be written
// through another folder). Everything else is for the caller to look at itself.
//
// A folder is followed by its path: while none stands there (not made yet, removed,
// renamed away) its parent is watched, so that the folder put in its place is watched as
// soon as the note of it is read.
#pragma once

#include <filesystem>
#include <vector>

namespace qel {

class FolderWatch {
public:
    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches the folder from now on, if it exists on a local file system; false when it
    // cannot be watched now (not there, elsewhere, out of watches), to be tried again later.
    bool watch(const std::filesystem::path& folder);
    [[nodiscard]] bool watching(const std::filesystem::path& folder) const;
    // True when no entry of a watched folder changed since the last call and every watch
    // still holds; empties the queue either way. A watched folder that was renamed or
    // removed is watched no longer, until a folder appears at its path.
    bool quiet();
    // Readable while a change is queued (-1 when nothing can be watched): a front end's one
    // trigger to look again; quiet() empties it.
    [[nodiscard]] int descriptor() const { return m_queue; }

private:
    struct Followed {
        std::filesystem::path folder;
        int descriptor = -1;  // of the folder's watch, -1 while it has none
        int parent = -1;      // of its parent's watch, while the folder has none
    };
    // Watches the folder if one stands at its path now, else its parent.
    void attach(Followed& f);
    // A watch that went (moved, removed): the folder or the parent it was of is watched no longer.
    void detach(int descriptor, bool removed);
    void release(int& descriptor);
    int m_queue = -1;
    std::vector<Followed> m_followed;
};

}  // namespace qel
