// Gestures on a fake clock: taps and double taps with and without counting, holds and drags,
// flicks, pinches and rotations, instance and global events.
#include "tests/input/input_fixture.h"

#include "runner/input/gesture.h"
#include "tests/core/manual_clock.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr int32_t kGesture = 2;
constexpr int64_t kMs = 1000;

using Strings = std::vector<std::string>;

// The number after "key=" in a logged line.
double Field(const std::string& line, const char* key) {
    const size_t at = line.find(std::string(key) + "=");
    return at == std::string::npos ? std::nan("")
                                   : std::stod(line.substr(at + std::strlen(key) + 1));
}

class Gestures : public InputTest {
  protected:
    ManualClock clock;
    ScopedClock scoped{&clock};

    void SetUp() override {
        InputTest::SetUp();
        g_GestureSettings = GestureSettings();
        Make(kGesture, 100, 100);
    }
    // One frame at the time.
    void At(int64_t ms) {
        clock.Set(ms * kMs);
        Frame();
    }
    void Press(int32_t x, int32_t y) {
        Move(x, y);
        Button(OsMouseButton::Left, true, x, y);
    }
    void Release(int32_t x, int32_t y) { Button(OsMouseButton::Left, false, x, y); }
    // The gesture events logged, without the ones of the kinds left out.
    Strings Take(std::initializer_list<int32_t> only = {}) {
        Strings kept;
        for (const std::string& line : TakeLog()) {
            if (line.rfind("13.", 0) != 0) continue;
            const int32_t subtype = std::stoi(line.substr(3)) % 64;
            bool wanted = only.size() == 0;
            for (int32_t k : only)
                wanted = wanted || k == subtype;
            if (wanted) kept.push_back(line);
        }
        return kept;
    }
};

TEST_F(Gestures, TapsAndDoubleTapsWithTapCount) {
    Press(105, 105);
    At(0);
    EXPECT_EQ(Take(), Strings{});
    Release(105, 105);
    At(30);
    EXPECT_EQ(Take(), (Strings{"13.0 i100000 tapcount=1", "13.64 i100000 tapcount=1"}))
        << "a tap in the frame of the release";
    Press(106, 105);
    At(60);
    Release(106, 105);
    At(90);
    EXPECT_EQ(Take(), (Strings{"13.0 i100000 tapcount=2", "13.64 i100000 tapcount=2",
                               "13.1 i100000", "13.65 i100000"}));
    At(300);
    EXPECT_EQ(Take(), Strings{}) << "the wait ends silently";

    // Off the instance only the global events come.
    Press(300, 300);
    At(400);
    Release(300, 300);
    At(420);
    EXPECT_EQ(Take(), (Strings{"13.64 i100000 tapcount=1"}));
}

TEST_F(Gestures, TapsWithoutTapCountWaitForTheDoubleTapTime) {
    Call("gesture_tap_count", {0});
    EXPECT_EQ(Number("gesture_get_tap_count"), 0);
    Press(105, 105);
    At(0);
    Release(105, 105);
    At(30);
    EXPECT_EQ(Take(), Strings{});
    At(100);
    EXPECT_EQ(Take(), Strings{});
    At(140);
    EXPECT_EQ(Take(), (Strings{"13.0 i100000 tapcount=1", "13.64 i100000 tapcount=1"}));

    Press(105, 105);
    At(200);
    Release(105, 105);
    At(220);
    Press(105, 106);
    At(240);
    Release(105, 106);
    At(260);
    EXPECT_EQ(Take(), (Strings{"13.1 i100000", "13.65 i100000"})) << "only the double tap";
}

