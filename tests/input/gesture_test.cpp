// Gestures on a fake clock: taps and double taps with and without counting, holds and drags,
// flicks, pinches and rotations, instance and global events.
#include "tests/input/input_fixture.h"

#include "runner/input/gesture.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/layer/cameras/view_ports.h"
#include "runner/layer/pass/application_surface.h"
#include "tests/core/manual_clock.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace {

// Mouse and touch input is fed in on a hand-set clock, a frame is run, and the gesture events that
// the test instances log are compared as text. A test queues presses, moves and touches, then
// calls At, which sets the time and runs the frame that handles them. Take then collects the lines
// logged since the last one. Subtypes below 64 are sent to the instance that was touched, and the
// same kinds plus 64 are the global events. A second fixture adds two views and checks that window
// points turn into the right room points.
constexpr int32_t kGesture = 2;
// Clock units in a millisecond: the clock counts microseconds, so At(200) sets it to 200000.
constexpr int64_t kMs = 1000;

using Strings = std::vector<std::string>;

// The number after "key=" in a logged line.
double Field(const std::string& line, const char* key) {
    const size_t at = line.find(std::string(key) + "=");
    // A missing key gives NaN, which fails any EXPECT_NEAR or EXPECT_LT it reaches. When the key
    // is there, stod stops at the space before the next field.
    return at == std::string::npos ? std::nan("")
                                   : std::stod(line.substr(at + std::strlen(key) + 1));
}

class Gestures : public InputTest {
  protected:
    ManualClock clock;
    // Declared after the clock it points to, so it is destroyed first and never outlives it.
    ScopedClock scoped{&clock};

