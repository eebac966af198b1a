#include "platform/ScreenSaver.h"

#include "tests/support/SessionBus.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

class ScreenSaver : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Bus.Running()) << "dbus-daemon did not start"; }
    TPrivateSessionBus Bus;
    TFakeScreenSaver Service;
};

TEST_F(ScreenSaver, OneHoldWhileWantedReleasedWithItsCookie) {
    ASSERT_TRUE(Service.Offer(Bus));
    HoldOffScreenSaver(true);
    HoldOffScreenSaver(true);  // a second sweep start while holding asks nothing more
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Service.Inhibits.empty(); }));
    EXPECT_TRUE(ScreenSaverHeldOff());
    HoldOffScreenSaver(false);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Service.UnInhibits.empty(); }));
    ASSERT_TRUE(Service.AllArrived());
    EXPECT_EQ(Service.Inhibits, std::vector<uint>{100});
    EXPECT_EQ(Service.UnInhibits, std::vector<uint>{100});
    EXPECT_FALSE(ScreenSaverHeldOff());

    // Held again: a new hold with the desktop's new cookie.
    HoldOffScreenSaver(true);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Service.Inhibits.size() == 2; }));
    HoldOffScreenSaver(false);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Service.UnInhibits.size() == 2; }));
    EXPECT_EQ(Service.UnInhibits[1], 101u);
}

TEST_F(ScreenSaver, ReleasedBeforeTheDesktopAnsweredIsReleasedWhenItAnswers) {
    ASSERT_TRUE(Service.Offer(Bus));
    HoldOffScreenSaver(true);
    HoldOffScreenSaver(false);  // a sweep that ended at once
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Service.UnInhibits.empty(); }));
    ASSERT_TRUE(Service.AllArrived());
    EXPECT_EQ(Service.Inhibits, std::vector<uint>{100});
    EXPECT_EQ(Service.UnInhibits, std::vector<uint>{100});
    EXPECT_FALSE(ScreenSaverHeldOff());
}

TEST_F(ScreenSaver, SessionWithoutTheServiceHoldsNothing) {
    HoldOffScreenSaver(true);
    EXPECT_TRUE(ProcessEventsUntil([] { return !ScreenSaverHeldOff(); }));
    HoldOffScreenSaver(false);
    EXPECT_FALSE(ScreenSaverHeldOff());
}

TEST(ScreenSaverWithoutBus, NothingHappens) {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    QTemporaryDir runtime;  // a runtime folder without the session's bus socket
    setenv("XDG_RUNTIME_DIR", runtime.path().toUtf8().constData(), 1);
    HoldOffScreenSaver(true);
    EXPECT_FALSE(ScreenSaverHeldOff());
    HoldOffScreenSaver(false);
    EXPECT_FALSE(ScreenSaverHeldOff());
}

}  // namespace
