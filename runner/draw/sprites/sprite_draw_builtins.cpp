// The sprite drawing built-ins.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_builtins.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/system/console.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/state/draw_corner_colours.h"
#include "runner/draw/state/graphic_functions.h"
#include "runner/run/rooms/room.h"

namespace {

using A = RValue*;

// Tests the kind tag before the downcast, so a null self or an object of another kind comes back
// as null. Callers take that null to mean there is no instance to read a frame from or to draw.
CInstance* AsInstance(VVObjectBase* self) {
    return self && self->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
}

// The sprite handle of argument 0, checked against the sprite table; null when it holds none.
CSprite* HandleArg(A a) {
    // Says nothing when the sprite is missing. The part and general drawers then return quietly,
    // while draw_sprite_pos reports an error of its own.
    return Sprite_Get(
        Arg_GetHandleValidated(a, 0, INSTANCE_REF_SPRITE, Sprite_Exists, false, false));
}

// The sprite of argument 0, or null after "Unable to render sprite %d\n".
CSprite* SpriteArg(A a) {
    // The index is kept apart from the lookup because the message below has to name it when there
    // is no sprite.
    const int32_t index =
        Arg_GetHandleValidated(a, 0, INSTANCE_REF_SPRITE, Sprite_Exists, false, false);
    CSprite* s = Sprite_Get(index);
    if (!s) RunnerConsole->Output("Unable to render sprite %d\n", index);
    return s;
}

// Argument 1; from an instance a negative frame is the instance's own.
float FrameArg(VVObjectBase* self, A a) {
    // The frame stays a float, fraction included. With -1 from an instance whose image index is
    // 2.5 the result is 2.5; with -1 and no instance as self, the -1 goes on to the drawer
    // unchanged.
    const float frame = Arg_GetFloat(a, 1);
    CInstance* i = AsInstance(self);
    return frame < 0.0f && i ? i->GetImageIndex() : frame;
}

// The "not supported" refusals of the part, general and position drawers.
bool Refused(const CSprite* s, const char* name) {
    // A true result means the error has already been reported and the caller must only return. The
    // sprite is dereferenced at once, so callers test for null first in the same condition.
    if (s->kind == SPRITE_KIND_VECTOR) {
        Error_Report("%s: not supported for vector sprites", name);
        return true;
    }
    if (s->kind == SPRITE_KIND_SKELETON) {
        Error_Report("%s: not supported for skeleton based sprites", name);
        return true;
    }
    return false;
}

// The narrower refusal for the stretched and tiled forms: vector sprites pass here, whereas
// Refused turns them away too.
bool RefusedSkeleton(const CSprite* s, const char* name) {
    if (s->kind != SPRITE_KIND_SKELETON) return false;
    Error_Report("%s: not supported for skeleton based sprites", name);
    return true;
}

// Nine-slice sprites have their own drawer, which the part, general, position and tiled forms
// do not use.
bool RefusedNineSlice(const CSprite* s) {
    // A nine-slice struct that is attached but not enabled doesn't count, so such a sprite can
    // still be drawn by these forms.
    if (!s->HasNineSlice()) return false;
    Error_Report("This function can't be used to draw sprites that have nine-slice drawing "
                 "enabled");
    return true;
}

// Read as a signed integer and reinterpreted as unsigned, so an argument of -1 becomes 0xFFFFFFFF.
uint32_t C(A a, int32_t i) {
    return uint32_t(Arg_GetInt32(a, i));
}
float F(A a, int32_t i) {
    return Arg_GetFloat(a, i);
}

// Gives every drawer the same handler signature. The result, the other object and the argument
// count are left unnamed because no drawer uses them; the arguments may go unused because
// draw_self has none.
#define HANDLER(name)                                                                              \
    void name(RValue*, VVObjectBase* self, VVObjectBase*, int32_t, [[maybe_unused]] A a)

// Needs an instance as self and a sprite in its sprite_index; without either it returns without a
// message.
HANDLER(draw_self) {
    CInstance* i = AsInstance(self);
    CSprite* s = i ? Sprite_Get(i->sprite_index) : nullptr;
    if (!s) return;
    // The frames the image index wrapped by since the last draw count too.
    const float frame = i->GetImageIndex() + i->pendingFrames;
    // Cleared only after being added to the frame and only when a sprite was found. Left standing,
    // the same frames would be added again by the next draw; a second draw_self straight after
    // this one uses the image index alone.
    i->pendingFrames = 0.0f;
    s->Draw(frame, i->x, i->y, i->image_xscale, i->image_yscale, i->image_angle, i->image_blend,
            i->image_alpha);
}
HANDLER(draw_sprite) {
    if (CSprite* s = SpriteArg(a)) s->DrawSimple(FrameArg(self, a), F(a, 2), F(a, 3));
}
HANDLER(draw_sprite_ext) {
    if (CSprite* s = SpriteArg(a))
        s->Draw(FrameArg(self, a), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), C(a, 7), F(a, 8));
}
// Argument 1 is the frame, 2 to 10 are plain numbers, 11 to 14 the four colours and 15 the last
// float, which makes the 16 arguments of its table row. The null test has to stay first, since
// both refusals read the sprite.
HANDLER(draw_sprite_general) {
    CSprite* s = HandleArg(a);
    if (!s || Refused(s, "draw_sprite_general") || RefusedNineSlice(s)) return;
    s->DrawGeneral(FrameArg(self, a), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7), F(a, 8),
                   F(a, 9), F(a, 10), C(a, 11), C(a, 12), C(a, 13), C(a, 14), F(a, 15));
}
HANDLER(draw_sprite_part) {
    CSprite* s = HandleArg(a);
    if (!s || Refused(s, "draw_sprite_part") || RefusedNineSlice(s)) return;
    // The short form has no arguments for scale, colour or alpha, so it passes a scale of 1, white
    // and the current draw alpha. The ext form reads these from arguments 8 to 11 instead.
    s->DrawPart(FrameArg(self, a), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7), 1.0f, 1.0f,
                0xFFFFFF, GR_Draw_GetAlpha());
}
HANDLER(draw_sprite_part_ext) {
    CSprite* s = HandleArg(a);
    if (!s || Refused(s, "draw_sprite_part_ext") || RefusedNineSlice(s)) return;
    s->DrawPart(FrameArg(self, a), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7), F(a, 8),
                F(a, 9), C(a, 10), F(a, 11));
}
HANDLER(draw_sprite_pos) {
    CSprite* s = HandleArg(a);
    if (!s) {
        // Unlike the part and general drawers, a missing sprite is an error here and not a silent
        // return.
        Error_Report("Trying to draw non-existing sprite.");
        return;
    }
    if (Refused(s, "draw_sprite_pos") || RefusedNineSlice(s)) return;
    s->DrawPos(FrameArg(self, a), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7), F(a, 8),
               F(a, 9), 0xFFFFFFFF, F(a, 10));
}
HANDLER(draw_sprite_stretched) {
    CSprite* s = SpriteArg(a);
    // Nine-slice sprites are let through on purpose of the form: there is no RefusedNineSlice
    // here, as there is in the tiled and part drawers.
    if (!s || RefusedSkeleton(s, "draw_sprite_stretched")) return;
    s->DrawStretched(FrameArg(self, a), F(a, 2), F(a, 3), F(a, 4), F(a, 5), 0xFFFFFF,
                     GR_Draw_GetAlpha());
}
HANDLER(draw_sprite_stretched_ext) {
    CSprite* s = SpriteArg(a);
    if (!s || RefusedSkeleton(s, "draw_sprite_stretched_ext")) return;
    s->DrawStretched(FrameArg(self, a), F(a, 2), F(a, 3), F(a, 4), F(a, 5), C(a, 6), F(a, 7));
}
// Shared body of both tiled built-ins. They differ only in the scale, colour and alpha they hand
// over and in the name used for the refusal; sprite, frame and position come from arguments 0 to 3
// in both.
void Tiled(VVObjectBase* self, A a, const char* name, float xscale, float yscale, uint32_t colour,
           float alpha) {
    CSprite* s = SpriteArg(a);
    // The room is tested last, so a missing or refused sprite is still reported when no room is
    // current. Without the test the size below would be read through a null pointer.
    if (!s || RefusedSkeleton(s, name) || RefusedNineSlice(s) || !Run_CurrentRoom) return;
    // The area handed over runs from 0, 0 to the room's size, so a room of 1366 by 768 gives
    // 1366.0 and 768.0 as its far corner.
    s->DrawTiled(FrameArg(self, a), F(a, 2), F(a, 3), xscale, yscale, true, true, 0.0f, 0.0f,
                 float(Run_CurrentRoom->width), float(Run_CurrentRoom->height), colour, alpha);
}
HANDLER(draw_sprite_tiled) {
    Tiled(self, a, "draw_sprite_tiled", 1.0f, 1.0f, 0xFFFFFF, GR_Draw_GetAlpha());
}
HANDLER(draw_sprite_tiled_ext) {
    // These arguments are converted before Tiled runs, and so before the sprite is looked up.
    Tiled(self, a, "draw_sprite_tiled_ext", F(a, 4), F(a, 5), C(a, 6), F(a, 7));
}

