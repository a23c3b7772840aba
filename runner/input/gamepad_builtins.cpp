// The gamepad built-ins: slots, connection and description, thresholds and dead zones, buttons,
// axes and hats through the input codes, vibration, mappings and options.
#include "runner/input/gamepad_functions.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/input/gamepad.h"
#include "runner/input/gamepad_mapping.h"
#include "runner/input/gamepad_slots.h"

#include <string>

namespace {

// The slot's pad, or null for a slot outside the table.
Gamepad* PadOf(RValue* args) {
    return Gamepad_Slot(Arg_GetInt32(args, 0));
}

// The built-ins that read or drive pads warn once when the backend is missing.
void WarnIfMissing() {
    if (!XInput_IsLoaded()) XInput_WarnMissing();
}

// Sets a pad's setting that lies between 0 and 1 from the second argument; a value outside
// reports the error and leaves the setting.
void SetUnitSetting(RValue* result, RValue* args, float Gamepad::*setting, const char* outside) {
    Gamepad* pad = PadOf(args);
    const float value = Arg_GetFloat(args, 1);
    // Written before the checks, so that each early return still leaves a result of 0.
    Result_SetReal(result, 0);
    if (!pad) return;
    // Both ends are accepted: 0 and 1 are stored, 1.5 is reported and the old setting stays.
    if (value < 0 || value > 1) {
        Error_ReportText(outside);
        return;
    }
    // The member pointer picks the field, so the threshold and the dead zone share one range rule.
    pad->*setting = value;
}

void gamepad_is_supported(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, XInput_IsLoaded());
}

void gamepad_get_device_count(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // Counts slots, not connected pads; a script asks gamepad_is_connected about each one.
    Result_SetReal(result, Gamepad_SlotCount());
}

void gamepad_is_connected(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Gamepad* pad = PadOf(args);
    // A slot outside the table reads as not connected, without an error.
    Result_SetReal(result, pad && pad->connected);
}

void gamepad_get_description(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Gamepad* pad = PadOf(args);
    // Disconnecting does not clear the description, so a pad that was lost still gives its last
    // text.
    RValue_SetString(result, pad ? pad->description : "");
}

void gamepad_get_button_threshold(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                                  RValue* args) {
    Gamepad* pad = PadOf(args);
    Result_SetReal(result, pad ? pad->buttonThreshold : 0.0f);
}

void gamepad_set_button_threshold(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                                  RValue* args) {
    SetUnitSetting(result, args, &Gamepad::buttonThreshold,
                   "Button threshold is outside the accepted range");
}

void gamepad_get_axis_deadzone(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                               RValue* args) {
    Gamepad* pad = PadOf(args);
    Result_SetReal(result, pad ? pad->axisDeadzone : 0.0f);
}

void gamepad_set_axis_deadzone(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                               RValue* args) {
    SetUnitSetting(result, args, &Gamepad::axisDeadzone,
                   "Axis dead zone is outside the accepted range");
}

void gamepad_button_count(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Gamepad* pad = PadOf(args);
    // The pad itself answers 0 while disconnected, so a script cannot tell that from a slot
    // outside the table.
    Result_SetReal(result, pad ? pad->GetButtonCount() : 0);
}

void gamepad_axis_count(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Gamepad* pad = PadOf(args);
    Result_SetReal(result, pad ? pad->GetAxisCount() : 0);
}

void gamepad_hat_count(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Gamepad* pad = PadOf(args);
    Result_SetReal(result, pad ? pad->GetHatCount() : 0);
}

// The three button checks differ only in the Gamepad method they ask, so that method is the
// template argument and the table makes one handler from each.
template <bool (Gamepad::*Test)(int32_t) const>
void ButtonTest(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    WarnIfMissing();
    // The slot number is kept, not just the pad, because Gamepad_MapButton needs it to turn the
    // script's code into a selector.
    const int32_t slot = Arg_GetInt32(args, 0);
    const int32_t code = Arg_GetInt32(args, 1);
    Gamepad* pad = Gamepad_Slot(slot);
    // The code is mapped only when there is a pad, as && stops at null.
    Result_SetReal(result, pad && (pad->*Test)(Gamepad_MapButton(slot, code)));
}

