// Parsing mapping lines, the hardware-mapping list and its look-up by GUID, mappings written
// back as lines, and the value of a standard input through a mapping.
#include "runner/input/gamepad_mapping.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/data/files/load_save.h"
#include "runner/input/gamepad.h"
#include "runner/input/gamepad_mapping_db.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

// Turns controller mapping text into GamepadMapping records and applies them to raw input. The
// parser builds one record per line, and Push links it into HardwareMappingList, which owns it
// from then on. Gamepad_FindMapping looks a device's GUID up in that list and lends the record to
// the pad, and getMappedPadValueForMappingInput later reads one target's value through it. Since
// pads hold plain pointers into the list, it may be freed only once no pad uses its records.
GamepadMapping* HardwareMappingList = nullptr;

namespace {

constexpr int32_t kPlatformMac = 1;
constexpr int32_t kPlatformAndroid = 4;
constexpr int32_t kPlatformLinux = 6;

// Mapping keys by target number.
constexpr const char* kTargetKeys[MAPPING_TARGET_COUNT] = {
    "a",
    "b",
    "x",
    "y",
    "leftshoulder",
    "rightshoulder",
    "lefttrigger",
    "righttrigger",
    "guide",
    "start",
    "leftstick",
    "rightstick",
    "dpup",
    "dpdown",
    "dpleft",
    "dpright",
    "leftx",
    "+leftx",
    "-leftx",
    "lefty",
    "+lefty",
    "-lefty",
    "rightx",
    "+rightx",
    "-rightx",
    "righty",
    "+righty",
    "-righty",
    "back",
    "misc1",
    "misc2",
    "misc3",
    "misc4",
    "paddle1",
    "paddle2",
    "paddle3",
    "paddle4",
    "touchpad",
    "misc5",
    "misc6",
};

// Ignores case and returns the position in kTargetKeys, so the order of that table is the target
// numbering used elsewhere, such as 16 for leftx and 28 for back. With -1 the caller skips the
// field.
int32_t TargetOf(const std::string& key) {
    for (int32_t t = 0; t < MAPPING_TARGET_COUNT; ++t)
        if (strcasecmp(kTargetKeys[t], key.c_str()) == 0) return t;
    return -1;
}

// Text that is none of the three names, "Windows" included, gives the Windows platform, the one
// Gamepad_LookupMapping accepts.
int32_t PlatformOf(const std::string& value) {
    if (strcasecmp(value.c_str(), "mac os x") == 0) return kPlatformMac;
    if (strcasecmp(value.c_str(), "linux") == 0) return kPlatformLinux;
    if (strcasecmp(value.c_str(), "android") == 0) return kPlatformAndroid;
    return MAPPING_PLATFORM_WINDOWS;
}

const char* PlatformName(int32_t platform) {
    switch (platform) {
    case kPlatformMac:
        return "Mac OS X";
    case kPlatformAndroid:
        return "android";
    case kPlatformLinux:
        return "linux";
    default:
        return "Windows";
    }
}

// Reads an optional sign, a kind letter and a number: "+a1" becomes axis 1, positive half. An
// unknown letter is reported and leaves the entry as it was.
void ParseValue(GamepadMappingEntry& entry, const std::string& value) {
    size_t at = 0;
    int32_t flags = 0;
    if (value[at] == '+') {
        flags |= MAPPING_HALF_POSITIVE;
        ++at;
    } else if (value[at] == '-') {
        flags |= MAPPING_HALF_NEGATIVE;
        ++at;
    }
    const char* text = value.c_str() + at;
    switch (text[0]) {
    case 'a':
        entry.kind = MAPPING_AXIS;
        break;
    case 'b':
        entry.kind = MAPPING_BUTTON;
        break;
    case 'h':
        entry.kind = MAPPING_HAT;
        // hN.M: the mask starts three characters after the letter.
        entry.hatMask = std::strlen(text) > 3 ? std::atoi(text + 3) : 0;
        break;
    default:
        StartupConsole->Output("Unable to parse gamepad mapping value - %s", value.c_str());
        return;
    }
    // atoi stops at the first character that is not a digit, so "h0.4" gives index 0 here, its
    // mask 4 having been read above.
    entry.index = std::atoi(text + 1);
    entry.flags = flags;
}

// Hands the record over to the list; inList tells it from one that Gamepad_ParseMappingString made
// and nobody pushed.
void Push(GamepadMapping* mapping) {
    mapping->inList = true;
    mapping->next = HardwareMappingList;
    HardwareMappingList = mapping;
}

// d for a candidate entry; false when the candidate is passed over.
bool SourcePosition(const GamepadMappingEntry& e, const float* axes, int32_t axisCount,
                    const float* buttons, int32_t buttonCount, const int32_t* hats,
                    int32_t hatCount, float& d) {
    switch (e.kind) {
    case MAPPING_NONE:
        return false;
    case MAPPING_AXIS: {
        if (e.index < 0 || e.index >= axisCount) {
            d = 0.0f;
            return true;
        }
        const float v = axes[e.index];
        // A half axis answers on its own side only: "+a1" at -0.3 is passed over, so that another
        // candidate may supply the value. At exactly 0 both halves accept.
        if (e.flags & MAPPING_HALF_POSITIVE) {
            d = v;
            return v >= 0;
        }
        if (e.flags & MAPPING_HALF_NEGATIVE) {
            d = -v;
            return v <= 0;
        }
        // A whole axis is squeezed from -1..1 into 0..1, so -0.5 gives 0.25.
        d = (v + 1.0f) / 2.0f;
        return true;
    }
    case MAPPING_BUTTON:
        d = e.index >= 0 && e.index < buttonCount ? buttons[e.index] : 0.0f;
        return true;
    case MAPPING_HAT:
        // One bit shared with the mask is enough: mask 1 matches hat value 9.
        d = e.index >= 0 && e.index < hatCount && (hats[e.index] & e.hatMask) ? 1.0f : 0.0f;
        return true;
    default:
        RunnerConsole->Output("Unhandled pEntry->type (%d) in getMappedPadValueForMappingInput()\n",
                              e.kind);
        return false;
    }
}

// Entries whose index lies outside the array are ignored, so used needs no more than length
// elements.
void MarkUsed(const GamepadMapping& m, int32_t kind, bool* used, int32_t length) {
    for (int32_t i = 0; i < length; ++i)
        used[i] = false;
    for (const GamepadMappingEntry& e : m.entries)
        if (e.kind == kind && e.index >= 0 && e.index < length) used[e.index] = true;
}

} // namespace

