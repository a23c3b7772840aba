// The text built-ins and the font built-ins of the graphic group.
#pragma once

// draw_text and its family, string_width and string_height, the draw font and alignments.
void TextBuiltins_AddRows();
// font_cache_glyph, font_get_info, font_get_uvs, font_get_texture and the SDF and effect
// built-ins.
void FontBuiltins_AddRows();
// font_add and the other font asset built-ins of the resource group.
void FontAssetBuiltins_AddRows();
// The graphic group's registrar.
void InitGraphicFunctions();
