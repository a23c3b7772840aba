// The text-track game: its data file, built with the data-file writer. Kept apart from the
// tests: the writer's records and the runner's classes share names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A parameter track under the styled text track: its name and parameter kind, whether it is a
// colour track, and its value (a packed colour, red in the low byte) or its channel values.
struct TextEffectTrack {
    const char* name;
    int32_t kind;
    bool colour;
    uint32_t packed;
    std::vector<float> values;
};

// Where the two texts stand (the sequence element at (0, 0)).
inline constexpr int32_t kPlainX = 4, kStyledX = 36, kTextY = 6;
inline constexpr uint32_t kTextRoomColour = 0x000000;

// A 64 x 48 window and room 0 in kTextRoomColour with layer "Seq" playing sequence 0 (length
// 60) from an element at (0, 0). The sequence has two text tracks showing "O" in font 0 for
// the whole length: "plain" at (kPlainX, kTextY) and "styled" at (kStyledX, kTextY), the second
// with the effect tracks given. The data file has no font of its own: font 0 is the first one
// the test adds. Its shaders are the three distance-field text shaders, read from the folder.
std::vector<uint8_t> TextTrackGame_Build(const std::vector<TextEffectTrack>& effects,
                                         const std::string& shaderFolder);
