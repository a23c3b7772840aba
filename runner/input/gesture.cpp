// The gesture pass: finger trackers, the recognisers' walk, the event queue and its delivery.
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/threads/timing.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/input/gesture_internal.h"
#include "runner/input/gui_transform.h"
#include "runner/input/io_state.h"
#include "runner/layer/cameras/view_ports.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/events/event_pass_walk.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/sequence/event_data.h"

#include <algorithm>
#include <cmath>

// Runs the gesture pass over the pressed devices. Gesture_Update refreshes the finger trackers,
// lets each active recogniser update and queue events, delivers the queue, drops the finished
// recognisers and then looks for new gestures. The finger, recogniser and event lists are shared
// state that other code reaches through the Gesture_ functions. A queued event owns its data map,
// which lives until a later pass or Gesture_DeleteAll clears the queue.
GestureSettings g_GestureSettings;

namespace {

// Added to a gesture kind to form its global subtype, so kind 3 also goes out as subtype 67 to
// listeners wherever the gesture happened.
constexpr int32_t kGlobalBase = 64;

struct GestureEvent {
    int32_t kind;
    // ClearEvents destroys this map, so the code that queued it must not.
    int32_t map;
    // Held as ids because an instance may be gone by the time of delivery.
    std::vector<int32_t> instances;
};

std::vector<std::unique_ptr<GestureFinger>> g_fingers;
std::vector<std::unique_ptr<CGesture>> g_gestures;
std::vector<GestureEvent> g_events;
int32_t g_nextGestureId = 0;
int32_t g_nextFingerId = 0;
// -1 until the object lists are first counted.
int32_t g_listenerCount = -1;

// Each map is destroyed under the data-structure lock.
void ClearEvents() {
    for (const GestureEvent& e : g_events)
        DsMap_DestroyIfExists(e.map);
    g_events.clear();
}

void UpdateFingers(int64_t t) {
    std::vector<std::unique_ptr<GestureFinger>> kept;
    for (auto& finger : g_fingers) {
        // A released finger stays listed with ended set for one pass, so that recognisers can see
        // the release. The next pass drops it, and a device pressed again gets a new finger with a
        // new id.
        if (finger->ended) continue;
        if (Gesture_DeviceDown(finger->device)) {
            finger->AddSample(t, Input_GetDeviceMouseX(finger->device),
                              Input_GetDeviceMouseY(finger->device));
        } else {
            finger->ended = true;
            finger->endTime = t;
        }
        kept.push_back(std::move(finger));
    }
    g_fingers.swap(kept);
    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d) {
        if (!Gesture_DeviceDown(d)) continue;
        bool tracked = false;
        for (auto& finger : g_fingers)
            tracked = tracked || finger->device == d;
        if (tracked) continue;
        auto finger = std::make_unique<GestureFinger>();
        finger->device = d;
        finger->id = g_nextFingerId++;
        finger->AddSample(t, Input_GetDeviceMouseX(d), Input_GetDeviceMouseY(d));
        finger->start = *finger->Latest();
        g_fingers.push_back(std::move(finger));
    }
}

bool Live(CInstance* instance, int64_t stamp) {
    return instance && EventPass_Takes(instance, stamp);
}

void DispatchEvents() {
    for (const GestureEvent& e : g_events) {
        const int32_t subtype = Gesture_EventSubtype(e.kind);
        if (subtype < 0) continue;
        const int64_t stamp = Run_EventStamp++;
        // Set around both deliveries, first to the collected instances and then to the global
        // listeners, so that their handlers find this event's data.
        g_EventDataMap = e.map;
        for (int32_t id : e.instances) {
            CInstance* instance = Instance_FindById(id);
            if (!Live(instance, stamp) || !instance->object ||
                !instance->object->HasEvent(EVENT_GESTURE, subtype))
                continue;
            PerformEventInstance(instance, instance, EVENT_GESTURE, subtype);
        }
        EventPass_ForEach(ObjectList_Get(EVENT_GESTURE, kGlobalBase + e.kind), stamp,
                          [&e](CInstance* i) {
                              PerformEventInstance(i, i, EVENT_GESTURE, kGlobalBase + e.kind);
                          });
        g_EventDataMap = -1;
    }
}

int32_t CountListeners() {
    int32_t sum = 0;
    for (int32_t k = 0; k <= GESTURE_ROTATE_END; ++k)
        sum += ObjectList_Get(EVENT_GESTURE, k).count +
               ObjectList_Get(EVENT_GESTURE, kGlobalBase + k).count;
    return sum;
}

} // namespace

CGesture::CGesture(int32_t recogniserKind) : id(g_nextGestureId++), kind(recogniserKind) {}

void GestureFinger::AddSample(int64_t t, int32_t x, int32_t y) {
    int32_t dpiX = 0, dpiY = 0;
    Display_GetDpi(dpiX, dpiY);
    samples[writeIndex] = {t, x, y, float(x) / float(dpiX), float(y) / float(dpiY)};
    writeIndex = (writeIndex + 1) % kRing;
    // Equal indexes mean an empty ring, so a full one gives up its oldest sample to keep them
    // apart and holds at most kRing - 1.
    if (writeIndex == readIndex) readIndex = (readIndex + 1) % kRing;
}

