// InitResourceFunctions: the rows of the resource group built here, in the group's order.
#include "runner/draw/sprites/sprite_builtins.h"
#include "runner/draw/text/text_builtins.h"
#include "runner/gfx/pages/texture_group_builtins.h"
#include "runner/layer/fx/fx_builtins.h"
#include "runner/lib/assets/asset_builtins.h"
#include "runner/lib/game/object_builtins.h"
#include "runner/lib/game/script_builtins.h"
#include "runner/lib/game/timeline_builtins.h"
#include "runner/lib/system/init_functions.h"
#include "runner/sequence/anim_curve_builtins.h"
#include "runner/sequence/sequence_builtins.h"
#include "runner/sequence/skeleton_builtins.h"

// Adds the resource group's built-ins by calling each module's own function in turn, from scripts
// through sprites, objects, assets and the rest to skeletons. Nothing is passed between the calls
// and no result is checked. The sequence of calls is what gives the group its order, so a new call
// belongs at the place its rows should take.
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
    AnimCurveBuiltins_AddRows();
    SequenceBuiltins_AddRows();
    SkeletonBuiltins_AddRows();
}
