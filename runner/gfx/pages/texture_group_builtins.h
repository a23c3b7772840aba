// The texture-group and texture-loading built-ins: texturegroup_* and texture_prefetch,
// texture_flush, texture_is_ready and texture_debug_messages.
#pragma once

void TextureGroupBuiltins_AddRows();
