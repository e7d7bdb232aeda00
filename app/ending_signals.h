// The signals that end the plant's small programs: blocked in the calling thread, and so in
// every thread it starts after, so that only the place that waits for them takes them.
#pragma once

#include <signal.h>

namespace qel {

// SIGTERM and SIGINT, blocked; the set to wait for them with.
inline sigset_t block_ending_signals() {
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    return ending;
}

}  // namespace qel