void gamepad_button_value(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    WarnIfMissing();
    const int32_t slot = Arg_GetInt32(args, 0);
    const int32_t code = Arg_GetInt32(args, 1);
    Gamepad* pad = Gamepad_Slot(slot);
    // Gives the value itself, without comparing it with the button threshold.
    Result_SetReal(result, pad ? pad->GetButtonValue(Gamepad_MapButton(slot, code)) : 0.0f);
}

void gamepad_axis_value(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    WarnIfMissing();
    const int32_t slot = Arg_GetInt32(args, 0);
    const int32_t code = Arg_GetInt32(args, 1);
    Gamepad* pad = Gamepad_Slot(slot);
    // Dead zone and inversion are applied inside GetAxisValue, so the script receives the finished
    // value.
    Result_SetReal(result, pad ? pad->GetAxisValue(Gamepad_MapAxis(slot, code)) : 0.0f);
}

void gamepad_hat_value(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    WarnIfMissing();
    Gamepad* pad = PadOf(args);
    const int32_t hat = Arg_GetInt32(args, 1);
    // Hats are addressed by their plain number; unlike buttons and axes, they do not go through a
    // mapping call.
    Result_SetReal(result, pad ? pad->GetHatValue(hat) : 0);
}

void gamepad_remove_mapping(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (Gamepad* pad = PadOf(args)) pad->RemoveMapping();
}

void gamepad_test_mapping(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Gamepad* pad = PadOf(args);
    // Read before the pad is tested, so the argument is handled the same way whether or not the
    // slot exists.
    const char* line = Arg_GetString(args, 1);
    if (pad) pad->TestMapping(line);
}

void gamepad_get_mapping(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Gamepad* pad = PadOf(args);
    if (!pad)
        RValue_SetString(result, "device index out of range");
    else
        RValue_SetString(result, pad->mapping ? pad->GetMappingString() : "no mapping");
}

void gamepad_get_guid(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Gamepad* pad = PadOf(args);
    if (!pad)
        RValue_SetString(result, "device index out of range");
    else
        RValue_SetString(result, pad->GetGUID() ? pad->GetGUID() : "none");
}

void gamepad_set_vibration(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    WarnIfMissing();
    Gamepad* pad = PadOf(args);
    const float left = Arg_GetFloat(args, 1);
    const float right = Arg_GetFloat(args, 2);
    Result_SetReal(result, 0);
    // Strengths outside 0 to 1 are clamped, not reported as errors like the thresholds: 1.5 is
    // stored as 1.
    if (pad) pad->SetVibration(left, right);
}

