// The gamepad layer: the joysticks attached to the machine, each read as raw buttons, axes and
// hats, and its rumble motors. No backend type appears here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct OsGamepadInfo {
    int32_t id = -1; // the device's id while it stays attached
    std::string name;
    uint16_t vendor = 0;
    uint16_t product = 0;
    int32_t buttons = 0;
    int32_t axes = 0;
    int32_t hats = 0;
};

// One reading: buttons 0 or 1, axes -32768 to 32767, hats as bits (1 up, 2 right, 4 down,
// 8 left).
struct OsGamepadState {
    std::vector<uint8_t> buttons;
    std::vector<int16_t> axes;
    std::vector<uint8_t> hats;
};

// Starts the joystick backend; false when it cannot start.
bool OsGamepad_Startup();
// Closes every device and stops the backend.
void OsGamepad_Shutdown();
// The devices attached now, opened for reading, in the backend's order.
std::vector<OsGamepadInfo> OsGamepad_List();
// Reads the device; false when it is gone or cannot be read.
bool OsGamepad_Read(int32_t id, OsGamepadState& out);
// Sets the low- and high-frequency motors (0 to 1).
void OsGamepad_Rumble(int32_t id, float low, float high);
