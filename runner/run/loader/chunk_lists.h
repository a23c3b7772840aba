// The small chunks the chunk pass reads itself: the global-init and game-end lists, the
// texture-page table and the feature list.
#pragma once

class CWadChunk;

void GLOB_Load(const CWadChunk& chunk);
void GMEN_Load(const CWadChunk& chunk);
void TPAG_Load(const CWadChunk& chunk);
void FEAT_Load(const CWadChunk& chunk);
// STRG: u32 count, count u32 string offsets; every string is checked here.
void STRG_Load(const CWadChunk& chunk);
