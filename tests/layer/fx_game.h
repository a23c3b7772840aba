// The layer-effect tests' game: its data file, built with the data-file writer.
#pragma once

#include <cstdint>
#include <vector>

// A 64 x 48 window; sprite 0 "spr_quads" of one 8 x 8 frame with origin (0, 0), the quadrants
// of kPictureQuadrants row 1 (red, green, blue, white). Effect "_filter_tint" (kFxTintJson) with
// its shader "_filter_tint_shader" (texel times g_Tint), and the shader "_filter_wave_shader"
// of a filter that has no definition. Effects "_filter_wrap" (option "repeat") and
// "_filter_clamp" (no options) cover the target with their sampler g_Pattern, spr_quads, at one
// texel per pixel from the top-left corner.
// Room 0 "rm_fx" of 64 x 48 in kPictureRoomColour, layers from the deepest:
//   "Back" id 1 depth 100: spr_quads tiled both ways;
//   "Glow" id 2 depth 50: a sprite element of spr_quads at (kFxSpriteX, kFxSpriteY) scaled by
//     2, with the effect "_filter_tint", its property g_Amount "0.75", applied to this layer only;
//   with `wholeTarget` also "Tint" id 3 depth 0, an effect layer of "_filter_tint";
//   "filter_wave" id 4 depth 10 and "filter_none" id 5 depth 20, empty, without settings.
// With `scriptEffect` the game has code: row 0, kFxRainCodeName, is the constructor script
// "_effect_rain", and room 0 has the empty layer "effect_rain" id 7 depth 30.
// Room 1 "rm_other": one layer "Plain" id 6.
inline constexpr int32_t kFxSpriteX = 16, kFxSpriteY = 8;
inline constexpr const char* kFxRainCodeName = "lfc_Script__effect_rain";
extern const char* const kFxTintJson;
std::vector<uint8_t> FxGame_Build(bool wholeTarget, bool scriptEffect = false);
