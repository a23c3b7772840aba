// The JSON strings that stand for values JSON cannot hold: NaN and the infinities, 64-bit
// integers and references.
#pragma once

#include <cstdint>
#include <string>

struct RValue;

// "@@nan$$", "@@infinity$$" or "@@-infinity$$" for a real that is NaN or infinite.
const char* JsonSpecial_RealText(double value);
// "@i64@" + lowercase hexadecimal (two's complement) + "$i64$".
std::string JsonSpecial_Int64Text(int64_t value);
// "@ref " + the type's name, then the asset's name or the decimal index in parentheses for the
// categories that have one.
std::string JsonSpecial_RefText(uint32_t tag, int32_t index);
// The value a special text stands for into out (a freed slot). False, out untouched, for a text
// that is none of them.
bool JsonSpecial_Decode(const char* text, RValue* out);

// What the texts of references ask of the assets and the other referenced things, set at
// start-up: an asset's index by name (its type written on a match, -1 for none), an asset's
// name (null for none), and whether a reference still names something.
struct JsonAssetCalls {
    int32_t (*findByName)(const char* name, int32_t* type) = nullptr;
    const char* (*nameOf)(int32_t index, int32_t type) = nullptr;
    bool (*refExists)(uint32_t tag, int32_t index) = nullptr;
};
void JsonSpecial_SetAssetCalls(const JsonAssetCalls& calls);
