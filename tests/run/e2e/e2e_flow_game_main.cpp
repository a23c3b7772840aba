// A runner linked with a small compiled game that counts its frames, moves an instance by speed
// and direction, changes room when an alarm rings, runs a timeline and ends itself with
// game_end(7), or asks for a room that does not exist. Its events print "game: ..." lines; after
// the run it prints the frames run.
#include <cstdio>

#include "runner/code/compiled/code_entry.h"
#include "runner/core/system/code_link.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/startup/runner_entry.h"
#include "tests/run/e2e/e2e_flow_game.h"
#include "tests/run/e2e/e2e_game_code.h"

namespace {

// Registers a handful of event functions as rows of a code table and starts the runner with them.
// Fill hands over the table and the lists of names; the events then reach variables and built-ins
// through those same NameRef objects. Control passes from the mover's alarm to the second room,
// where the timed instance starts the timeline that finishes the run. g_steps links it all:
// ClockStep raises it, and other events print it to show when they ran.
NameRef v_x{"x", 0};
NameRef v_y{"y", 0};
NameRef v_speed{"speed", 0};
NameRef v_direction{"direction", 0};
NameRef v_alarm{"alarm", 0};
NameRef v_timelineIndex{"timeline_index", 0};
NameRef v_timelineRunning{"timeline_running", 0};
NameRef f_roomGotoNext{"room_goto_next", 0};
NameRef f_gameEnd{"game_end", 0};
NameRef f_roomGoto{"room_goto", 0};

// Steps counted by the clock's Step event.
int g_steps = 0;

void ClockCreate(VVObjectBase*, VVObjectBase*) {
    Game_Print("clock created");
}

// Frame 4 is cut short by the room change before its Step, so the count trails the frames: 3 steps
// before the change and 5 after it give 8, against 9 frames counted.
void ClockStep(VVObjectBase*, VVObjectBase*) {
    ++g_steps;
}

void ClockRoomStart(VVObjectBase*, VVObjectBase*) {
    Game_Print("clock room start after %d steps", g_steps);
}

void ClockGameEnd(VVObjectBase*, VVObjectBase*) {
    Game_Print("clock game end after %d steps", g_steps);
}

void MoverCreate(VVObjectBase* self, VVObjectBase*) {
    Game_Set(self, v_speed, 3);
    Game_Set(self, v_direction, 90);
    Game_SetElement(self, v_alarm, 0, 4);
}

void MoverAlarm(VVObjectBase* self, VVObjectBase*) {
    // Direction 90 is up, where y falls: three moves of 3 take it from 200 to 191. %g prints that
    // without decimals, as the test's expected line has it.
    Game_Print("mover alarm after %d steps at %g,%g", g_steps, Game_Get(self, v_x),
               Game_Get(self, v_y));
    Game_Call(self, f_roomGotoNext, {});
}

void TimedCreate(VVObjectBase* self, VVObjectBase*) {
    Game_Set(self, v_timelineIndex, 0);
    Game_Set(self, v_timelineRunning, 1);
}

void MomentFirst(VVObjectBase*, VVObjectBase*) {
    Game_Print("moment 0 after %d steps", g_steps);
}

void MomentSecond(VVObjectBase*, VVObjectBase*) {
    Game_Print("moment 2 after %d steps", g_steps);
}

void MomentLast(VVObjectBase* self, VVObjectBase*) {
    Game_Print("moment 5 after %d steps", g_steps);
    // The 7 comes back from WinMain and leaves main as the exit code.
    Game_Call(self, f_gameEnd, {7});
}

// Prints the same line as MomentLast, so the two runs differ only from the call on; the data file
// picks which of them moment 5 uses.
void MomentFail(VVObjectBase* self, VVObjectBase*) {
    Game_Print("moment 5 after %d steps", g_steps);
    Game_Call(self, f_roomGoto, {99});
}

void RoomFirstCode(VVObjectBase*, VVObjectBase*) {
    Game_Print("room rm_first code");
}

void RoomSecondCode(VVObjectBase*, VVObjectBase*) {
    Game_Print("room rm_second code");
}

// Rows in the order of FlowGameCode.
CodeEntry g_codeEntries[] = {
    {kFlowCodeNames[FLOW_CLOCK_CREATE], {.event = ClockCreate}, nullptr},
    {kFlowCodeNames[FLOW_CLOCK_STEP], {.event = ClockStep}, nullptr},
    {kFlowCodeNames[FLOW_CLOCK_ROOM_START], {.event = ClockRoomStart}, nullptr},
    {kFlowCodeNames[FLOW_CLOCK_GAME_END], {.event = ClockGameEnd}, nullptr},
    {kFlowCodeNames[FLOW_MOVER_CREATE], {.event = MoverCreate}, nullptr},
    {kFlowCodeNames[FLOW_MOVER_ALARM], {.event = MoverAlarm}, nullptr},
    {kFlowCodeNames[FLOW_TIMED_CREATE], {.event = TimedCreate}, nullptr},
    {kFlowCodeNames[FLOW_MOMENT_FIRST], {.event = MomentFirst}, nullptr},
    {kFlowCodeNames[FLOW_MOMENT_SECOND], {.event = MomentSecond}, nullptr},
    {kFlowCodeNames[FLOW_MOMENT_LAST], {.event = MomentLast}, nullptr},
    {kFlowCodeNames[FLOW_ROOM_FIRST_CODE], {.event = RoomFirstCode}, nullptr},
    {kFlowCodeNames[FLOW_ROOM_SECOND_CODE], {.event = RoomSecondCode}, nullptr},
    {kFlowCodeNames[FLOW_MOMENT_FAIL], {.event = MomentFail}, nullptr},
};
// Checks the number of rows, not their order: two swapped rows would still compile.
static_assert(sizeof g_codeEntries / sizeof g_codeEntries[0] == FLOW_CODE_COUNT);

// The null ends the list, since Fill passes a count for the code rows alone.
NameRef* g_variableRefs[] = {
    &v_x, &v_y, &v_speed, &v_direction, &v_alarm, &v_timelineIndex, &v_timelineRunning, nullptr};
NameRef* g_functionRefs[] = {&f_roomGotoNext, &f_gameEnd, &f_roomGoto, nullptr};

int32_t Fill(CodeLinkRecord* record) {
    record->variableRefs = g_variableRefs;
    record->functionRefs = g_functionRefs;
    record->codeEntries = g_codeEntries;
    record->codeEntryCount = FLOW_CODE_COUNT;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const int32_t code = WinMain(argc, argv, Fill);
    // Reached only when WinMain returns; the run that ends on the room error prints no such line.
    std::printf("game: frames=%llu\n", static_cast<unsigned long long>(g_FrameCounter));
    return code;
}
