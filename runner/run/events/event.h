// CEvent, one event handler of an object, and the event type and key numbering.
#pragma once

#include <cstdint>

class CCode;
class VVObjectBase;

// The high 32 bits of an event key.
enum EventType : int32_t {
    EVENT_CREATE = 0,
    EVENT_DESTROY = 1,
    EVENT_ALARM = 2,
    EVENT_STEP = 3,
    EVENT_COLLISION = 4,
    EVENT_KEYBOARD = 5,
    EVENT_MOUSE = 6,
    EVENT_OTHER = 7,
    EVENT_DRAW = 8,
    EVENT_KEY_PRESS = 9,
    EVENT_KEY_RELEASE = 10,
    EVENT_CLEAN_UP = 12,
    EVENT_GESTURE = 13,
    EVENT_PRE_CREATE = 14,
};
constexpr int32_t EVENT_TYPE_COUNT = 15;

// Subtypes of the Step event.
enum StepEventSubtype : int32_t {
    STEP_NORMAL = 0,
    STEP_BEGIN = 1,
    STEP_END = 2,
};

// (type << 32) | subtype.
using EventKey = int64_t;
constexpr EventKey Event_Key(int32_t type, int32_t subtype) {
    return static_cast<EventKey>(static_cast<uint64_t>(static_cast<uint32_t>(type)) << 32 |
                                 static_cast<uint32_t>(subtype));
}

// The handler of one event key for one object.
class CEvent {
  public:
    CCode* code;   // null for an event without code; owned
    int32_t owner; // the object whose definition holds the event

    CEvent(CCode* eventCode, int32_t ownerIndex) : code(eventCode), owner(ownerIndex) {}
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Runs the code for self and other with argument_relative cleared; true without code.
    bool Execute(VVObjectBase* self, VVObjectBase* other);
};
