// Controller mappings: lines naming a controller by GUID and which raw input drives each
// standard input, the hardware-mapping list they are looked up in, and the mapped values.
#pragma once

#include <cstdint>
#include <string>

class Gamepad;

constexpr int32_t MAPPING_TARGET_COUNT = 40;
constexpr int32_t MAPPING_PLATFORM_WINDOWS = 0;

enum MappingEntryKind : int32_t {
    MAPPING_NONE = 0,
    MAPPING_AXIS = 1,
    MAPPING_BUTTON = 2,
    MAPPING_HAT = 3,
};

// Entry flags: the positive or the negative half of the raw axis.
constexpr int32_t MAPPING_HALF_POSITIVE = 0x1;
constexpr int32_t MAPPING_HALF_NEGATIVE = 0x2;

struct GamepadMappingEntry {
    int32_t kind = MAPPING_NONE;
    int32_t index = -1;
    int32_t hatMask = -1;
    int32_t flags = 0;
};

struct GamepadMapping {
    GamepadMapping* next = nullptr;
    std::string guid;
    std::string controllerName;
    int32_t platform = MAPPING_PLATFORM_WINDOWS;
    bool inList = false;
    GamepadMappingEntry entries[MAPPING_TARGET_COUNT];

    // The mapping as a line: GUID, name, platform, then each mapped target.
    std::string ToString() const;
    // Clears the flags, then sets those of the raw axes (or buttons) an entry refers to.
    void MarkAxesUsed(bool* used, int32_t length) const;
    void MarkButtonsUsed(bool* used, int32_t length) const;
};

// The hardware-mapping list, newest first.
extern GamepadMapping* HardwareMappingList;

// One line into a new mapping (not in the list), or null.
GamepadMapping* Gamepad_ParseMappingString(const char* line);
// Every mapping line of the text pushed onto the list; the number added.
int32_t Gamepad_ParseMapping(const char* text, int32_t length);
// The file from the save area, else the bundle; the number of mappings added.
int32_t Gamepad_AddMappingsFromFile(const char* name);
// The 16 GUID bytes as 32 lowercase hexadecimal digits.
std::string Gamepad_GuidText(const uint8_t guid[16]);
// The newest mapping of this platform for the GUID, or null.
GamepadMapping* Gamepad_LookupMapping(const uint8_t guid[16]);
// Sets the pad's GUID text and its (shared) mapping, reporting a GUID without one.
void Gamepad_FindMapping(Gamepad* pad, const uint8_t guid[16]);
// The value of one target from the raw values.
float getMappedPadValueForMappingInput(const GamepadMapping* mapping, int32_t target,
                                       const float* axes, int32_t axisCount, const float* buttons,
                                       int32_t buttonCount, const int32_t* hats, int32_t hatCount);
// Start-up: the built-in database, "gamecontrollerdb.txt" and SDL_GAMECONTROLLERCONFIG.
void Gamepad_LoadMappings();
// Frees the list (shut-down).
void Gamepad_FreeMappings();
