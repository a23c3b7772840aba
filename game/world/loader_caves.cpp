// obj_chunk_loader_caves: the base loader whose every point is Caves.
#include "game/link/game_script.h"

GAME_VAR(determine_biome)
GAME_FUNCTION(event_inherited)

namespace {

constexpr int32_t kBiomeCaves = 10;

} // namespace

GAME_EVENT(obj_chunk_loader_caves, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_BindMethod(self, v_determine_biome,
                    GAME_METHOD_SYMBOL(obj_chunk_loader_caves, determine_biome));
}

GAME_METHOD(obj_chunk_loader_caves, determine_biome) {
    return kBiomeCaves;
}
