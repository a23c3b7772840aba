// The kept picture of the world while a road waits.
#include "game/camera_lighting/screen_still.h"

#include "game/link/game_script.h"
#include "game/saves/save_files.h"

// Holds one copied surface and its draw position across frames. The Draw GUI event asks
// ScreenStill_Get first and calls ScreenStill_Keep only when that returned false, so a wait's
// first composed frame makes the copy, and the first frame composed after the wait frees it.
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(surface_exists)
GAME_FUNCTION(surface_create)
GAME_FUNCTION(surface_free)
GAME_FUNCTION(surface_copy)
GAME_FUNCTION(surface_get_width)
GAME_FUNCTION(surface_get_height)

namespace {

constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kNoone = -4;

CValue g_surface = kNoone;
CValue g_x = 0;
CValue g_y = 0;

bool Waits(VVObjectBase* self) {
    return SaveFile_EntryUnderWay() && Game_Call(self, f_instance_exists, kObjChunkLoader).Bool();
}

// The handle alone proves nothing, since the runtime can discard a surface; Keep then makes a new
// copy.
bool Kept(VVObjectBase* self) {
    return g_surface != CValue(kNoone) && Game_Call(self, f_surface_exists, g_surface).Bool();
}

} // namespace

bool ScreenStill_Shown(VVObjectBase* self) {
    return Waits(self) && Kept(self);
}

bool ScreenStill_Get(VVObjectBase* self, CValue* surface, CValue* x, CValue* y) {
    if (!ScreenStill_Shown(self)) return false;
    *surface = g_surface;
    *x = g_x;
    *y = g_y;
    return true;
}

void ScreenStill_Keep(VVObjectBase* self, const CValue& surface, const CValue& x, const CValue& y) {
    if (!Waits(self)) {
        if (Kept(self)) Game_Call(self, f_surface_free, g_surface);
        g_surface = kNoone;
        return;
    }
    if (Kept(self)) return;
    g_surface = Game_Call(self, f_surface_create, Game_Call(self, f_surface_get_width, surface),
                          Game_Call(self, f_surface_get_height, surface));
    // Copied, because the surface passed in is drawn over in later frames.
    Game_Call(self, f_surface_copy, g_surface, 0, 0, surface);
    g_x = x;
    g_y = y;
}
