// The parts of obj_ui_element's box and drawing that the text box reuses with its own text.
#pragma once

#include "game/link/game_value.h"

class VVObjectBase;

// text_width, text_height and the box x1, y1, x2, y2 from the shown text in FONT.
void UiElement_SetupBox(VVObjectBase* self, const CValue& shown);
// Sets the target, alpha, colour and font, measures the shown text and draws it at its offsets.
void UiElement_DrawText(VVObjectBase* self, const CValue& shown);
// The hover area's outline in the current colour.
void UiElement_OutlineHover(VVObjectBase* self);
// reset_draw through its variable, then back to the previous target.
void UiElement_EndDraw(VVObjectBase* self);