#undef HANDLER

// N goes both into the Builtin_Fixed wrapper and into the row's count, so the two can't drift
// apart.
template <int32_t N, BuiltinHandler H> constexpr BuiltinFunction Row(const char* name) {
    return {name, Builtin_Fixed<N, H>, N};
}

// Each count is one more than the highest argument index the handler reads: draw_sprite_ext reads
// up to index 8 and is registered with 9. A handler that starts reading a further argument needs
// its count raised. draw_self reads none and goes in without the wrapper.
const BuiltinFunction kRows[] = {
    {"draw_self", draw_self, 0},
    Row<4, draw_sprite>("draw_sprite"),
    Row<9, draw_sprite_ext>("draw_sprite_ext"),
    Row<16, draw_sprite_general>("draw_sprite_general"),
    Row<8, draw_sprite_part>("draw_sprite_part"),
    Row<12, draw_sprite_part_ext>("draw_sprite_part_ext"),
    Row<11, draw_sprite_pos>("draw_sprite_pos"),
    Row<6, draw_sprite_stretched>("draw_sprite_stretched"),
    Row<8, draw_sprite_stretched_ext>("draw_sprite_stretched_ext"),
    Row<4, draw_sprite_tiled>("draw_sprite_tiled"),
    Row<8, draw_sprite_tiled_ext>("draw_sprite_tiled_ext"),
};

} // namespace

void InitSpriteDrawFunctions() {
    Function_AddRows(kRows);
}
