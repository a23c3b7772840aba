// Global built-in variables of rooms and transitions, the room's instances, and score, lives
// and health with their display flags and captions.
#include "runner/code/builtins/arguments.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/variables/global_builtins.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/builtin_variables/builtin_setter_value.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/rooms/run_commands.h"

#include <cmath>

namespace {

// Provides the built-in variables for the current room, its instances, and the score, lives and
// health display. Room properties are read from and written to Run_CurrentRoom, which may be null:
// number getters then answer -1 and setters drop the value. The other state lives mostly in
// g_RunState, and the frame rate in the frame clock. Most setters are plain stores, but changing
// the room issues a command, and lives and health can run events before the assignment returns.
constexpr int32_t kOtherNoMoreLives = 6;
constexpr int32_t kOtherNoMoreHealth = 9;
constexpr int32_t kNoone = -4;

bool GV_Room(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Ref(out, GLOBAL_REF_ROOM, g_CurrentRoomIndex);
    return true;
}

bool SV_Room(VVObjectBase*, int32_t, const RValue* value) {
    // The assignment only passes the request on; g_CurrentRoomIndex is not touched here, so what a
    // read gives right afterwards depends on the command.
    Command_GotoRoom(Arg_GetInt32(const_cast<RValue*>(value), 0));
    return true;
}

// The room lookup is a template argument, so room_first and room_last share this body and the
// lookup runs afresh on every read.
template <int32_t (*Which)()> bool GV_RoomOf(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Ref(out, GLOBAL_REF_ROOM, Which());
    return true;
}

bool GV_TransitionKind(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, g_RunState.transitionKind);
    return true;
}

// The assigned value is not read: any write logs the message and leaves the kind at 0.
bool SV_TransitionKind(VVObjectBase*, int32_t, const RValue*) {
    RunnerConsole->Output("BUG: Room transitions don't function well - setting to 0 - look at "
                          "Variable_BuiltIn SV_TransitionKind() .\n");
    g_RunState.transitionKind = 0;
    return true;
}

bool GV_Zero(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, 0.0);
    return true;
}

// Answers true, so the write counts as handled although the value is dropped. Paired with GV_Zero,
// it makes a variable that stays at 0.
bool SV_Ignored(VVObjectBase*, int32_t, const RValue*) {
    return true;
}

template <int32_t CRoom::*Field> bool GV_RoomSize(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, Run_CurrentRoom ? Run_CurrentRoom->*Field : -1);
    return true;
}

template <int32_t CRoom::*Field> bool SV_RoomSize(VVObjectBase*, int32_t, const RValue* value) {
    // The conversion comes before the room test, so an error in reading the value shows even when
    // there is no current room.
    const int32_t size = BuiltinSet_Int(value);
    if (Run_CurrentRoom) Run_CurrentRoom->*Field = size;
    return true;
}

bool GV_RoomCaption(VVObjectBase*, int32_t, RValue* out) {
    GlobalBuiltin_String(out, Run_CurrentRoom ? Run_CurrentRoom->caption : nullptr);
    return true;
}

bool SV_RoomCaption(VVObjectBase*, int32_t, const RValue* value) {
    if (!Run_CurrentRoom) return true;
    // The room owns its caption text. The old copy is released and a fresh duplicate stored, so
    // the room does not depend on the life of the assigned string.
    MM_FREE(Run_CurrentRoom->caption);
    Run_CurrentRoom->caption = String_Duplicate(RValue_GetText(value));
    return true;
}

bool GV_RoomSpeed(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, g_FrameClock.GetFPS());
    return true;
}

// The test uses the rounded value, the clock the exact one.
bool SV_RoomSpeed(VVObjectBase*, int32_t, const RValue* value) {
    const double speed = BuiltinSet_Real(value);
    // A speed of 0.5 rounds to 0 and is refused, while 0.6 rounds to 1 and is accepted, and the
    // clock then runs at 0.6.
    if (Double_TruncInt32(std::nearbyint(speed)) <= 0) {
        Error_Report("Trying to set the room speed to a value <= 0.");
        return false;
    }
    g_FrameClock.SetFPS(speed);
    return true;
}

bool GV_RoomPersistent(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, Run_CurrentRoom ? (Run_CurrentRoom->persistent ? 1.0 : 0.0) : -1.0);
    return true;
}

bool SV_RoomPersistent(VVObjectBase*, int32_t, const RValue* value) {
    // This test needs the rounded value to be above 0, so 0.5 and negative numbers turn
    // persistence off.
    const bool persistent = BuiltinSet_Bool(BOOL_TEST_B2, value);
    if (Run_CurrentRoom) Run_CurrentRoom->persistent = persistent;
    return true;
}

bool GV_InstanceCount(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, Run_CurrentRoom ? Run_CurrentRoom->active.count : -1);
    return true;
}

bool GV_InstanceId(VVObjectBase*, int32_t index, RValue* out) {
    int32_t id = kNoone;
    // An index outside the active list, or no current room, gives kNoone and not an error.
    if (Run_CurrentRoom && index >= 0 && index < Run_CurrentRoom->active.count) {
        CInstance* i = Run_CurrentRoom->active.first;
        // The instances form a linked list, so each read walks from the first one, and a script
        // that loops over all ids takes quadratic time. The check on i ends the walk if the list
        // is shorter than its count.
        for (int32_t n = 0; i && n < index; ++n)
            i = i->nextInRoom;
        if (i) id = i->id;
    }
    InstanceBuiltin_Real(out, id);
    return true;
}

