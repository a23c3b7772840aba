// The frame benchmark's drawing built-ins: the game's compiled calls open no profiler marker, so
// the rows of the sprite and text built-ins are wrapped to run under one of the built-in
// category each, and the glyphs given to the text ones are counted.
#pragma once

#include <cstdint>
#include <vector>

// The profiler marker ids of the wrapped rows, by kind.
struct DrawBuiltinIds {
    std::vector<uint32_t> sprites;
    std::vector<uint32_t> text;
};

// Wraps the rows of the built-ins that are registered; called once, after start-up.
DrawBuiltinIds DrawBuiltins_Wrap();
// The glyphs given to the text built-ins so far, as code points without line breaks.
int64_t DrawBuiltins_Glyphs();
