// A tiny compiled game for the tests: its scripts, an object event and the link record that
// hands them to the runner, written the way the game's compiled code is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/core/objects/script_function.h"

class VVObjectBase;
struct RValue;

// Script numbers of the test game (their FunctionIndex is 100000 + the number).
enum TestGameScript : int32_t {
    SCRIPT_ADD = 0,         // scr_add(a, b): a + b
    SCRIPT_VECTOR = 1,      // constructor Vector(x, y)
    SCRIPT_READ_REAL = 2,   // scr_read_real(v): the built-in test_real(v)
    SCRIPT_TRY = 3,         // scr_try(v): scr_read_real(v), or the message of the error it raised
    SCRIPT_WITH = 4,        // scr_with(target): visits with `with`, counting them in self.count
    SCRIPT_HANDLER = 5,     // scr_handler(e): 40 + e.line, the game's unhandled-exception handler
    SCRIPT_SET_HANDLER = 6, // scr_set_handler(): exception_unhandled_handler(scr_handler)
    SCRIPT_SHAPE = 7,       // constructor Shape(): self.x = 1
    SCRIPT_SQUARE = 8,      // constructor Square() : Shape(): statics from Shape, self.y = 2
    SCRIPT_COUNT = 9,
};

// The names of the compiled code table's rows: the scripts, then obj_player's Create event.
inline constexpr const char* kTestGameCodeNames[] = {
    "lfc_Script_scr_add",         "lfc_Script_Vector",
    "lfc_Script_scr_read_real",   "lfc_Script_scr_try",
    "lfc_Script_scr_with",        "lfc_Script_scr_handler",
    "lfc_Script_scr_set_handler", "lfc_Script_Shape",
    "lfc_Script_Square",          "lfc_Object_obj_player_Create_0",
};

RValue* lfc_Script_scr_add(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
                           RValue** args);
RValue* lfc_Script_Vector(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
                          RValue** args);
RValue* lfc_Script_scr_read_real(VVObjectBase* self, VVObjectBase* other, RValue* result,
                                 int32_t argc, RValue** args);
RValue* lfc_Script_scr_try(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
                           RValue** args);
RValue* lfc_Script_scr_with(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
                            RValue** args);
RValue* lfc_Script_scr_handler(VVObjectBase* self, VVObjectBase* other, RValue* result,
                               int32_t argc, RValue** args);
RValue* lfc_Script_scr_set_handler(VVObjectBase* self, VVObjectBase* other, RValue* result,
                                   int32_t argc, RValue** args);
RValue* lfc_Script_Shape(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
                         RValue** args);
RValue* lfc_Script_Square(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
                          RValue** args);
void lfc_Object_obj_player_Create_0(VVObjectBase* self, VVObjectBase* other);

// The runner's side of the game start the tests need: the game's built-in test_real registered,
// then the game's data file loaded through the runner's loader, which registers the other
// built-ins, reads the scripts, makes the global object and binds the link record by name.
void TestGame_Start();
// Frees what TestGame_Start made.
void TestGame_End();
// What the runner console was told while the game loaded.
const std::string& TestGame_LoadOutput();
// The game's data file, built with the data-file writer.
std::vector<uint8_t> TestGame_BuildDataFile();
// The slot id of a variable the game names.
int32_t TestGame_VariableId(const char* name);
