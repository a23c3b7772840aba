// The chunk readers of the texture pages, embedded images and texture groups, as the chunk
// pass calls them, and the reset of what they read before a game image is read.
#pragma once

class CWadChunk;

void TXTR_Load(const CWadChunk& chunk);
void EMBI_Load(const CWadChunk& chunk);
void TGIN_Load(const CWadChunk& chunk);
void BGND_Load(const CWadChunk& chunk);
// Frees the pages, groups, embedded images, backgrounds and issued page-entry handles of an
// earlier game.
void Textures_ResetForLoad();