// Does nothing and writes no result; the name stays callable for scripts that use it.
void gamepad_enumerate(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {}

void gamepad_add_hardware_mapping_from_string(RValue*, VVObjectBase*, VVObjectBase*, int32_t,
                                              RValue* args) {
    const char* line = Arg_GetString(args, 0);
    GamepadMapping* mapping = Gamepad_ParseMappingString(line);
    // A line that cannot be parsed is printed and the list stays as it was.
    if (!mapping) {
        StartupConsole->Output("Unable to parse mapping string - %s\n", line);
        return;
    }
    // Marks the mapping as owned by the list. Without it, a pad using this mapping would delete it
    // in RemoveMapping while the list still pointed to it.
    mapping->inList = true;
    // Added at the head, so a walk through the list meets the newest mapping first. Nothing looks
    // for duplicates: the same line added twice gives two entries.
    mapping->next = HardwareMappingList;
    HardwareMappingList = mapping;
}

void gamepad_add_hardware_mapping_from_file(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                                            RValue* args) {
    Result_SetReal(result, Gamepad_AddMappingsFromFile(Arg_GetString(args, 0)));
}

void gamepad_get_hardware_mappings(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    std::string text;
    // Follows the list from its head and ends each mapping with a line break. An empty list gives
    // an empty string.
    for (const GamepadMapping* m = HardwareMappingList; m; m = m->next)
        text += m->ToString() + "\n";
    RValue_SetString(result, text.c_str());
}

// Registered under both spellings. Neither argument is read and the answer is 0.
void gamepad_set_colour(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    WarnIfMissing();
    Result_SetReal(result, 0);
}

// No pad has options on this platform.
void gamepad_set_option(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    WarnIfMissing();
    const int32_t slot = Arg_GetInt32(args, 0);
    // Set before the slot is tested, so the answer is false for a slot outside the table too; only
    // the message depends on the pad.
    Result_SetBool(result, false);
    if (!Gamepad_Slot(slot)) return;
    // The kind is tested first, so an option name that is not a string is printed as empty instead
    // of being passed to Arg_GetString.
    const char* name = args[1].Kind() == VALUE_STRING ? Arg_GetString(args, 1) : "";
    StartupConsole->Output("Failed to set option '%s' for gamepad %d.\n", name, slot);
}

// Writes no result on either path, so the caller's value stays as it was; with a pad in the slot,
// a message names the option.
void gamepad_get_option(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    WarnIfMissing();
    const int32_t slot = Arg_GetInt32(args, 0);
    if (!Gamepad_Slot(slot)) return;
    const char* name = args[1].Kind() == VALUE_STRING ? Arg_GetString(args, 1) : "";
    StartupConsole->Output("Could not get option '%s' for gamepad %d.\n", name, slot);
}

// Handlers that read no arguments and are listed with 0 stand here directly; the others go through
// Builtin_Fixed, whose number must match the last column.
const BuiltinFunction kRows[] = {
    {"gamepad_is_supported", gamepad_is_supported, 0},
    {"gamepad_get_device_count", gamepad_get_device_count, 0},
    {"gamepad_is_connected", Builtin_Fixed<1, gamepad_is_connected>, 1},
    {"gamepad_get_description", Builtin_Fixed<1, gamepad_get_description>, 1},
    {"gamepad_get_button_threshold", Builtin_Fixed<1, gamepad_get_button_threshold>, 1},
    {"gamepad_set_button_threshold", Builtin_Fixed<2, gamepad_set_button_threshold>, 2},
    {"gamepad_get_axis_deadzone", Builtin_Fixed<1, gamepad_get_axis_deadzone>, 1},
    {"gamepad_set_axis_deadzone", Builtin_Fixed<2, gamepad_set_axis_deadzone>, 2},
    {"gamepad_button_count", Builtin_Fixed<1, gamepad_button_count>, 1},
    {"gamepad_button_check", Builtin_Fixed<2, ButtonTest<&Gamepad::IsButtonDown>>, 2},
    {"gamepad_button_check_pressed", Builtin_Fixed<2, ButtonTest<&Gamepad::IsButtonPressed>>, 2},
    {"gamepad_button_check_released", Builtin_Fixed<2, ButtonTest<&Gamepad::IsButtonReleased>>, 2},
    {"gamepad_button_value", Builtin_Fixed<2, gamepad_button_value>, 2},
    {"gamepad_axis_count", Builtin_Fixed<1, gamepad_axis_count>, 1},
    {"gamepad_axis_value", Builtin_Fixed<2, gamepad_axis_value>, 2},
    {"gamepad_hat_count", Builtin_Fixed<1, gamepad_hat_count>, 1},
    {"gamepad_hat_value", Builtin_Fixed<2, gamepad_hat_value>, 2},
    {"gamepad_remove_mapping", Builtin_Fixed<1, gamepad_remove_mapping>, 1},
    {"gamepad_test_mapping", Builtin_Fixed<2, gamepad_test_mapping>, 2},
    {"gamepad_get_mapping", Builtin_Fixed<1, gamepad_get_mapping>, 1},
    {"gamepad_get_guid", Builtin_Fixed<1, gamepad_get_guid>, 1},
    {"gamepad_set_vibration", Builtin_Fixed<3, gamepad_set_vibration>, 3},
    {"gamepad_enumerate", gamepad_enumerate, 0},
    {"gamepad_add_hardware_mapping_from_string",
     Builtin_Fixed<1, gamepad_add_hardware_mapping_from_string>, 1},
    {"gamepad_add_hardware_mapping_from_file",
     Builtin_Fixed<1, gamepad_add_hardware_mapping_from_file>, 1},
    {"gamepad_get_hardware_mappings", gamepad_get_hardware_mappings, 0},
    {"gamepad_set_colour", Builtin_Fixed<2, gamepad_set_colour>, 2},
    {"gamepad_set_color", Builtin_Fixed<2, gamepad_set_colour>, 2},
    {"gamepad_set_option", Builtin_Fixed<3, gamepad_set_option>, 3},
    {"gamepad_get_option", Builtin_Fixed<2, gamepad_get_option>, 2},
};

} // namespace

// Adds the built-ins and then loads the mappings, so one call sets up both.
void InitGamepadFunctions() {
    Function_AddRows(kRows);
    Gamepad_LoadMappings();
}
