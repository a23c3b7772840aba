// Settings of the font module that scripts read and write.
#pragma once

#include <cstdint>

// The size of the texture pages fonts are rendered into (font_texture_page_size).
extern int32_t g_FontTexturePageSize;
