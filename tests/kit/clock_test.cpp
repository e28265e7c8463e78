// The system's clock and Sleep, as Plinoa's frame limiter uses them.
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/KitFixture.h"

#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <string>

namespace {

double ThreadCpuMs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

class RealClock : public support::HeadlessKitTest {
protected:
    void BeforeStart() override { kit_test::UseRealClock(true); }
};

// Sleep(n) lasts until the clock shows n more than at the call, never less, and
// the thread sleeps meanwhile instead of spinning on the clock.
TEST_F(RealClock, SleepReachesItsMillisecondWithoutSpinning) {
    const double cpuBefore = ThreadCpuMs();
    int slept = 0;
    for (unsigned n : {1u, 2u, 5u, 16u, 17u, 17u, 16u, 17u, 17u, 16u}) {
        const int before = GetMillisecondCount();
        Sleep(n);
        EXPECT_GE(GetMillisecondCount() - before, int(n)) << "Sleep(" << n << ") woke early";
        slept += int(n);
    }
    EXPECT_LT(ThreadCpuMs() - cpuBefore, slept / 4.0);
}

TEST_F(RealClock, ClockCountsMillisecondsFromStart) {
    const int a = GetMillisecondCount();
    EXPECT_GE(a, 1000);
    EXPECT_LT(a, 1000 + 60000);
    usleep(30000);
    const int b = GetMillisecondCount();
    EXPECT_GE(b - a, 30);
}

}  // namespace
