// Another process that takes a folder's lock (as the panel's writers take it) and keeps
// it until the holder goes.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace qel::testing {

class FolderLockHolder {
public:
    explicit FolderLockHolder(const std::filesystem::path& folder) {
        int ready[2];
        if (pipe(ready) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            const char locked = fd >= 0 && flock(fd, LOCK_EX) == 0;
            if (write(ready[1], &locked, 1) != 1) _exit(1);
            sleep(60);  // far longer than a bounded wait, so a writer that waits for it shows
            _exit(0);
        }
        close(ready[1]);
        char locked = 0;
        m_locked = m_pid > 0 && read(ready[0], &locked, 1) == 1 && locked == 1;
        close(ready[0]);
    }
    ~FolderLockHolder() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    FolderLockHolder(const FolderLockHolder&) = delete;
    FolderLockHolder& operator=(const FolderLockHolder&) = delete;
    [[nodiscard]] bool locked() const { return m_locked; }

private:
    pid_t m_pid = -1;
    bool m_locked = false;
};

}  // namespace qel::testing
