// The one-finger recognisers: a new press (unknown), taps, double taps and drags with flicks.
#include "runner/data/ds/ds_map_api.h"
#include "runner/input/gesture_internal.h"
#include "runner/input/gui_transform.h"
#include "runner/input/io_state.h"
#include "runner/layer/cameras/view_ports.h"

#include <cmath>
#include <vector>

namespace {

// These values name recognisers and are separate from GestureKind, which names events: TAP is 1
// here while GESTURE_TAP is 0. The two-finger recognisers go on from 4, so the kinds stay
// distinct.
enum Recogniser : int32_t { UNKNOWN, TAP, DOUBLE_TAP, DRAG };

// A press starts as CGestureUnknown, which hands over to CGestureDrag when held or moved, or to
// CGestureTap when lifted. A tap can in turn hand over to a double tap or a drag. A handover
// appends the successor and sets the old recogniser's state to -1, which marks it finished.
class CSingleFingerGesture : public CGesture {
  public:
    CSingleFingerGesture(int32_t recogniser, int32_t finger, int64_t t, int32_t cx, int32_t cy,
                         int32_t sx, int32_t sy)
        : CGesture(recogniser), device(finger), currentX(cx), currentY(cy), previousX(cx),
          previousY(cy), startX(sx), startY(sy) {
        state = 0;
        startTime = t;
        lastUpdate = t;
    }
    bool UsesDevice(int32_t d) const override { return device == d; }

    int32_t device;
    int32_t view = -1;
    int32_t currentX, currentY;
    int32_t previousX, previousY;
    int32_t startX, startY;
    int32_t deltaX = 0, deltaY = 0;

  protected:
    bool Down() const { return Gesture_DeviceDown(device); }

    // Nothing changes once the finger is up, so current, previous and delta keep the last step
    // made while it was held. The drag's flick speed and the position of a lift depend on that.
    void TrackFinger() {
        if (!Down()) return;
        previousX = currentX;
        previousY = currentY;
        currentX = Input_GetDeviceMouseX(device);
        currentY = Input_GetDeviceMouseY(device);
        deltaX = currentX - previousX;
        deltaY = currentY - previousY;
        // The first view found is kept for the whole gesture, so room coordinates stay in one view
        // even if the finger crosses into another.
        if (view == -1) view = GR_FindViewAtWindowPoint(currentX, currentY);
    }

    // Tells a drag from a possible tap. The delta is the step of one update, not the distance from
    // the start, so a slow slide is caught by the time limit instead. With the default dragTime a
    // press held 160000 microseconds is still a possible tap, and one held 160001 is not.
    bool MovedOrHeld(int64_t t) const {
        return t - startTime > g_GestureSettings.dragTime ||
               Gesture_DistanceInches(float(deltaX), float(deltaY)) >
                   g_GestureSettings.dragDistance;
    }

    // The single-finger map for the point (x, y), the previous point and the start point.
    int32_t SendEvent(int32_t x, int32_t y, int32_t px, int32_t py) const {
        // Points are converted first and subtracted afterwards, so each diff entry is in the units
        // of its own space: room, window or GUI.
        int32_t rx, ry, rpx, rpy, rsx, rsy, gx, gy, gpx, gpy, gsx, gsy;
        Gesture_WindowToRoom(view, x, y, rx, ry);
        Gesture_WindowToRoom(view, px, py, rpx, rpy);
        Gesture_WindowToRoom(view, startX, startY, rsx, rsy);
        Display_WindowToGUI(x, y, gx, gy);
        Display_WindowToGUI(px, py, gpx, gpy);
        Display_WindowToGUI(startX, startY, gsx, gsy);
        const int32_t map = DsMap_Create(0);
        const struct {
            const char* key;
            int32_t value;
        } entries[] = {
            {"gesture", id},        {"touch", device},        {"posX", rx},
            {"posY", ry},           {"rawposX", x},           {"rawposY", y},
            {"guiposX", gx},        {"guiposY", gy},          {"diffX", rx - rpx},
            {"diffY", ry - rpy},    {"rawdiffX", x - px},     {"rawdiffY", y - py},
            {"guidiffX", gx - gpx}, {"guidiffY", gy - gpy},   {"viewstartposX", rsx},
            {"viewstartposY", rsy}, {"rawstartposX", startX}, {"rawstartposY", startY},
            {"guistartposX", gsx},  {"guistartposY", gsy},
        };
        for (const auto& e : entries)
            DsMap_AddReal(map, e.key, e.value);
        return map;
    }

