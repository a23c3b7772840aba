// Global built-in variables of input, time and frame, the current event and errors.
#include "runner/core/errors/error.h"
#include "runner/core/text/utf8.h"
#include "runner/core/threads/game_clock.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/variables/global_builtins.h"
#include "runner/debug/debug_overlay.h"
#include "runner/input/io_state.h"
#include "runner/lib/time/date_time.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/builtin_variables/builtin_setter_value.h"
#include "runner/run/events/current_event.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/window/error_display.h"

namespace {

// Serves script reads and writes of variables for input, time, frame rate, the running event and
// the error state. Rows in kRows pair a variable name with a getter and, where writing is
// supported, a setter; the group at the end hands the table out. Getters fetch the value at the
// moment of the call and put it in out as a number or string, so nothing is cached here. Setters
// convert the script value first and then pass it to the input, run or error state. The instance
// and array index arguments are ignored, and the handlers here return true in every case.
template <double (*Position)(int32_t)> bool GV_Mouse(VVObjectBase*, int32_t, RValue* out) {
    // The cast drops the fraction toward zero, so a room position of 12.9 reads as 12 and -0.5
    // reads as 0.
    InstanceBuiltin_Real(out, static_cast<int32_t>(Position(0)));
    return true;
}

template <int32_t (*Button)(int32_t)> bool GV_Button(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, Button(0));
    return true;
}

template <void (*SetButton)(int32_t, int32_t)>
bool SV_Button(VVObjectBase*, int32_t, const RValue* value) {
    // The value goes first and the fixed 0 second, while the getter passes that 0 as its only
    // argument. Both parameters are int32_t, so swapping them would still compile.
    SetButton(BuiltinSet_Int(value), 0);
    return true;
}

template <int32_t (*Key)()> bool GV_Key(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, Key());
    return true;
}

template <void (*SetKey)(int32_t)> bool SV_Key(VVObjectBase*, int32_t, const RValue* value) {
    SetKey(BuiltinSet_Int(value));
    return true;
}

bool GV_LastChar(VVObjectBase*, int32_t, RValue* out) {
    // A UTF-8 character takes at most four bytes, so eight leave room for the terminator.
    char text[8] = {};
    char* cursor = text;
    // The cursor is passed by address and moves past the bytes written, so the terminator lands
    // right after the character, whether it took one byte or four.
    UTF8_PutChar(&cursor, IO_GetLastChar());
    *cursor = 0;
    GlobalBuiltin_String(out, text);
    return true;
}

// Only the first byte of a string counts; other values are ignored.
bool SV_LastChar(VVObjectBase*, int32_t, const RValue* value) {
    // The cast keeps bytes from 0x80 up positive where char is signed: 0xC3 is passed as 195, not
    // -61. An empty string passes its terminator, 0.
    if (const char* text = RValue_GetText(value)) IO_SetLastChar(static_cast<uint8_t>(text[0]));
    return true;
}

bool GV_KeyboardString(VVObjectBase*, int32_t, RValue* out) {
    GlobalBuiltin_String(out, IO_GetKeyboardString());
    return true;
}

bool SV_KeyboardString(VVObjectBase*, int32_t, const RValue* value) {
    IO_SetKeyboardString(RValue_GetText(value));
    return true;
}

bool GV_CursorSprite(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, g_RunState.cursorSprite);
    return true;
}

bool SV_CursorSprite(VVObjectBase*, int32_t, const RValue* value) {
    g_RunState.cursorSprite = BuiltinSet_Int(value);
    return true;
}

bool GV_Fps(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, g_FPS);
    return true;
}

bool GV_FpsReal(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, DebugOverlay_FpsReal);
    return true;
}

bool GV_CurrentTime(VVObjectBase*, int32_t, RValue* out) {
    // The division comes before the cast to double, so an integer clock count loses its remainder:
    // 1999 gives 1, not 1.999.
    InstanceBuiltin_Real(out, static_cast<double>(GameClock_Now() / 1000));
    return true;
}

// A calendar field of the current time, with the offset the variable adds.
using CalendarField = int tm::*;

