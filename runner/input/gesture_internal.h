// The gesture recognisers, the finger trackers and the event queue they share.
#pragma once

#include "runner/input/gesture.h"

#include <memory>
#include <vector>

struct GestureSample {
    int64_t time = 0;
    int32_t x = 0;
    int32_t y = 0;
    float xInches = 0;
    float yInches = 0;
};

// One tracker per pointer device that is down.
class GestureFinger {
  public:
    static constexpr int32_t kRing = 64;
    int32_t device = 0;
    int32_t id = 0;
    GestureSample start;
    GestureSample samples[kRing];
    int32_t writeIndex = 0;
    int32_t readIndex = 0;
    bool ended = false;
    int64_t endTime = -1;

    void AddSample(int64_t t, int32_t x, int32_t y);
    // The newest sample, null when none.
    const GestureSample* Latest() const;
    // The sample before the given one, null at the oldest.
    const GestureSample* Before(const GestureSample* sample) const;
};

class CGesture {
  public:
    explicit CGesture(int32_t kind);
    virtual ~CGesture() = default;
    virtual void Update(int64_t t) = 0;
    virtual bool UsesDevice(int32_t device) const = 0;
    virtual bool UsesFinger(int32_t) const { return false; }
    virtual int32_t FingerCount() const { return 1; }

    int32_t id;
    int32_t kind;
    std::vector<int32_t> instances;
    int32_t state = -2;
    int64_t startTime = -1;
    int64_t lastUpdate = 0;
};

// Trackers in creation order, and the finders the recognisers use.
std::vector<std::unique_ptr<GestureFinger>>& Gesture_Fingers();
GestureFinger* Gesture_FindFinger(int32_t id);
// Whether an active recogniser uses the device.
bool Gesture_DeviceInUse(int32_t device);
// Whether a pair of fingers is kept from a new two-finger recogniser of the kind: one of that
// kind uses both, or any two-finger recogniser uses exactly one of them.
bool Gesture_PairBlocked(int32_t kind, int32_t fingerA, int32_t fingerB);
// Appends a recogniser to the active list (updated in the same walk).
void Gesture_Append(CGesture* gesture);
// Queues an event of the kind with its map and the recogniser's instance list.
void Gesture_Queue(int32_t kind, int32_t map, const std::vector<int32_t>& instances);
// Collects into the list the instances under a window point whose object has (13, subtype).
void Gesture_CollectInstances(int32_t subtype, int32_t x, int32_t y, std::vector<int32_t>& list,
                              bool accumulate);
// The length of a pixel vector in inches.
float Gesture_DistanceInches(float dx, float dy);
// Whether the device's button 1 is held.
bool Gesture_DeviceDown(int32_t device);
// Room coordinates of a window point through a view (-1: the view under the point).
void Gesture_WindowToRoom(int32_t view, int32_t x, int32_t y, int32_t& rx, int32_t& ry);
// Starts recognisers for new presses, pinches and rotations.
void Gesture_StartSingle(int64_t t);
void Gesture_DetectPinch(int64_t t);
void Gesture_DetectRotate(int64_t t);
