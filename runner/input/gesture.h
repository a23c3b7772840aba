// Gesture recognition: the pointer devices' presses turned into taps, double taps, drags and
// flicks of one finger and pinches and rotations of two, delivered as Gesture events with a
// ds_map in event_data.
#pragma once

#include <cstdint>
#include <vector>

// The settings of the gesture built-ins; times in microseconds.
struct GestureSettings {
    int64_t dragTime = 160000;
    float dragDistance = 0.1f;
    float flickSpeed = 2.0f;
    int64_t doubleTapTime = 100000;
    float doubleTapDistance = 0.1f;
    float pinchDistance = 0.1f;
    float pinchAngleTowards = 45.0f;
    float pinchAngleAway = 45.0f;
    int64_t rotateTime = 160000;
    float rotateAngle = 5.0f;
    bool tapCount = true;
};

extern GestureSettings g_GestureSettings;

enum GestureKind : int32_t {
    GESTURE_TAP = 0,
    GESTURE_DOUBLE_TAP = 1,
    GESTURE_DRAG_START = 2,
    GESTURE_DRAGGING = 3,
    GESTURE_DRAG_END = 4,
    GESTURE_FLICK = 5,
    GESTURE_PINCH_START = 6,
    GESTURE_PINCH_IN = 7,
    GESTURE_PINCH_OUT = 8,
    GESTURE_PINCH_END = 9,
    GESTURE_ROTATE_START = 10,
    GESTURE_ROTATING = 11,
    GESTURE_ROTATE_END = 12,
};

// The instance subtype of a kind; -1 for other kinds.
int32_t Gesture_EventSubtype(int32_t kind);
// Once per frame at the start of the mouse pass, at the clock's time.
void Gesture_Update();
// Destroys every recogniser and tracker and frees the queued events (shut-down).
void Gesture_DeleteAll();
// Registers the gesture built-ins.
void InitGestureFunctions();
