// The game probe: a runner with the game linked in whose scenarios watch and drive the real
// game. The probe wraps two events of objects that live through the whole game (the Room Start
// of obj_room_scripts and the Step of obj_post_processing, both persistent); the scenario named
// by GAME_PROBE (default "start") is called after the wrapped event ran. Facts are printed as
// "game: NAME VALUE" lines, which tests read back.
#pragma once

#include <cstdint>
#include <string>

#include "game/link/game_value.h"

class VVObjectBase;

struct ProbeScenario {
    const char* name;
    // After the Room Start of obj_room_scripts in each room (room: its index).
    void (*roomStart)(VVObjectBase* self, int32_t room);
    // After each Step of obj_post_processing; may be null.
    void (*step)(VVObjectBase* self);
};

// Registers a scenario (at static initialisation): `const bool r = Probe_Register({...});`.
bool Probe_Register(const ProbeScenario& scenario);

// Runs after the game's event row of that entry name in every scenario (registered at static
// initialisation); at most sixteen rows are wrapped so.
bool Probe_AfterEvent(const char* entry, void (*after)(VVObjectBase* self));
// The same, before the game's event row.
bool Probe_BeforeEvent(const char* entry, void (*before)(VVObjectBase* self));

// Prints "game: NAME VALUE": a string in quotes, anything else as a number to full precision.
void Probe_Print(const std::string& name, const CValue& value);
// Ends the game with exit code 0.
void Probe_End(VVObjectBase* self);
// Leaves the named mark file for the test (which reads the screen, say) and waits, however long
// that takes, until the test answers with the mark's name plus ".done" or is gone; whether it
// answered.
bool Probe_AwaitTest(const std::string& mark);
