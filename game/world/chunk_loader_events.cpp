// The chunk loader's Step (loading, generating, or the window of active chunks around the camera
// and the shared water animation), Room Start and Room End.
#include <cmath>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "game/world/chunk_surfaces.h"
#include "game/world/chunk_texts.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(chunk_draw_x_range)
GAME_VAR(chunk_draw_y_range)
GAME_VAR(chunk_pixel_width)
GAME_VAR(globe_rotation)
GAME_VAR(gen_delay)
GAME_VAR(continue_generating)
GAME_VAR(continue_loading)
GAME_VAR(fade_alpha)
GAME_VAR(need_update_tiles)
GAME_VAR(create_chunk)
GAME_VAR(all_chunks_update_tiles)
GAME_VAR(chunks)
GAME_VAR(cdata)
GAME_VAR(chunk_x)
GAME_VAR(chunk_y)
GAME_VAR(activated)
GAME_VAR(deactivate_objects)
GAME_VAR(loaded_chunks)
GAME_VAR(water_sprite_index)
GAME_VAR(previous_water_sprite_index)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(instance_deactivate_object)
GAME_FUNCTION(ds_list_delete)
GAME_FUNCTION(ds_list_find_index)
GAME_FUNCTION(ds_list_destroy)

namespace {

constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjChunk = 16;
constexpr int32_t kObjPostProcessing = 104;

double Number(VVObjectBase* self, const NameRef& variable) {
    return Game_Get(self, variable).Real();
}

// Makes or re-activates the chunks of columns cx - rx .. cx + rx - 1 and rows cy - ry .. cy + ry
// - 1.
void CreateWindow(VVObjectBase* self, double cx, double cy, double rx, double ry) {
    const CValue loader = CValue::Object(self);
    for (double i = cx - rx; i < cx + rx; ++i)
        for (double j = cy - ry; j < cy + ry; ++j)
            Game_CallMethodOf(self, loader, v_create_chunk, i, j);
}

// Deactivates the active chunks outside columns cx - rx .. cx + rx and rows cy - ry .. cy + ry.
void DeactivateOutside(VVObjectBase* self, double cx, double cy, double rx, double ry) {
    for (int32_t k = 0; k < Game_Call(self, f_instance_number, kObjChunk).Int(); ++k) {
        const CValue inst = Game_Call(self, f_instance_find, kObjChunk, k);
        const CValue column = Game_GetOf(inst, v_chunk_x);
        const CValue row = Game_GetOf(inst, v_chunk_y);
        Game_Set(self, v_cdata, Game_Get(self, v_chunks)[column.Int()][row.Int()]);
        if (column < CValue(cx - rx) || column > CValue(cx + rx) || row < CValue(cy - ry) ||
            row > CValue(cy + ry)) {
            Game_SetOf(Game_Get(self, v_cdata), v_activated, false);
            Game_CallMethodOf(self, inst, v_deactivate_objects);
            ChunkTexts_Stow(self, column.Int(), row.Int(), inst);
            ChunkSurfaces_GiveBack(self, inst);
            Game_Call(self, f_instance_deactivate_object, inst);
            const CValue list = Game_Get(self, v_loaded_chunks);
            Game_Call(self, f_ds_list_delete, list,
                      Game_Call(self, f_ds_list_find_index, list, inst));
        }
    }
}

// The water phase climbs from 0 to 2 in 60 steps and wraps; its floor is the water frame.
void AnimateWater(VVObjectBase* self) {
    Game_Set(self, v_previous_water_sprite_index, std::floor(Number(self, v_water_sprite_index)));
    CValue phase = Game_Script(lfc_Script_scr_approach, self, Game_Get(self, v_water_sprite_index),
                               2, 1.0 / 30);
    if (phase == CValue(2)) phase = 0;
    Game_Set(self, v_water_sprite_index, phase);
}

} // namespace

GAME_EVENT(obj_chunk_loader, Step_0) {
    const CValue loader = CValue::Object(self);
    SaveFile_PollSave(self);
    if (Game_GetGlobal(v_generating).Bool()) {
        Game_Set(self, v_globe_rotation, Number(self, v_globe_rotation) - 0.25);
        Game_CallMethodOf(self, loader, v_continue_generating);
        return;
    }
    if (Game_GetGlobal(v_loading).Bool()) {
        Game_Set(self, v_globe_rotation, Number(self, v_globe_rotation) - 0.25);
        if (Number(self, v_gen_delay) > 0)
            Game_Set(self, v_gen_delay, Number(self, v_gen_delay) - 1);
        else
            Game_CallMethodOf(self, loader, v_continue_loading);
        Game_SetOf(kObjPostProcessing, v_fade_alpha, 1);
        return;
    }
    const double rx = Game_GetGlobal(v_chunk_draw_x_range).Real();
    const double ry = Game_GetGlobal(v_chunk_draw_y_range).Real();
    const double w = Game_GetGlobal(v_chunk_pixel_width).Real();
    const double cx = std::ceil(Game_GetOf(kObjCamera, v_x).Real() / w);
    const double cy = std::ceil(Game_GetOf(kObjCamera, v_y).Real() / w);
    Game_Set(self, v_need_update_tiles, false);
    CreateWindow(self, cx, cy, rx, ry);
    if (Game_Get(self, v_need_update_tiles).Bool())
        Game_CallMethodOf(self, loader, v_all_chunks_update_tiles);
    DeactivateOutside(self, cx, cy, rx, ry);
    AnimateWater(self);
}

GAME_EVENT(obj_chunk_loader, Other_4) {
    Game_SetOf(kObjPostProcessing, v_fade_alpha, 1);
}

GAME_EVENT(obj_chunk_loader, Other_5) {
    Game_Call(self, f_ds_list_destroy, Game_Get(self, v_loaded_chunks));
    ChunkSurfaces_FreeAll(self);
    // A save under way goes in place before the world it wrote is gone (or the game ends).
    SaveFile_FinishSave(self);
    ChunkTexts_Reset(nullptr, 0, 0);
}