const GestureSample* GestureFinger::Latest() const {
    if (writeIndex == readIndex) return nullptr;
    return &samples[(writeIndex + kRing - 1) % kRing];
}

// sample must point into this finger's own ring, as its index comes from pointer subtraction. The
// oldest sample has nothing before it and gives null; adding kRing before the remainder keeps
// index 0 from becoming -1.
const GestureSample* GestureFinger::Before(const GestureSample* sample) const {
    const auto at = static_cast<int32_t>(sample - samples);
    if (at == readIndex) return nullptr;
    return &samples[(at + kRing - 1) % kRing];
}

int32_t Gesture_EventSubtype(int32_t kind) {
    return kind >= GESTURE_TAP && kind <= GESTURE_ROTATE_END ? kind : -1;
}

std::vector<std::unique_ptr<GestureFinger>>& Gesture_Fingers() {
    return g_fingers;
}

GestureFinger* Gesture_FindFinger(int32_t id) {
    for (auto& finger : g_fingers)
        if (finger->id == id) return finger.get();
    return nullptr;
}

bool Gesture_DeviceInUse(int32_t device) {
    for (auto& g : g_gestures)
        if (g->UsesDevice(device)) return true;
    return false;
}

// Blocks a pair that already has a gesture of this kind, or of which a two-finger gesture uses
// just one finger. With a pinch on fingers 1 and 2, a rotate on 1 and 2 is allowed, but a pinch on
// them or any pair of 2 and 3 is not.
bool Gesture_PairBlocked(int32_t kind, int32_t fingerA, int32_t fingerB) {
    for (auto& g : g_gestures) {
        if (g->FingerCount() != 2) continue;
        const bool a = g->UsesFinger(fingerA), b = g->UsesFinger(fingerB);
        if ((g->kind == kind && a && b) || a != b) return true;
    }
    return false;
}

// Takes ownership, so the caller must not delete the gesture.
void Gesture_Append(CGesture* gesture) {
    g_gestures.emplace_back(gesture);
}

void Gesture_Queue(int32_t kind, int32_t map, const std::vector<int32_t>& instances) {
    g_events.push_back({kind, map, instances});
}

// Keeps the listeners for the subtype that lie under the window point, tested in room coordinates.
// With accumulate an id already in the list is not added again, so one list can grow over several
// points.
void Gesture_CollectInstances(int32_t subtype, int32_t x, int32_t y, std::vector<int32_t>& list,
                              bool accumulate) {
    if (!accumulate) list.clear();
    int32_t rx = 0, ry = 0;
    GR_WindowToRoom(x, y, rx, ry);
    const int64_t stamp = Run_EventStamp;
    EventPass_ForEach(ObjectList_Get(EVENT_GESTURE, subtype), stamp, [&](CInstance* i) {
        if (!i->CollisionPoint(float(rx), float(ry), true)) return;
        if (accumulate)
            for (int32_t id : list)
                if (id == i->id) return;
        list.push_back(i->id);
    });
}

// Each direction is scaled by its own DPI before the length is taken: 300 and 400 pixels at 100
// DPI give 5 inches.
float Gesture_DistanceInches(float dx, float dy) {
    int32_t dpiX = 0, dpiY = 0;
    Display_GetDpi(dpiX, dpiY);
    return std::hypot(dx / float(dpiX), dy / float(dpiY));
}

bool Gesture_DeviceDown(int32_t device) {
    return IO_MouseButtonDown(1, device);
}

// A view that is no longer recorded converts nothing: the view under the point answers.
void Gesture_WindowToRoom(int32_t view, int32_t x, int32_t y, int32_t& rx, int32_t& ry) {
    GR_WindowToRoom(x, y, rx, ry);
    if (view >= 0) ViewPort_WindowToRoom(view, x, y, rx, ry);
}

void Gesture_Update() {
    // Counted once and kept until Gesture_DeleteAll resets it, so without listeners the pass ends
    // here.
    if (g_listenerCount < 0) g_listenerCount = CountListeners();
    if (g_listenerCount == 0) return;
    const int64_t t = Timing_Time();
    ClearEvents();
    UpdateFingers(t);
    std::vector<CGesture*> finished;
    // Walking by index and reading the size each time stays valid should Update append a gesture.
    for (size_t i = 0; i < g_gestures.size(); ++i) {
        CGesture* gesture = g_gestures[i].get();
        gesture->Update(t);
        gesture->lastUpdate = t;
        if (gesture->state == -1) finished.push_back(gesture);
    }
    DispatchEvents();
    // Finished gestures go after their last events are delivered and before the searches below, so
    // the devices and finger pairs they held count as free again.
    std::erase_if(g_gestures, [&finished](const std::unique_ptr<CGesture>& g) {
        return std::find(finished.begin(), finished.end(), g.get()) != finished.end();
    });
    Gesture_StartSingle(t);
    Gesture_DetectPinch(t);
    Gesture_DetectRotate(t);
}

void Gesture_DeleteAll() {
    g_gestures.clear();
    g_fingers.clear();
    ClearEvents();
    g_listenerCount = -1;
}
