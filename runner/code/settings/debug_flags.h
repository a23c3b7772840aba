// The debug flag words: what the overlay shows, which of its windows are collapsed, and its
// scale and window alpha.
#pragma once

#include <cstdint>

// Bits of the flag words: one per overlay window, two screen texts, and the overlay shown.
constexpr uint32_t DEBUG_FLAG_FPS = 0x2;
constexpr uint32_t DEBUG_FLAG_LOG = 0x4;
constexpr uint32_t DEBUG_FLAG_AUDIO = 0x10;
constexpr uint32_t DEBUG_FLAG_AUDIO_SYNC_TEXT = 0x20;
constexpr uint32_t DEBUG_FLAG_TEXTURE_GROUP_TEXT = 0x80;
constexpr uint32_t DEBUG_FLAG_DEBUG_VIEW = 0x100;
constexpr uint32_t DEBUG_FLAG_MEMORY = 0x200;
constexpr uint32_t DEBUG_FLAG_TEXTURE = 0x400;
constexpr uint32_t DEBUG_FLAG_SHOWN = 0x40000000;

// flags: what is shown; windows: the collapsed mask (a set window bit shows that window
// collapsed to its title bar).
struct DebugOverlayState {
    uint32_t flags = 0;
    uint32_t windows = 0;
    double scale = 1.0;
    double alpha = 0.8;
};
DebugOverlayState& DebugOverlay_State();

// Shows the overlay with the given windows (the debug views' controls open theirs this way).
void DebugOverlay_Show(uint32_t windowBits);
