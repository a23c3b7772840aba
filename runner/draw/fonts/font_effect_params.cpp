// A font's effect settings to and from script structs.
#include "runner/draw/fonts/font_effect_params.h"

#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/draw/fonts/font.h"

#include <cmath>

namespace {

// A value not below the top (NaN included) becomes the top; else one not above the bottom
// becomes the bottom.
float Limit(float value, float bottom, float top) {
    // The negated test is what catches NaN: NaN < top is false, so it leaves here as the top,
    // while a plain value >= top would pass it on to the next test.
    if (!(value < top)) return top;
    if (!(value > bottom)) return bottom;
    return value;
}

// Folds a missing member and one that is present but unset into null, so that the readers below
// leave the setting untouched in both cases.
const RValue* Member(VVObjectBase* settings, const char* name) {
    const RValue* value = settings->FindVarByName(name);
    return value && value->Kind() != VALUE_UNSET ? value : nullptr;
}

void ReadFloat(VVObjectBase* s, const char* name, float* out) {
    if (const RValue* v = Member(s, name)) *out = float(RValue_ToReal(v));
}

// Limits after narrowing to float. With bounds 0 and 64, a script's 100 is stored as 64 and -5 as
// 0.
void ReadLimited(VVObjectBase* s, const char* name, float* out, float bottom, float top) {
    if (const RValue* v = Member(s, name)) *out = Limit(float(RValue_ToReal(v)), bottom, top);
}

void ReadBool(VVObjectBase* s, const char* name, bool* out) {
    if (const RValue* v = Member(s, name)) *out = RValue_ToBool(v);
}

// The "Colour" spelling first, then "Color".
void ReadColour(VVObjectBase* s, const char* colour, const char* color, uint32_t* out) {
    const RValue* v = Member(s, colour);
    // Tried only when the first spelling is missing or unset, so with both present the first one
    // wins.
    if (!v) v = Member(s, color);
    // Going through 64 bits keeps the low 32 bits of the number: -1 becomes 0xFFFFFFFF.
    if (v) *out = uint32_t(RValue_ToInt64(v));
}

} // namespace

// Merges into the font's current settings: a struct holding only "glowEnd" changes that one value
// and leaves the rest. The separate p.enabled switch, which the SDF passes test first, is not read
// from the struct.
void Font_ParseEffectParams(CFontLF* font, VVObjectBase* s) {
    FontEffectParams& p = font->effects;
    // The only limited setting that may go below zero; a negative thickness raises the core
    // threshold in Font_SDFThreshold and so thins the glyph.
    ReadLimited(s, "thickness", &p.thickness, -32, 32);
    ReadColour(s, "coreColour", "coreColor", &p.coreColour);
    ReadLimited(s, "coreAlpha", &p.coreAlpha, 0, 1);
    ReadBool(s, "glowEnable", &p.glowEnabled);
    ReadLimited(s, "glowStart", &p.glowStart, 0, 64);
    ReadLimited(s, "glowEnd", &p.glowEnd, 0, 64);
    ReadColour(s, "glowColour", "glowColor", &p.glowColour);
    ReadLimited(s, "glowAlpha", &p.glowAlpha, 0, 1);
    ReadBool(s, "outlineEnable", &p.outlineEnabled);
    ReadLimited(s, "outlineDistance", &p.outlineDistance, 0, 64);
    ReadColour(s, "outlineColour", "outlineColor", &p.outlineColour);
    ReadLimited(s, "outlineAlpha", &p.outlineAlpha, 0, 1);
    ReadBool(s, "dropShadowEnable", &p.dropShadowEnabled);
    ReadLimited(s, "dropShadowSoftness", &p.dropShadowSoftness, 0, 64);
    ReadFloat(s, "dropShadowOffsetX", &p.dropShadowOffsetX);
    ReadFloat(s, "dropShadowOffsetY", &p.dropShadowOffsetY);
    ReadColour(s, "dropShadowColour", "dropShadowColor", &p.dropShadowColour);
    ReadLimited(s, "dropShadowAlpha", &p.dropShadowAlpha, 0, 1);
}

// Uses the member names that Font_ParseEffectParams reads, so the struct can be handed back to it.
// p.enabled is left out here too. The returned pointer is the object created in out.
VVObjectBase* Font_EffectParamsStruct(const FontEffectParams& p, RValue* out) {
    VVObjectBase* s = Struct_CreateValue(out);
    Struct_InitObject(out);
    s->AddReal("thickness", p.thickness, 0);
    s->AddReal("coreColour", p.coreColour, 0);
    s->AddReal("coreAlpha", p.coreAlpha, 0);
    s->AddBool("glowEnable", p.glowEnabled, 0);
    s->AddReal("glowStart", p.glowStart, 0);
    s->AddReal("glowEnd", p.glowEnd, 0);
    s->AddReal("glowColour", p.glowColour, 0);
    s->AddReal("glowAlpha", p.glowAlpha, 0);
    s->AddBool("outlineEnable", p.outlineEnabled, 0);
    s->AddReal("outlineDistance", p.outlineDistance, 0);
    s->AddReal("outlineColour", p.outlineColour, 0);
    s->AddReal("outlineAlpha", p.outlineAlpha, 0);
    s->AddBool("dropShadowEnable", p.dropShadowEnabled, 0);
    s->AddReal("dropShadowSoftness", p.dropShadowSoftness, 0);
    s->AddReal("dropShadowOffsetX", p.dropShadowOffsetX, 0);
    s->AddReal("dropShadowOffsetY", p.dropShadowOffsetY, 0);
    s->AddReal("dropShadowColour", p.dropShadowColour, 0);
    s->AddReal("dropShadowAlpha", p.dropShadowAlpha, 0);
    return s;
}
