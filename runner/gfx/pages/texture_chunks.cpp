// Chunk readers of the texture module.
#include "runner/gfx/pages/texture_chunks.h"

#include "runner/gfx/pages/background_table.h"
#include "runner/gfx/pages/embedded_images.h"
#include "runner/gfx/pages/texture_groups.h"
#include "runner/gfx/pages/texture_handle.h"
#include "runner/gfx/pages/texture_pages.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/particles/particles.h"

// Passes each chunk to its module's reader and runs the steps that depend on it, such as finding
// the fallback image or giving groups their textures.
void TXTR_Load(const CWadChunk& chunk) {
    TexturePages_Load(chunk);
}

void EMBI_Load(const CWadChunk& chunk) {
    if (EmbeddedImages_Load(chunk)) EmbeddedImages_FindFallback();
    Particles_FindShapeImages();
}

// Groups read after the pages take their pages' texture ids at once.
void TGIN_Load(const CWadChunk& chunk) {
    // Without pages there are no texture ids to hand out yet, so the group info is only stored.
    if (!TextureGroup_LoadInfo(chunk) || TexturePages_Count() == 0) return;
    TextureGroup_RemapTextureIds();
    TextureGroup_AssignTextures();
}

void BGND_Load(const CWadChunk& chunk) {
    Background_Load(chunk);
}

void Textures_ResetForLoad() {
    // Backgrounds go first: clearing one frees its texture and revokes its own entry's handle
    // while the tables emptied below still hold them.
    Background_FreeAll();
    GR_Texture_FreePages();
    TexturePages_Free();
    TextureGroup_FreeAll();
    EmbeddedImages_Free();
    TextureHandle_Clear();
}