// The C library counts tm_year from 1900 and tm_mon from 0, so a stored 124 with offset 1900 reads
// as 2024 and month 0 with offset 1 reads as 1. Each read asks for the time again, so a script
// reading minute and second separately may get them from different moments.
template <CalendarField Field, int Offset> bool GV_Calendar(VVObjectBase*, int32_t, RValue* out) {
    const struct tm now = Date_CurrentTm();
    InstanceBuiltin_Real(out, now.*Field + Offset);
    return true;
}

// The template argument is the address of the global, not its value, so one body serves four
// variables and follows the event as it changes.
template <int32_t* Value> bool GV_Event(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, *Value);
    return true;
}

bool GV_ErrorOccurred(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, Error_GetOccurred() ? 1.0 : 0.0);
    return true;
}

// The payload is read as a double whatever the value's kind.
bool SV_ErrorOccurred(VVObjectBase*, int32_t, const RValue* value) {
    // The threshold is inclusive: 0.5 sets the flag, while 0.49 and negative numbers clear it.
    Error_SetOccurred(value->val >= 0.5);
    return true;
}

bool GV_ErrorLast(VVObjectBase*, int32_t, RValue* out) {
    GlobalBuiltin_String(out, Error_GetLast());
    return true;
}

bool SV_ErrorLast(VVObjectBase*, int32_t, const RValue* value) {
    // The whole RValue is handed on without conversion, unlike in the numeric setters.
    Error_SetLast(value);
    return true;
}

// The order is name, getter, setter, with nullptr where there is no setter. Handlers are template
// instances chosen at compile time, so a new variable of a known shape needs just a row.
constexpr InstanceBuiltinRow kRows[] = {
    {"mouse_x", GV_Mouse<Input_GetDeviceMouseRoomX>, nullptr},
    {"mouse_y", GV_Mouse<Input_GetDeviceMouseRoomY>, nullptr},
    {"mouse_button", GV_Button<IO_GetMouseButton>, SV_Button<IO_SetMouseButton>},
    {"mouse_lastbutton", GV_Button<IO_GetMouseLastButton>, SV_Button<IO_SetMouseLastButton>},
    {"keyboard_key", GV_Key<IO_GetCurrentKey>, SV_Key<IO_SetCurrentKey>},
    {"keyboard_lastkey", GV_Key<IO_GetLastKey>, SV_Key<IO_SetLastKey>},
    {"keyboard_lastchar", GV_LastChar, SV_LastChar},
    {"keyboard_string", GV_KeyboardString, SV_KeyboardString},
    {"cursor_sprite", GV_CursorSprite, SV_CursorSprite},
    {"fps", GV_Fps, nullptr},
    {"fps_real", GV_FpsReal, nullptr},
    {"current_time", GV_CurrentTime, nullptr},
    {"current_year", GV_Calendar<&tm::tm_year, 1900>, nullptr},
    {"current_month", GV_Calendar<&tm::tm_mon, 1>, nullptr},
    {"current_day", GV_Calendar<&tm::tm_mday, 0>, nullptr},
    {"current_weekday", GV_Calendar<&tm::tm_wday, 0>, nullptr},
    {"current_hour", GV_Calendar<&tm::tm_hour, 0>, nullptr},
    {"current_minute", GV_Calendar<&tm::tm_min, 0>, nullptr},
    {"current_second", GV_Calendar<&tm::tm_sec, 0>, nullptr},
    {"event_type", GV_Event<&g_EventType>, nullptr},
    {"event_number", GV_Event<&g_EventNumber>, nullptr},
    {"event_object", GV_Event<&g_EventObject>, nullptr},
    {"event_action", GV_Event<&g_EventAction>, nullptr},
    {"error_occurred", GV_ErrorOccurred, SV_ErrorOccurred},
    {"error_last", GV_ErrorLast, SV_ErrorLast},
};

} // namespace

// The count comes from the array itself, so adding a row needs no change here.
const InstanceBuiltinGroup g_GlobalStateRows{kRows, sizeof kRows / sizeof kRows[0]};