TEST_F(Gestures, HoldingDragsAndFlicks) {
    Press(105, 105);
    At(0);
    At(100);
    EXPECT_EQ(Take(), Strings{});
    At(200);
    EXPECT_EQ(Take(), (Strings{"13.2 i100000", "13.66 i100000"})) << "held past 0.16 s";
    Release(105, 105);
    At(220);
    EXPECT_EQ(Take(), (Strings{"13.4 i100000 isflick=0", "13.68 i100000 isflick=0"}));

    // A fast throw: moved more than 0.1 inch in a frame, released while moving.
    Press(105, 105);
    At(1000);
    Move(125, 105);
    At(1016);
    EXPECT_EQ(Take(), (Strings{"13.2 i100000", "13.66 i100000"}));
    Move(155, 105);
    At(1032);
    EXPECT_EQ(Take(), (Strings{"13.3 i100000", "13.67 i100000"}));
    Release(155, 105);
    At(1048);
    EXPECT_EQ(Take(), (Strings{"13.4 i100000 isflick=1", "13.68 i100000 isflick=1", "13.5 i100000",
                               "13.69 i100000"}));
}

TEST_F(Gestures, FingersMovingApartPinchOut) {
    Touch(OsTouchPhase::Down, 1, 150, 200);
    Touch(OsTouchPhase::Down, 2, 250, 200);
    At(0);
    Touch(OsTouchPhase::Move, 1, 130, 200);
    Touch(OsTouchPhase::Move, 2, 270, 200);
    At(16);
    At(32);
    EXPECT_EQ(Take({6, 7, 8, 9}), (Strings{"13.70 i100000 absolutescale=1"}));
    Touch(OsTouchPhase::Move, 1, 80, 200);
    Touch(OsTouchPhase::Move, 2, 320, 200);
    At(48);
    EXPECT_EQ(Take({6, 7, 8, 9}), (Strings{"13.72 i100000 absolutescale=1.71"}))
        << "240 pixels apart against 140 at the start";
    Touch(OsTouchPhase::Up, 2, 320, 200);
    At(64);
    EXPECT_EQ(Take({6, 7, 8, 9}), (Strings{"13.73 i100000 absolutescale=1"}));
}

TEST_F(Gestures, TurningFingersRotateAcrossTheAngleOrigin) {
    // Finger 2 right below finger 1: the line between them points at angle 0.
    auto place = [this](OsTouchPhase phase, double degrees) {
        const double r = degrees * std::numbers::pi / 180.0;
        const int32_t dx = int32_t(std::lround(50 * std::sin(r)));
        const int32_t dy = int32_t(std::lround(50 * std::cos(r)));
        Touch(phase, 1, 200 - dx, 200 - dy);
        Touch(phase, 2, 200 + dx, 200 + dy);
    };
    place(OsTouchPhase::Down, 6);
    At(0);
    int64_t t = 0;
    for (double degrees = 4; degrees >= -20; degrees -= 2) {
        t += 20;
        place(OsTouchPhase::Move, degrees);
        At(t);
    }
    const Strings rotations = Take({10, 11, 12});
    ASSERT_GE(rotations.size(), 2u);
    EXPECT_EQ(rotations.front(), "13.74 i100000 relativeangle=0 absoluteangle=0");
    double sum = 0;
    for (size_t i = 1; i < rotations.size(); ++i) {
        EXPECT_EQ(rotations[i].substr(0, 6), "13.75 ") << rotations[i];
        sum += Field(rotations[i], "relativeangle");
        EXPECT_NEAR(Field(rotations[i], "absoluteangle"), sum, 0.05) << rotations[i];
    }
    EXPECT_LT(sum, -4) << "every step turned the same way, through the origin";
    Touch(OsTouchPhase::Up, 1, 0, 0);
    At(t + 20);
    const Strings end = Take({10, 11, 12});
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].substr(0, 6), "13.76 ");
    EXPECT_NEAR(Field(end[0], "absoluteangle"), sum, 0.05);
}

TEST_F(Gestures, SettingsRoundTrip) {
    Call("gesture_drag_time", {0.25});
    EXPECT_EQ(Number("gesture_get_drag_time"), 0.25);
    Call("gesture_rotate_angle", {12});
    EXPECT_EQ(Number("gesture_get_rotate_angle"), 12);
    Call("gesture_double_tap_distance", {-1});
    EXPECT_EQ(Number("gesture_get_double_tap_distance"), -1) << "no range is enforced";
}

} // namespace