    // A tap at a point with its count, instances collected there.
    void QueueTapAt(int32_t count, int32_t x, int32_t y, int32_t px, int32_t py) {
        // The instances are collected anew for each tap, so in a series a later tap goes to what
        // lies under its own point.
        const int32_t map = SendEvent(x, y, px, py);
        DsMap_AddReal(map, "tapcount", count);
        Gesture_CollectInstances(GESTURE_TAP, x, y, instances, false);
        Gesture_Queue(GESTURE_TAP, map, instances);
    }
    void QueueTap(int32_t count) { QueueTapAt(count, currentX, currentY, previousX, previousY); }
};

// The receivers are gathered once, at the start point, and keep getting the drag's events after
// the finger has left them.
class CGestureDrag final : public CSingleFingerGesture {
  public:
    CGestureDrag(int32_t d, int64_t t, int32_t cx, int32_t cy, int32_t sx, int32_t sy)
        : CSingleFingerGesture(DRAG, d, t, cx, cy, sx, sy) {}

    void Update(int64_t t) override {
        TrackFinger();
        // The first update reports the start even if the finger is already up; the end then
        // follows on the next update. Only the first subtype is collected without accumulating, so
        // the list ends up holding the instances that have any of the four events.
        if (state == 0) {
            for (int32_t subtype :
                 {GESTURE_DRAG_START, GESTURE_DRAGGING, GESTURE_DRAG_END, GESTURE_FLICK})
                Gesture_CollectInstances(subtype, startX, startY, instances,
                                         subtype != GESTURE_DRAG_START);
            Gesture_Queue(GESTURE_DRAG_START, SendEvent(startX, startY, startX, startY), instances);
            state = 1;
            return;
        }
        if (Down()) {
            if (currentX != previousX || currentY != previousY)
                Gesture_Queue(GESTURE_DRAGGING, SendEvent(currentX, currentY, previousX, previousY),
                              instances);
            return;
        }
        // The finger is up here, so current minus previous is its last held step. A step of 30
        // pixels with 15000 microseconds since lastUpdate gives 30 / 0.015 = 2000 pixels a second,
        // which is converted to inches before the comparison. A dt of zero gives speed 0 and so no
        // division by zero.
        const double dt = double(t - lastUpdate) / 1000000.0;
        const double vx = dt > 0 ? (currentX - previousX) / dt : 0.0;
        const double vy = dt > 0 ? (currentY - previousY) / dt : 0.0;
        const bool flick =
            Gesture_DistanceInches(float(vx), float(vy)) > g_GestureSettings.flickSpeed;
        const int32_t map = SendEvent(currentX, currentY, previousX, previousY);
        DsMap_AddReal(map, "isflick", flick ? 1 : 0);
        Gesture_Queue(GESTURE_DRAG_END, map, instances);
        // A flick comes in addition to the drag end and after it, and also reaches instances under
        // the release point that the drag did not include.
        if (flick) {
            Gesture_CollectInstances(GESTURE_FLICK, currentX, currentY, instances, true);
            Gesture_Queue(GESTURE_FLICK, SendEvent(currentX, currentY, previousX, previousY),
                          instances);
        }
        state = -1;
    }
};

// Follows the second press of a pair: lifted in time it is a double tap, held or moved it is not.
class CGestureDoubleTap final : public CSingleFingerGesture {
  public:
    CGestureDoubleTap(int32_t d, int64_t t, int32_t x, int32_t y)
        : CSingleFingerGesture(DOUBLE_TAP, d, t, x, y, x, y) {}