// The caller owns the result until it is pushed. Two commas are required, to end the GUID and the
// name; without both the answer is null.
GamepadMapping* Gamepad_ParseMappingString(const char* line) {
    if (!line) return nullptr;
    const std::string text(line);
    const size_t first = text.find(',');
    if (first == std::string::npos) return nullptr;
    const size_t second = text.find(',', first + 1);
    if (second == std::string::npos) return nullptr;
    auto* mapping = new GamepadMapping();
    mapping->guid = text.substr(0, first);
    mapping->controllerName = text.substr(first + 1, second - first - 1);
    size_t at = second + 1;
    // at may equal the text's size: after a trailing comma the last field is empty, has no colon
    // and ends the loop. A field without a colon earlier in the line also ends it, and the fields
    // after it are not read.
    while (at <= text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        const std::string field = text.substr(at, end - at);
        at = end + 1;
        const size_t colon = field.find(':');
        if (colon == std::string::npos) break;
        const std::string key = field.substr(0, colon);
        const std::string value = field.substr(colon + 1);
        if (strcasecmp(key.c_str(), "platform") == 0) {
            mapping->platform = PlatformOf(value);
            continue;
        }
        if (value.empty()) continue;
        const int32_t target = TargetOf(key);
        if (target >= 0) ParseValue(mapping->entries[target], value);
    }
    return mapping;
}

int32_t Gamepad_ParseMapping(const char* text, int32_t length) {
    if (!text) return 0;
    int32_t added = 0;
    int32_t at = 0;
    while (at < length) {
        int32_t end = at;
        while (end < length && text[end] != '\r' && text[end] != '\n' && text[end] != '\0')
            ++end;
        const std::string line(text + at, size_t(end - at));
        // A run of line ends is taken at once, so CRLF counts as one break. A zero byte ends the
        // whole text, even before length is reached.
        while (end < length && (text[end] == '\r' || text[end] == '\n'))
            ++end;
        if (end < length && text[end] == '\0') end = length;
        at = end;
        if (line.empty() || line[0] == '#') continue;
        if (GamepadMapping* mapping = Gamepad_ParseMappingString(line.c_str())) {
            Push(mapping);
            ++added;
        } else {
            RunnerConsole->Output("Unable to parse mapping string - %s\n", line.c_str());
        }
    }
    return added;
}

int32_t Gamepad_AddMappingsFromFile(const char* name) {
    int32_t size = 0;
    uint8_t* bytes = nullptr;
    // A copy in the save area hides the bundled one; the two are not merged.
    if (LoadSave_SaveFileExists(name))
        bytes = LoadSave_ReadSaveFile(name, &size);
    else if (LoadSave_BundleFileExists(name))
        bytes = LoadSave_ReadBundleFile(name, &size);
    if (!bytes) return 0;
    const int32_t added = Gamepad_ParseMapping(reinterpret_cast<const char*>(bytes), size);
    // The records hold their own copies of the text, so the buffer can be released here.
    MemoryManager::Free(bytes);
    return added;
}

