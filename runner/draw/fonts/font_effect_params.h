// A font's effect settings to and from script structs.
#pragma once

class CFontLF;
class VVObjectBase;
struct FontEffectParams;
struct RValue;

// Copies the members present in the struct into the font's settings, each kept within its
// bounds.
void Font_ParseEffectParams(CFontLF* font, VVObjectBase* settings);
// Makes out a new struct of the settings (font_get_info's "effectParams").
VVObjectBase* Font_EffectParamsStruct(const FontEffectParams& params, RValue* out);