    void SetUp() override {
        InputTest::SetUp();
        // The settings are global and some tests change them, so each test starts from the
        // defaults.
        g_GestureSettings = GestureSettings();
        // The first instance gets id 100000. The tests press at (105, 105) to hit it and at (300,
        // 300) to miss it.
        Make(kGesture, 100, 100);
    }
    // One frame at the time.
    void At(int64_t ms) {
        // Times are absolute, not steps, and the clock is set first because the frame measures its
        // waits against it.
        clock.Set(ms * kMs);
        Frame();
    }
    void Press(int32_t x, int32_t y) {
        Move(x, y);
        Button(OsMouseButton::Left, true, x, y);
    }
    void Release(int32_t x, int32_t y) { Button(OsMouseButton::Left, false, x, y); }
    // Two fingers 100 pixels apart about (cx, cy): the second at the angle below the first.
    void Turned(OsTouchPhase phase, double degrees, int64_t first, int64_t second, int32_t cx,
                int32_t cy) {
        // At 0 degrees the sine is 0 and the second finger is straight below the first. At 6
        // degrees the offsets are 5.2 and 49.7, rounded to 5 and 50, so the angle really drawn
        // differs a little from the one asked for.
        const double r = degrees * std::numbers::pi / 180.0;
        const int32_t dx = int32_t(std::lround(50 * std::sin(r)));
        const int32_t dy = int32_t(std::lround(50 * std::cos(r)));
        Touch(phase, first, cx - dx, cy - dy);
        Touch(phase, second, cx + dx, cy + dy);
    }
    // The gesture events logged, without the ones of the kinds left out.
    Strings Take(std::initializer_list<int32_t> only = {}) {
        Strings kept;
        for (const std::string& line : TakeLog()) {
            if (line.rfind("13.", 0) != 0) continue;
            // Taking the subtype modulo 64 folds a global event onto its instance kind: 13.70
            // gives 6, so asking for 6 keeps 13.6 and 13.70. Lines of other kinds are lost, since
            // TakeLog has already emptied the log.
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
    // The second press comes 30 ms after the release and one pixel away, close enough in time and
    // place to raise the count to 2 and to add a double tap.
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
    // The count is back at 1 because the earlier wait has ended. The instance still logs the
    // global event although the press missed it.
    EXPECT_EQ(Take(), (Strings{"13.64 i100000 tapcount=1"}));
}

// With counting off, a tap can't be sent until it is certain that no second one follows. After a
// release at 30 ms nothing has come by 100, and the tap is there at 140.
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
    // This press comes 20 ms after the release, so the held-back single tap is dropped and the
    // pair gives a double tap alone.
    Press(105, 106);
    At(240);
    Release(105, 106);
    At(260);
    EXPECT_EQ(Take(), (Strings{"13.1 i100000", "13.65 i100000"})) << "only the double tap";

    // A press elsewhere before the wait is over sends the tap where the finger was lifted.
    Press(105, 105);
    At(400);
    Release(105, 105);
    At(420);
    Press(300, 300);
    At(440);
    EXPECT_EQ(Take(), (Strings{"13.0 i100000 tapcount=1", "13.64 i100000 tapcount=1"}));
    // An ASSERT, because back() on an empty list would be undefined.
    ASSERT_FALSE(g_InputEventMaps.empty());
    // The last map belongs to the global tap. Its position is that of the lifted finger, 105, and
    // not the 300 of the press that forced it out.
    EXPECT_EQ(g_InputEventMaps.back().second.at("posX").real, 105);
    EXPECT_EQ(g_InputEventMaps.back().second.at("rawposY").real, 105);
}

TEST_F(Gestures, HoldingDragsAndFlicks) {
    Press(105, 105);
    At(0);
    At(100);
    EXPECT_EQ(Take(), Strings{});
    // No movement is needed for a drag to start: 100 ms is still under the limit of 0.16 s and 200
    // ms is over it.
    At(200);
    EXPECT_EQ(Take(), (Strings{"13.2 i100000", "13.66 i100000"})) << "held past 0.16 s";
    Release(105, 105);
    At(220);
    EXPECT_EQ(Take(), (Strings{"13.4 i100000 isflick=0", "13.68 i100000 isflick=0"}));

    // A fast throw: moved more than 0.1 inch in a frame, released while moving.
    Press(105, 105);
    At(1000);
    // Here distance starts the drag, only 16 ms after the press and long before the hold time. The
    // next move covers 30 pixels in 16 ms, and that speed makes the release a flick, sent after
    // the drag end.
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
    // A frame without new input. The start is read after it and must have been sent just once over
    // the two frames.
    At(32);
    EXPECT_EQ(Take({6, 7, 8, 9}), (Strings{"13.70 i100000 absolutescale=1"}));
    Touch(OsTouchPhase::Move, 1, 80, 200);
    Touch(OsTouchPhase::Move, 2, 320, 200);
    At(48);
    // The scale is taken from the distance when the pinch started, 140, and not from the 100 at
    // touch-down: 240 / 140 = 1.714, logged as 1.71.
    EXPECT_EQ(Take({6, 7, 8, 9}), (Strings{"13.72 i100000 absolutescale=1.71"}))
        << "240 pixels apart against 140 at the start";
    // Lifting one of the two fingers is enough to end the pinch.
    Touch(OsTouchPhase::Up, 2, 320, 200);
    At(64);
    EXPECT_EQ(Take({6, 7, 8, 9}), (Strings{"13.73 i100000 absolutescale=1"}));
}

TEST_F(Gestures, TurningFingersRotateAcrossTheAngleOrigin) {
    // Finger 2 right below finger 1: the line between them points at angle 0.
    auto place = [this](OsTouchPhase phase, double degrees) {
        Turned(phase, degrees, 1, 2, 200, 200);
    };
    place(OsTouchPhase::Down, 6);
    At(0);
    int64_t t = 0;
    // Thirteen steps of two degrees, 20 ms apart, passing 0 on the third. An angle wrapped at the
    // origin would show as a jump of nearly 360 in one step.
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
        // The absolute angle must equal the running sum of the relative ones. The tolerance covers
        // the rounding in the logged text.
        sum += Field(rotations[i], "relativeangle");
        EXPECT_NEAR(Field(rotations[i], "absoluteangle"), sum, 0.05) << rotations[i];
    }
    EXPECT_LT(sum, -4) << "every step turned the same way, through the origin";
    // The finger lifts at (0, 0), far from where it was. The end event must still carry the angle
    // turned so far, so that position must not count.
    Touch(OsTouchPhase::Up, 1, 0, 0);
    At(t + 20);
    const Strings end = Take({10, 11, 12});
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].substr(0, 6), "13.76 ");
    EXPECT_NEAR(Field(end[0], "absoluteangle"), sum, 0.05);
}