std::string Gamepad_GuidText(const uint8_t guid[16]) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int32_t i = 0; i < 16; ++i) {
        text += kDigits[guid[i] >> 4];
        text += kDigits[guid[i] & 0xF];
    }
    return text;
}

GamepadMapping* Gamepad_LookupMapping(const uint8_t guid[16]) {
    const std::string digits = Gamepad_GuidText(guid);
    for (GamepadMapping* m = HardwareMappingList; m; m = m->next)
        if (m->platform == MAPPING_PLATFORM_WINDOWS &&
            strcasecmp(m->guid.c_str(), digits.c_str()) == 0)
            return m;
    return nullptr;
}

void Gamepad_FindMapping(Gamepad* pad, const uint8_t guid[16]) {
    pad->RemoveMapping();
    const std::string digits = Gamepad_GuidText(guid);
    MemoryManager::Free(pad->guid);
    pad->guid =
        static_cast<char*>(MemoryManager::Alloc(digits.size() + 1, __FILE__, __LINE__, true));
    // std::string::copy writes no terminator, so the extra byte has to come zeroed from the
    // allocation before pad->guid is used as text.
    digits.copy(pad->guid, digits.size());
    pad->mapping = Gamepad_LookupMapping(guid);
    if (!pad->mapping) RunnerConsole->Output("No gamepad mapping found for GUID %s\n", pad->guid);
}

std::string GamepadMapping::ToString() const {
    std::string line = guid + "," + controllerName + ",platform:" + PlatformName(platform) + ",";
    for (int32_t t = 0; t < MAPPING_TARGET_COUNT; ++t) {
        const GamepadMappingEntry& e = entries[t];
        if (e.kind == MAPPING_NONE) continue;
        line += kTargetKeys[t];
        line += ':';
        if (e.kind == MAPPING_AXIS)
            line += "a" + std::to_string(e.index);
        else if (e.kind == MAPPING_BUTTON)
            line += "b" + std::to_string(e.index);
        else
            line += "h" + std::to_string(e.index) + "." + std::to_string(e.hatMask);
        // The last field ends in a comma too, which Gamepad_ParseMappingString accepts.
        line += ',';
    }
    return line;
}

void GamepadMapping::MarkAxesUsed(bool* used, int32_t length) const {
    MarkUsed(*this, MAPPING_AXIS, used, length);
}

void GamepadMapping::MarkButtonsUsed(bool* used, int32_t length) const {
    MarkUsed(*this, MAPPING_BUTTON, used, length);
}

// Takes the first candidate whose source applies. For leftx (16) these are its positive half (17),
// its negative half (18) and then the full axis; a target that is not a full axis has itself
// alone. With no candidate left the value is 0, so an unmapped target reads as released or
// centred.
float getMappedPadValueForMappingInput(const GamepadMapping* mapping, int32_t target,
                                       const float* axes, int32_t axisCount, const float* buttons,
                                       int32_t buttonCount, const int32_t* hats, int32_t hatCount) {
    if (!mapping || target < 0 || target >= MAPPING_TARGET_COUNT) return 0.0f;
    int32_t candidates[3] = {target, -1, -1};
    const bool fullAxis = target == 16 || target == 19 || target == 22 || target == 25;
    if (fullAxis) {
        candidates[0] = target + 1;
        candidates[1] = target + 2;
        candidates[2] = target;
    }
    for (int32_t c : candidates) {
        if (c < 0) continue;
        float d = 0.0f;
        if (!SourcePosition(mapping->entries[c], axes, axisCount, buttons, buttonCount, hats,
                            hatCount, d))
            continue;
        // Expands 0..1 back to -1..1: a raw -0.5 that became 0.25 returns as -0.5.
        if (c == target && fullAxis) return 2.0f * d - 1.0f;
        // These are the negative halves, whose position d grows away from the centre: "-leftx:-a0"
        // with the raw axis at -0.5 gives d = 0.5 and returns -0.5.
        const bool negativeHalf = c == 18 || c == 21 || c == 24 || c == 27;
        return negativeHalf ? -d : d;
    }
    return 0.0f;
}

void Gamepad_LoadMappings() {
    // The order matters because look-up starts at the newest record: for the same GUID the
    // environment variable overrides the file, and the file overrides the built-in lines.
    Gamepad_ParseMapping(kBuiltinMappings, static_cast<int32_t>(std::strlen(kBuiltinMappings)));
    Gamepad_AddMappingsFromFile("gamecontrollerdb.txt");
    if (const char* env = std::getenv("SDL_GAMECONTROLLERCONFIG"))
        if (GamepadMapping* mapping = Gamepad_ParseMappingString(env)) Push(mapping);
}

void Gamepad_FreeMappings() {
    while (GamepadMapping* m = HardwareMappingList) {
        // The head moves on before the delete, as next is read from the record being freed.
        HardwareMappingList = m->next;
        delete m;
    }
}
