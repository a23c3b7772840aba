// Binds the recipe-window methods (drawing, layout, clicks) of the player crafting window,
// which its Create does after binding its own recipe methods.
#pragma once

#include "game/gui/gui_window.h"

void RecipeWindow_BindPlayerCrafting(VVObjectBase* self);
