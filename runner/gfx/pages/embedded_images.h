// Embedded images ("EMBI"): images the runner itself needs, by name, each with its page entry.
// The one whose name contains "fallbacktexture" stands in for pages that are not loaded.
#pragma once

#include <cstdint>

class CWadChunk;
struct TPE;

struct EmbeddedImage {
    const char* name;
    TPE* entry;
};

// Reads "EMBI"; false (no embedded images) when its version is not 1.
bool EmbeddedImages_Load(const CWadChunk& chunk);
// Remembers the first image whose name contains "fallbacktexture" (after every chunk is read).
void EmbeddedImages_FindFallback();
// The fallback image, or null.
const EmbeddedImage* EmbeddedImages_Fallback();
// The image whose name equals `name` (or contains it, by substring); null when none.
const EmbeddedImage* EmbeddedImages_Find(const char* name, bool bySubstring);
// Whether the pointer lies inside the "EMBI" chunk's data.
bool EmbeddedImages_Contains(const void* pointer);
// Forgets the table (a new game image, shut-down).
void EmbeddedImages_Free();
