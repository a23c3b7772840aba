// The base chunk loader's world slots: every point is Plains and population adds nothing.
#include "game/link/game_script.h"

GAME_METHOD(obj_chunk_loader, determine_biome) {
    return 0;
}

GAME_METHOD(obj_chunk_loader, extra_population) {
    return CValue();
}

GAME_METHOD(obj_chunk_loader, modify_random_object) {
    return CValue();
}