// Two views side by side on the 640 x 480 window, each camera framing the room at its own
// scale and offset: port x, y, width, height, then the camera's view x, y, width, height.
struct ViewFrame {
    int32_t portX, portY, portWidth, portHeight;
    float viewX, viewY, viewWidth, viewHeight;

    // The room point a window pixel shows through this view.
    std::pair<double, double> Room(double wx, double wy) const {
        // The offset into the port is scaled by camera size over port size: in the right view,
        // window (400, 100) gives 2000 + 80 * 640 / 320 = 2160 and 1000 + 100 * 960 / 480 = 1200.
        return {viewX + (wx - portX) * viewWidth / portWidth,
                viewY + (wy - portY) * viewHeight / portHeight};
    }
};
// One pixel covers 0.5 room units on the left and 2 on the right, both powers of two, so the
// results can be compared exactly. The room areas lie far apart, so a point sent through the wrong
// view is plainly off.
constexpr ViewFrame kViews[2] = {
    {0, 0, 320, 480, 50, 20, 160, 240},
    {320, 0, 320, 480, 2000, 1000, 640, 960},
};

class GesturesThroughViews : public Gestures {
  protected:
    // Copied when the fixture is constructed, before SetUp changes the global, so TearDown can put
    // the old state back.
    ApplicationSurfaceState surface = g_ApplicationSurface;
    int32_t cameras[2] = {-1, -1};

    void SetUp() override {
        Gestures::SetUp();
        g_ApplicationSurface.width = 640;
        g_ApplicationSurface.height = 480;
        room.viewsEnabled = true;
        for (int32_t v = 0; v < 2; ++v) {
            // Each rectangle is written to both the camera and the view, which keeps the two in
            // agreement.
            const ViewFrame& f = kViews[v];
            CCamera* camera = CameraManager::CreateCamera();
            camera->viewX = f.viewX;
            camera->viewY = f.viewY;
            camera->viewWidth = f.viewWidth;
            camera->viewHeight = f.viewHeight;
            camera->rebuildPending = true;
            cameras[v] = camera->id;
            CView& view = room.views[v];
            view.visible = true;
            view.portX = f.portX;
            view.portY = f.portY;
            view.portWidth = f.portWidth;
            view.portHeight = f.portHeight;
            view.viewX = f.viewX;
            view.viewY = f.viewY;
            view.viewWidth = f.viewWidth;
            view.viewHeight = f.viewHeight;
            view.cameraId = camera->id;
        }
        // Called once both views and their cameras are filled in, since it works from them.
        Run_UpdateViews();
    }
    void TearDown() override {
        for (int32_t v = 0; v < 2; ++v) {
            // Ports and cameras are held outside the fixture, so they are cleared here or they
            // would affect the tests that follow.
            ViewPort_Clear(v);
            CameraManager::Destroy(cameras[v]);
        }
        g_ViewPortScaleX = g_ViewPortScaleY = 1.0f;
        g_ApplicationSurface = surface;
        Gestures::TearDown();
    }
    // The maps of the global events of the kind logged since the last call.
    std::vector<MapSnapshot> Maps(int32_t kind) {
        std::vector<MapSnapshot> maps;
        // The space at the end makes the whole subtype number match. The maps are left in place,
        // so several kinds can be read in turn, and Forget is what starts a new count.
        const std::string prefix = "13." + std::to_string(64 + kind) + " ";
        for (const auto& [line, map] : g_InputEventMaps)
            if (line.rfind(prefix, 0) == 0) maps.push_back(map);
        return maps;
    }
    void Forget() {
        TakeLog();
        g_InputEventMaps.clear();
    }
    // The room entries of the map (prefix + "X", "Y") are its window entries through the view.
    static void ExpectThrough(const MapSnapshot& map, const ViewFrame& view, const std::string& raw,
                              const std::string& room, const std::string& suffix = "") {
        // The map keys are put together from the parts: rawpos, X and 1 make rawposX1, which is
        // checked against posX1.
        const auto [x, y] =
            view.Room(map.at(raw + "X" + suffix).real, map.at(raw + "Y" + suffix).real);
        EXPECT_EQ(map.at(room + "X" + suffix).real, x) << room << suffix;
        EXPECT_EQ(map.at(room + "Y" + suffix).real, y) << room << suffix;
    }
};

