#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/archive.h"
#include "services/error_display.h"
#include "services/event_queue.h"
#include "services/host_paths.h"
#include "services/language.h"
#include "services/messages.h"
#include "services/project.h"
#include "services/project_paths.h"
#include "services/trace.h"
#include "services/variables.h"
#include "support/temp_project.h"

namespace qel {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

TEST(EventQueue, EventsPostedWhileProcessingWaitForTheNextRound) {
    EventQueue q;
    std::vector<int> ran;
    q.post([&] {
        ran.push_back(1);
        q.post([&] { ran.push_back(3); });
    });
    q.post([&] { ran.push_back(2); });
    q.process_pending();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_FALSE(q.empty());
    q.DoEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(EventQueue, DoEventsInsideAnEventRunsWhatWasPending) {
    EventQueue q;
    std::vector<int> ran;
    q.post([&] {
        ran.push_back(1);
        q.DoEvents();  // a handler lets pending events run
        ran.push_back(10);
    });
    q.post([&] { ran.push_back(2); });
    q.settle();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 10}));
}

TEST(EventQueue, SettleIsBoundedAgainstAFeedbackLoop) {
    EventQueue q;
    long runs = 0;
    std::function<void()> loop = [&] {
        ++runs;
        q.post(loop);
    };
    q.post(loop);
    EXPECT_FALSE(q.settle());
    EXPECT_EQ(runs, static_cast<long>(EventQueue::kSettleLimit));
    EXPECT_FALSE(q.empty());
}

TEST(EventQueue, EventsRunOnceInPostingOrderWhateverTheirSize) {
    // Small events are held in place, large ones elsewhere; the queue keeps its slots in
    // a ring that grows while events wait. Running the first events early moves the
    // ring's start, so the later ones wrap around its end.
    struct Case {
        const char* name;
        int events;
        int run_after;  // the pending events run once after this many posts (0: never)
    };
    const Case cases[] = {
        {"a few", 3, 0},
        {"more than the first ring", 20, 0},
        {"wrapping", 12, 6},
        {"wrapping, then growing", 40, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventQueue q;
        std::vector<int> ran;
        const std::array<char, 200> large{};  // too large to be held in place
        auto keep = std::make_shared<int>(0);
        for (int i = 0; i < c.events; ++i) {
            if (i % 3 == 0) q.post([&ran, i, large] { ran.push_back(i + large[0]); });
            else if (i % 3 == 1) q.post([&ran, i, keep] { ran.push_back(i + *keep); });
            else q.post(std::function<void()>([&ran, i] { ran.push_back(i); }));
            if (i + 1 == c.run_after) q.process_pending();
        }
        q.post(std::function<void()>());  // an empty one is an event that does nothing
        EXPECT_EQ(q.pending(), static_cast<size_t>(c.events - static_cast<int>(ran.size()) + 1));
        EXPECT_TRUE(q.settle());
        std::vector<int> expected(static_cast<size_t>(c.events));
        for (int i = 0; i < c.events; ++i) expected[static_cast<size_t>(i)] = i;
        EXPECT_EQ(ran, expected);
        EXPECT_TRUE(q.empty());
        EXPECT_EQ(keep.use_count(), 1) << "a run event lets go of what it held";
    }
}

TEST(EventQueue, AThrowingEventDoesNotStopTheQueue) {
    EventQueue q;
    std::string failure;
    q.on_failure = [&](const std::string& what) { failure = what; };
    bool later = false;
    q.post([] { raise(err::Overflow); });
    q.post([&] { later = true; });
    EXPECT_TRUE(q.settle());
    EXPECT_TRUE(later);
    EXPECT_EQ(failure, "Overflow");
}

}  // namespace
}  // namespace qel
