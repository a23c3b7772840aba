// Alarm and game-speed built-ins: the alarms of the calling instance and the frame clock's
// target rate in both units.
#include "runner/core/instances/instance.h"
#include "runner/run/frame/frame_tick.h"
#include "tests/lib/lib_test_util.h"

namespace {

// Checks the alarm and game-speed built-ins by calling them by name and reading the results back.
// The alarm calls act on whatever self points to, here a local instance, while the speed calls act
// on the global g_FrameClock. That clock outlives a test, so TearDown sets its rate to 0 before
// the base fixture is torn down.
class AlarmSpeedTest : public LibTest {
  protected:
    void TearDown() override {
        g_FrameClock.SetFPS(0);
        LibTest::TearDown();
    }
};

TEST_F(AlarmSpeedTest, AlarmsOfSelfWithinTwelve) {
    CInstance instance(0, 0, 100000, -1, false);
    self = &instance;
    Call("alarm_set", 3, 25);
    // The fraction is dropped toward zero, so -1.9 reads back as -1; rounding or flooring would
    // give -2.
    Call("alarm_set", 11, -1.9);
    Call("alarm_set", 12, 7);
    Call("alarm_set", -1, 7);
    EXPECT_EQ(Number("alarm_get", 3), 25);
    EXPECT_EQ(Number("alarm_get", 11), -1);
    for (int index : {12, -1})
        EXPECT_EQ(Number("alarm_get", index), -1) << index;
    for (int32_t i = 0; i < INSTANCE_ALARM_COUNT; ++i) {
        if (i != 3 && i != 11) {
            EXPECT_EQ(instance.GetAlarm(i), -1) << i;
        }
    }
    // Without an instance there are no alarms.
    self = nullptr;
    Call("alarm_set", 3, 1);
    EXPECT_EQ(Number("alarm_get", 3), -1);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(AlarmSpeedTest, SpeedInFramesPerSecondOrMicrosecondsPerFrame) {
    struct Case {
        double value;
        int type;
        double fps, microseconds;
    };
    const Case cases[] = {
        {30, 0, 30, 1000000.0 / 30},
        {16666, 1, 1000000.0 / 16666, 16666},
        {0, 1, 0, 0},
        {0, 5, 0, 0},
    };
    for (const Case& c : cases) {
        g_FrameClock.SetFPS(60);
        Call("game_set_speed", c.value, c.type);
        EXPECT_DOUBLE_EQ(Number("game_get_speed", 0), c.fps) << c.value << " " << c.type;
        EXPECT_DOUBLE_EQ(Number("game_get_speed", 1), c.microseconds) << c.value << " " << c.type;
    }
    g_FrameClock.SetFPS(60);
    // A nonzero value with unit 2 leaves the rate at 60, whereas the table row with value 0 and
    // unit 5 does set it to 0.
    Call("game_set_speed", 20, 2);
    EXPECT_EQ(Number("game_get_speed", 0), 60);
    Call("game_set_speed", -1, 0);
    EXPECT_EQ(TakeError(), "game_set_speed() - game time can't run backwards");
    EXPECT_EQ(Number("game_get_speed", 0), 60);
}

} // namespace
