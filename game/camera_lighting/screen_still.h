// While a road into a saved world waits in a world room, the world stands still behind the pause
// menu (it is paused): the picture of it shown when the wait began is kept and shown again in
// every frame of the wait, instead of the world being drawn anew through the post-processing
// chain, which on a slow renderer would take the time the road's work needs.
#pragma once

#include "game/link/game_value.h"

class VVObjectBase;

// True while the kept picture stands in for the world's drawing in this frame.
bool ScreenStill_Shown(VVObjectBase* self);
// The kept picture and where it was shown, when it stands in for this frame's; false otherwise.
bool ScreenStill_Get(VVObjectBase* self, CValue* surface, CValue* x, CValue* y);
// After a frame's picture was composed in the surface shown at (x, y): kept while a road waits in
// a world room, and the kept one dropped once none does.
void ScreenStill_Keep(VVObjectBase* self, const CValue& surface, const CValue& x, const CValue& y);
