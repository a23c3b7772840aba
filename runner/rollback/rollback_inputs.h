// Rollback inputs: the definition that maps labels to key codes, the packed bit string of one
// player's input, the per-player buffers of the current frame, and the mock inputs of a sync
// test.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class VVObjectBase;
struct RValue;

// The pointer pseudo-keys: room x and y, window x and y, wheel up and down.
constexpr int32_t ROLLBACK_KEY_ROOM_X = 40960;
constexpr int32_t ROLLBACK_KEY_ROOM_Y = 40961;
constexpr int32_t ROLLBACK_KEY_WINDOW_X = 40962;
constexpr int32_t ROLLBACK_KEY_WINDOW_Y = 40963;
constexpr int32_t ROLLBACK_KEY_WHEEL_UP = 40964;
constexpr int32_t ROLLBACK_KEY_WHEEL_DOWN = 40965;
// Bytes of one player's input that the back ends hold.
constexpr int32_t ROLLBACK_INPUT_MAX_BYTES = 30;

struct RollbackInputDef {
    std::string label;
    int32_t key;
};

enum RollbackKeyClass {
    KEY_CLASS_MOUSE,
    KEY_CLASS_PAD_BUTTON,
    KEY_CLASS_TRIGGER,
    KEY_CLASS_AXIS,
    KEY_CLASS_ROOM_POINTER,
    KEY_CLASS_WINDOW_POINTER,
    KEY_CLASS_WHEEL,
    KEY_CLASS_KEYBOARD,
};

struct RollbackInputState {
    std::vector<RollbackInputDef> definitions;
    int32_t inputSize = 0;
    int32_t players = 0;
    std::vector<uint8_t> local;
    std::vector<std::vector<uint8_t>> current;
    std::vector<std::vector<uint8_t>> previous;
    std::vector<uint8_t> frame;
    std::vector<uint8_t> lastFrame;
    std::map<int32_t, std::vector<RollbackInputDef>> mock;
};

extern RollbackInputState g_RollbackInputs;

RollbackKeyClass Rollback_KeyClass(int32_t key);
// Bits the key takes in the bit string.
int32_t Rollback_KeyWidth(int32_t key);

// Replaces the definitions from a struct; script errors for malformed ones.
void Rollback_DefineInput(VVObjectBase* definition);
// Installs the twelve one-bit keys used when a game defines none.
void Rollback_DefineDefaultInput();
void Rollback_DefineMockInput(int32_t player, VVObjectBase* definition);
void Rollback_SetupInputBuffers(int32_t players);
// The local player's input of this frame, sampled from the devices.
const std::vector<uint8_t>& Rollback_EncodeLocalInput();
void Rollback_CopyFrameInputs();
void Rollback_ClearInputBuffers();
// A new struct of the player's named input values.
void Rollback_GetInput(RValue* result, int32_t player, bool syncTest);
// Forgets the definitions and every buffer (tests and shut-down).
void Rollback_ResetInputs();

// Bit string access: position p is bit p % 8 of byte p / 8; a value of several bits is stored
// highest bit first.
void RollbackBits_Write(uint8_t* bytes, int32_t position, int32_t width, uint32_t value);
uint32_t RollbackBits_Read(const uint8_t* bytes, int32_t position, int32_t width);
