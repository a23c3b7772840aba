// InitResourceFunctions: the rows of the resource group built here, in the group's order.
#include "runner/draw/sprite_builtins.h"
#include "runner/draw/text_builtins.h"
#include "runner/gfx/texture_group_builtins.h"
#include "runner/layer/fx_builtins.h"
#include "runner/lib/asset_builtins.h"
#include "runner/lib/init_functions.h"
#include "runner/lib/object_builtins.h"
#include "runner/lib/script_builtins.h"
#include "runner/lib/timeline_builtins.h"

// Registers the resource built-ins, scripts first and effects last, with one call per family and
// no state kept between them. The sprite rows come from seven separate calls, which sit together
// between the script rows and the object rows.
void InitResourceFunctions() {
    ScriptBuiltins_AddRows();
    InitSpriteRuntimeFunctions();
    InitSpriteAddExtFunctions();
    InitSpriteSurfaceFunctions();
    InitSpriteSaveFunctions();
    InitSpriteQueryFunctions();
    InitSpriteNineSliceFunctions();
    InitSpriteTextureFunctions();
    ObjectBuiltins_AddRows();
    AssetBuiltins_AddRows();
    TimelineBuiltins_AddRows();
    FontAssetBuiltins_AddRows();
    TextureGroupBuiltins_AddRows();
    FxBuiltins_AddRows();
}