struct TapCase {
    const char* what;
    int32_t wx, wy, view;
};

TEST_F(GesturesThroughViews, TapsReachTheRoomThroughTheViewUnderThem) {
    const TapCase cases[] = {
        {"left view", 100, 200, 0},
        {"left view by the seam", 318, 0, 0},
        {"right view", 400, 100, 1},
        {"right view's far corner", 639, 479, 1},
    };
    int64_t t = 0;
    for (const TapCase& c : cases) {
        Forget();
        Press(c.wx, c.wy);
        At(t);
        Release(c.wx, c.wy);
        At(t + 30);
        // A whole second between the cases keeps one tap from joining the next as a double tap.
        t += 1000;
        const std::vector<MapSnapshot> taps = Maps(GESTURE_TAP);
        ASSERT_EQ(taps.size(), 1u) << c.what;
        const auto [rx, ry] = kViews[c.view].Room(c.wx, c.wy);
        EXPECT_EQ(taps[0].at("posX").real, rx) << c.what;
        EXPECT_EQ(taps[0].at("posY").real, ry) << c.what;
        // The finger didn't move, so the start point and the tap point are the same room point.
        EXPECT_EQ(taps[0].at("viewstartposX").real, rx) << c.what;
        EXPECT_EQ(taps[0].at("viewstartposY").real, ry) << c.what;
        EXPECT_EQ(taps[0].at("rawposX").real, c.wx) << c.what;
    }
    // The instance under the touch is looked for at the room point too.
    Make(kGesture, 2170, 1190); // its 20 x 20 box holds (2000 + 2 x 90, 1000 + 2 x 100)
    Forget();
    Press(410, 100);
    At(t);
    Release(410, 100);
    At(t + 30);
    // The touched instance gets its own event, and the global one reaches both instances, in the
    // order they were made.
    EXPECT_EQ(Take({GESTURE_TAP}), (Strings{"13.0 i100001 tapcount=1", "13.64 i100000 tapcount=1",
                                            "13.64 i100001 tapcount=1"}));
}

// A drag keeps the view it was pressed in: moved over the other view, its points still go
// through the first.
TEST_F(GesturesThroughViews, ADragKeepsTheViewItStartedIn) {
    Press(400, 100);
    At(0);
    // Holding for 200 ms starts the drag while the finger is still in the right view. The move
    // after it crosses the seam at 320.
    At(200);
    Move(300, 120);
    At(216);
    Release(300, 120);
    At(232);
    const ViewFrame& right = kViews[1];
    for (int32_t kind : {GESTURE_DRAG_START, GESTURE_DRAGGING, GESTURE_DRAG_END}) {
        const std::vector<MapSnapshot> maps = Maps(kind);
        ASSERT_EQ(maps.size(), 1u) << kind;
        ExpectThrough(maps[0], right, "rawpos", "pos");
        ExpectThrough(maps[0], right, "rawstartpos", "viewstartpos");
        // The previous point is the raw position less the raw difference, put through the same
        // view. For a move from (400, 100) to (300, 120) the room difference is -200 and 40, twice
        // the pixels.
        const auto [fromX, fromY] =
            right.Room(maps[0].at("rawposX").real - maps[0].at("rawdiffX").real,
                       maps[0].at("rawposY").real - maps[0].at("rawdiffY").real);
        EXPECT_EQ(maps[0].at("diffX").real, maps[0].at("posX").real - fromX) << kind;
        EXPECT_EQ(maps[0].at("diffY").real, maps[0].at("posY").real - fromY) << kind;
    }
    // Window x 300 is left of the right port, so it lands before the view's edge: 2000 + (300 -
    // 320) * 2 = 1960.
    EXPECT_EQ(Maps(GESTURE_DRAG_END)[0].at("posX").real, right.Room(300, 120).first)
        << "the left view would give " << kViews[0].Room(300, 120).first;
}