bool GV_Score(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, g_RunState.score);
    return true;
}

bool SV_Score(VVObjectBase*, int32_t, const RValue* value) {
    g_RunState.score = BuiltinSet_Int(value);
    return true;
}

bool GV_Lives(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, g_RunState.lives);
    return true;
}

bool SV_Lives(VVObjectBase*, int32_t, const RValue* value) {
    // The old value is kept so that the event runs only on the step from above 0 to below 1. Going
    // from 3 to 0 fires it; going from 0 to -1 does not.
    const int32_t before = g_RunState.lives;
    g_RunState.lives = BuiltinSet_Int(value);
    // The new value is stored before the event runs, so handlers read it and may assign lives
    // again, which enters this setter a second time.
    if (before > 0 && g_RunState.lives < 1) PerformEventAll(EVENT_OTHER, kOtherNoMoreLives);
    return true;
}

bool GV_Health(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, g_RunState.health);
    return true;
}

bool SV_Health(VVObjectBase*, int32_t, const RValue* value) {
    const double before = g_RunState.health;
    g_RunState.health = BuiltinSet_Real(value);
    // Health is compared without rounding: a drop to 0.4 fires nothing here, whereas lives set to
    // 0.4 become 0 and do fire.
    if (before > 0.0 && g_RunState.health <= 0.0) PerformEventAll(EVENT_OTHER, kOtherNoMoreHealth);
    return true;
}

template <bool RunState::*Flag> bool GV_Show(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, g_RunState.*Flag ? 1.0 : 0.0);
    return true;
}

// The flag to change is a template argument, so the display switches share one body and one rule
// for what counts as true.
template <bool RunState::*Flag> bool SV_Show(VVObjectBase*, int32_t, const RValue* value) {
    g_RunState.*Flag = BuiltinSet_Bool(BOOL_TEST_B2, value);
    return true;
}

// Does the same store as the other display switches, then also asks for the caption to be redrawn,
// which those do not.
bool SV_ShowScore(VVObjectBase* self, int32_t index, const RValue* value) {
    SV_Show<&RunState::showScore>(self, index, value);
    g_RunState.captionRedraw = true;
    return true;
}

template <CountedString* RunState::*Caption> bool GV_Caption(VVObjectBase*, int32_t, RValue* out) {
    // The caption is a counted string, handed out by sharing it and not through the plain text
    // call that room_caption uses.
    GlobalBuiltin_SharedString(out, g_RunState.*Caption);
    return true;
}

// A value that is not a string leaves the caption as it is.
template <CountedString* RunState::*Caption>
bool SV_Caption(VVObjectBase*, int32_t, const RValue* value) {
    GlobalBuiltin_ShareString(&(g_RunState.*Caption), value);
    return true;
}

// Ties each name to its getter and setter. Rows with a null setter, such as instance_count, offer
// reading only, while transition_steps has a setter so that assignments to it are accepted.
constexpr InstanceBuiltinRow kRows[] = {
    {"room", GV_Room, SV_Room},
    {"room_first", GV_RoomOf<Room_First>, nullptr},
    {"room_last", GV_RoomOf<Room_Last>, nullptr},
    {"transition_kind", GV_TransitionKind, SV_TransitionKind},
    {"transition_steps", GV_Zero, SV_Ignored},
    {"score", GV_Score, SV_Score},
    {"lives", GV_Lives, SV_Lives},
    {"health", GV_Health, SV_Health},
    {"instance_count", GV_InstanceCount, nullptr},
    {"instance_id", GV_InstanceId, nullptr},
    {"room_width", GV_RoomSize<&CRoom::width>, SV_RoomSize<&CRoom::width>},
    {"room_height", GV_RoomSize<&CRoom::height>, SV_RoomSize<&CRoom::height>},
    {"room_caption", GV_RoomCaption, SV_RoomCaption},
    {"room_speed", GV_RoomSpeed, SV_RoomSpeed},
    {"room_persistent", GV_RoomPersistent, SV_RoomPersistent},
    {"show_score", GV_Show<&RunState::showScore>, SV_ShowScore},
    {"show_lives", GV_Show<&RunState::showLives>, SV_Show<&RunState::showLives>},
    {"show_health", GV_Show<&RunState::showHealth>, SV_Show<&RunState::showHealth>},
    {"caption_score", GV_Caption<&RunState::captionScore>, SV_Caption<&RunState::captionScore>},
    {"caption_lives", GV_Caption<&RunState::captionLives>, SV_Caption<&RunState::captionLives>},
    {"caption_health", GV_Caption<&RunState::captionHealth>, SV_Caption<&RunState::captionHealth>},
};

} // namespace

// Exposes the private table with its computed length for the start-up registration.
const InstanceBuiltinGroup g_GlobalRoomRows{kRows, sizeof kRows / sizeof kRows[0]};