    void Update(int64_t t) override {
        TrackFinger();
        if (Down()) {
            if (!MovedOrHeld(t)) return;
            // Without counting, CGestureTap kept the first tap back when it created this
            // recogniser, so that tap is reported here and the second press goes on as a drag.
            // With counting, the tap is already queued and CGestureTap, still running, starts the
            // drag itself; doing it here too would give two drags.
            if (!g_GestureSettings.tapCount) {
                Gesture_Append(new CGestureDrag(device, t, startX, startY, startX, startY));
                const int32_t map = SendEvent(startX, startY, startX, startY);
                DsMap_AddReal(map, "tapcount", 1);
                Gesture_CollectInstances(GESTURE_TAP, startX, startY, instances, false);
                Gesture_Queue(GESTURE_TAP, map, instances);
            }
            state = -1;
            return;
        }
        Gesture_CollectInstances(GESTURE_DOUBLE_TAP, currentX, currentY, instances, false);
        Gesture_Queue(GESTURE_DOUBLE_TAP, SendEvent(currentX, currentY, previousX, previousY),
                      instances);
        state = -1;
    }
};

// Created when the finger lifts. With counting on, every tap is reported at once with its number;
// with it off, the tap waits until it is known not to be the first half of a double tap.
class CGestureTap final : public CSingleFingerGesture {
  public:
    CGestureTap(int32_t d, int64_t t, int32_t cx, int32_t cy, int32_t sx, int32_t sy)
        : CSingleFingerGesture(TAP, d, t, cx, cy, sx, sy) {}

    void Update(int64_t t) override {
        TrackFinger();
        if (g_GestureSettings.tapCount)
            UpdateCounting(t);
        else
            UpdateSingle(t);
    }

  private:
    int32_t tapCount = 0;

    // Measured from the very first press, which startX and startY keep through a series of taps.
    bool NearStart() const {
        return Gesture_DistanceInches(float(currentX - startX), float(currentY - startY)) <
               g_GestureSettings.doubleTapDistance;
    }

    // State 0 reports the first tap, 1 waits with the finger up, and 2 follows a new press. Press,
    // lift, press, lift gives tapcount 1 and then 2, with a double tap beside the second.
    void UpdateCounting(int64_t t) {
        if (state == 0) {
            tapCount = 1;
            QueueTap(1);
            // The double tap window runs from the lift to the next press, not from press to press.
            startTime = t;
            state = 1;
        } else if (state == 1) {
            // Expiry is tested before the press, so a press first seen too late does not extend
            // the series.
            if (t - startTime > g_GestureSettings.doubleTapTime) {
                state = -1;
            } else if (Down()) {
                if (!NearStart()) {
                    state = -1;
                    return;
                }
                state = 2;
                // From here startTime measures how long this press is held, as MovedOrHeld needs.
                startTime = t;
                // Just the second press starts a double tap; a third or later one only raises the
                // count.
                if (tapCount == 1)
                    Gesture_Append(new CGestureDoubleTap(device, t, currentX, currentY));
            }
        } else if (state == 2) {
            if (Down()) {
                if (MovedOrHeld(t)) {
                    Gesture_Append(new CGestureDrag(device, t, startX, startY, startX, startY));
                    state = -1;
                }
                return;
            }
            ++tapCount;
            QueueTap(tapCount);
            startTime = t;
            state = 1;
        }
    }

    void UpdateSingle(int64_t t) {
        // No second press came in time, so the tap is reported now, more than doubleTapTime after
        // the lift.
        if (t - startTime > g_GestureSettings.doubleTapTime) {
            QueueTap(1);
            state = -1;
        } else if (Down()) {
            // A press far off: the tap stays where the finger was lifted.
            if (NearStart())
                Gesture_Append(new CGestureDoubleTap(device, t, currentX, currentY));
            else
                QueueTapAt(1, previousX, previousY, previousX, previousY);
            state = -1;
        }
    }
};

class CGestureUnknown final : public CSingleFingerGesture {
  public:
    CGestureUnknown(int32_t d, int64_t t, int32_t x, int32_t y)
        : CSingleFingerGesture(UNKNOWN, d, t, x, y, x, y) {}

    void Update(int64_t t) override {
        TrackFinger();
        if (Down()) {
            if (!MovedOrHeld(t)) return;
            Gesture_Append(new CGestureDrag(device, t, startX, startY, startX, startY));
        } else {
            // The lift point and the press point are passed separately: the tap is reported at the
            // first, while nearness of the next press is judged from the second.
            Gesture_Append(new CGestureTap(device, t, currentX, currentY, startX, startY));
        }
        state = -1;
    }
};

} // namespace

// A tap waiting for its second press still uses the device, so that press goes to it and not to a
// new recogniser. Devices held by a pinch or rotation are passed over in the same way.
void Gesture_StartSingle(int64_t t) {
    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d)
        if (Gesture_DeviceDown(d) && !Gesture_DeviceInUse(d))
            Gesture_Append(
                new CGestureUnknown(d, t, Input_GetDeviceMouseX(d), Input_GetDeviceMouseY(d)));
}