// Both fingers and the midpoint or pivot go through the view at the midpoint or pivot, also a
// finger that has moved over the other view.
TEST_F(GesturesThroughViews, TwoFingerEventsUseTheViewAtTheirCentre) {
    Touch(OsTouchPhase::Down, 1, 340, 200);
    Touch(OsTouchPhase::Down, 2, 460, 200);
    At(0);
    Touch(OsTouchPhase::Move, 1, 300, 200);
    Touch(OsTouchPhase::Move, 2, 500, 200);
    At(16);
    At(32);
    // Finger 1 goes to 280, inside the left port, but the midpoint (280 + 500) / 2 = 390 stays in
    // the right one. Its room x is therefore 2000 - 40 * 2 = 1920.
    Touch(OsTouchPhase::Move, 1, 280, 200);
    At(48);
    const std::vector<MapSnapshot> start = Maps(GESTURE_PINCH_START);
    const std::vector<MapSnapshot> out = Maps(GESTURE_PINCH_OUT);
    ASSERT_EQ(start.size(), 1u);
    ASSERT_EQ(out.size(), 1u);
    for (const MapSnapshot& map : {start[0], out[0]}) {
        ExpectThrough(map, kViews[1], "rawpos", "pos", "1");
        ExpectThrough(map, kViews[1], "rawpos", "pos", "2");
        ExpectThrough(map, kViews[1], "rawmidpoint", "midpoint");
    }
    EXPECT_EQ(out[0].at("rawposX1").real, 280);
    Touch(OsTouchPhase::Up, 1, 280, 200);
    Touch(OsTouchPhase::Up, 2, 500, 200);
    // Two frames let the pinch finish after both fingers are up, and Forget then drops its events,
    // so the rotation below is counted from nothing.
    At(64);
    At(80);
    Forget();

    // Turning about (400, 240), in the right view.
    auto place = [this](OsTouchPhase phase, double degrees) {
        Turned(phase, degrees, 3, 4, 400, 240);
    };
    place(OsTouchPhase::Down, 6);
    At(1000);
    for (int32_t step = 1; step <= 12; ++step) {
        place(OsTouchPhase::Move, 6 - 2 * step);
        At(1000 + 20 * step);
    }
    const std::vector<MapSnapshot> rotations = Maps(GESTURE_ROTATE_START);
    ASSERT_EQ(rotations.size(), 1u);
    ExpectThrough(rotations[0], kViews[1], "rawpivot", "pivot");
    ExpectThrough(rotations[0], kViews[1], "rawpos", "pos", "1");
    // A literal as a check on the view formula itself: the pivot's window x of 400 gives 2000 + 80
    // * 2.
    EXPECT_EQ(rotations[0].at("pivotX").real, 2160);
}

// The values are exact in binary, so they compare equal even if stored in single precision.
// Changing them here doesn't affect other tests, because SetUp restores the defaults.
TEST_F(Gestures, SettingsRoundTrip) {
    Call("gesture_drag_time", {0.25});
    EXPECT_EQ(Number("gesture_get_drag_time"), 0.25);
    Call("gesture_rotate_angle", {12});
    EXPECT_EQ(Number("gesture_get_rotate_angle"), 12);
    Call("gesture_double_tap_distance", {-1});
    EXPECT_EQ(Number("gesture_get_double_tap_distance"), -1) << "no range is enforced";
}

} // namespace
