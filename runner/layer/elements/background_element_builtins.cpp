// The background element built-ins: making, finding and removing a layer's background, and its
// sprite, tiling, stretch, scale, colour, alpha and animation frame.
#include <iterator>
#include <strings.h>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/positive_mod.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/layer/elements/element_builtins.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/run/rooms/room.h"

namespace {

// A created background's colour: opaque white.
constexpr int32_t kWhite = -1;

// The background record of argument 0's element; null when there is none.
LayerBackground* BackgroundOf(RValue* args) {
    // The cast relies on ElementBuiltin_Find returning only elements of the kind passed, so the
    // constant and the cast type must change together.
    auto* e =
        static_cast<CLayerBackgroundElement*>(ElementBuiltin_Find(args, LAYER_ELEMENT_BACKGROUND));
    // Null covers two cases: no such element, or an element that carries no background record.
    return e ? e->background : nullptr;
}

void F_layer_background_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                               RValue* args) {
    // The script gets -1 on each failure path; only the last statement replaces it with the new
    // element's id.
    if (!ElementBuiltin_Start(result, argc, 2, "layer_background_create", -1, -1)) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = Layer_GetFromArg(room, args, 0);
    // Tested before anything is taken from the pool, so the error path has nothing to give back.
    // Unlike layer_background_get_id, which stays silent, this raises an error.
    if (!layer) {
        Error_Report("layer_background_create() - could not find specified layer in current room");
        return;
    }
    auto* element = LayerPool_TakeBackground();
    auto* background = new LayerBackground;
    // Tiling, stretch, scales and frame index are not set here and start as LayerBackground itself
    // defines them.
    background->visible = true;
    // The number is stored without a test. Layer_DrawBackground checks it at each draw and fills
    // the target with the colour when no such sprite exists.
    background->sprite = Arg_GetInt32(args, 1);
    background->blend = kWhite;
    background->alpha = 1.0f;
    background->speed = 1.0f;
    // The record is attached before the element joins the layer, so Layer_AddElement does not meet
    // an element without one.
    element->background = background;
    // The target room need not be the running one; the last argument tells Layer_AddElement which
    // case it is.
    Layer_AddElement(room, layer, element, room == Run_CurrentRoom);
    Result_SetReal(result, element->id);
}

void F_layer_background_destroy(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                                RValue* args) {
    // No kind is passed on, so the id of any element is accepted, and the result is -1 whether or
    // not something was removed.
    ElementBuiltin_Destroy(result, argc, args, "layer_background_destroy");
}

void F_layer_background_exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                               RValue* args) {
    // A wrong argument count gives -1, while a plain no gives 0.
    if (!ElementBuiltin_Start(result, argc, 2, "layer_background_exists", -1, 0)) return;
    // Argument 0 is the layer here and argument 1 the element, whereas the getters take the
    // element first. An element on another layer counts as absent.
    Result_SetReal(result, ElementBuiltin_Exists(args, LAYER_ELEMENT_BACKGROUND));
}

// The background that data-file rooms name after their layer.
void F_layer_background_get_id(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                               RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 1, "layer_background_get_id", -1, -1)) return;
    const CLayer* layer = Layer_GetFromArg(Layer_GetTargetRoom(), args, 0);
    // strcasecmp must not receive null, and a layer without a name has nothing to match.
    if (!layer || !layer->name) return;
    for (const CLayerElement* e = layer->elements.first; e; e = e->next) {
        if (!e->name || strcasecmp(e->name, layer->name) != 0) continue;
        // The first element with the layer's name ends the search whatever its kind: if a sprite
        // element of that name precedes the background, the result stays -1.
        if (e->kind == LAYER_ELEMENT_BACKGROUND) Result_SetReal(result, e->id);
        return;
    }
}

// A setter: the value is read only once the background is found.
template <class T, T LayerBackground::*Field, T (*Read)(RValue*, int32_t)>
void Set(RValue* result, int32_t argc, RValue* args, const char* name) {
    // The result is -1 on success as well, and a background that is not found is passed over
    // without an error.
    if (!ElementBuiltin_Start(result, argc, 2, name, -1, -1)) return;
    // Values go in as read, without a range test: an alpha of 5 is stored as 5.
    if (LayerBackground* b = BackgroundOf(args)) b->*Field = Read(args, 1);
}

// These shorthands tie each field type to its argument reader, so a built-in names only its field.
// Giving SetFlag a float field does not compile.
template <bool LayerBackground::*Field> constexpr auto SetFlag = Set<bool, Field, Arg_GetBool>;
template <float LayerBackground::*Field> constexpr auto SetFloat = Set<float, Field, Arg_GetFloat>;
template <int32_t LayerBackground::*Field>
constexpr auto SetInt = Set<int32_t, Field, Arg_GetInt32>;

// Hiding also stops the colour fill, because Layer_DrawBackground tests the flag before it looks
// at the sprite.
void F_layer_background_visible(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFlag<&LayerBackground::visible>(r, c, a, "layer_background_visible");
}
// Matters only with a sprite; the colour fill covers the whole target whatever the tiling.
void F_layer_background_htiled(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFlag<&LayerBackground::htiled>(r, c, a, "layer_background_htiled");
}
void F_layer_background_vtiled(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFlag<&LayerBackground::vtiled>(r, c, a, "layer_background_vtiled");
}
// Ignored while stretch applies, but not overwritten by it, so the value takes effect again once
// stretch is turned off.
void F_layer_background_xscale(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&LayerBackground::xscale>(r, c, a, "layer_background_xscale");
}
void F_layer_background_yscale(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&LayerBackground::yscale>(r, c, a, "layer_background_yscale");
}
// Only the flag is stored. The scale is worked out at each draw from the room and sprite sizes, so
// a new sprite needs no second call.
void F_layer_background_stretch(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFlag<&LayerBackground::stretch>(r, c, a, "layer_background_stretch");
}
// The colour fill uses just the low 24 bits and takes its opacity from the alpha field, so the top
// byte has no effect there.
void F_layer_background_blend(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetInt<&LayerBackground::blend>(r, c, a, "layer_background_blend");
}
// Not limited here: FillTarget clamps the scaled value, while DrawSprite hands it to DrawTiled
// unchanged.
void F_layer_background_alpha(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&LayerBackground::alpha>(r, c, a, "layer_background_alpha");
}
void F_layer_background_speed(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&LayerBackground::speed>(r, c, a, "layer_background_speed");
}
// Also layer_background_change.
void F_layer_background_sprite(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetInt<&LayerBackground::sprite>(r, c, a, "layer_background_sprite");
}

// The frame, wrapped into the sprite's frame count.
void F_layer_background_index(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                              RValue* args) {
    // Has a body of its own, because the value to store depends on the background's sprite and not
    // on the argument alone.
    if (!ElementBuiltin_Start(result, argc, 2, "layer_background_index", -1, -1)) return;
    LayerBackground* b = BackgroundOf(args);
    if (!b) return;
    const float value = Arg_GetFloat(args, 1);
    // The wrap uses the sprite held at this moment, so a script that changes both must set the
    // sprite first.
    const CSprite* sprite = Sprite_Get(b->sprite);
    const float frames = sprite ? static_cast<float>(sprite->frameCount) : 0.0f;
    // With 4 frames, 5 becomes 1. A fraction may remain in the field; DrawSprite truncates it when
    // drawing.
    b->index = Float_PositiveMod(value, frames);
}

template <class T, T LayerBackground::*Field>
void Get(RValue* result, int32_t argc, RValue* args, const char* name, double initial) {
    // The initial value is what the script reads when no background is found, so each getter
    // passes its own; a wrong count gives -1 in all of them.
    if (!ElementBuiltin_Start(result, argc, 1, name, -1, initial)) return;
    if (const LayerBackground* b = BackgroundOf(args))
        Result_SetReal(result, static_cast<double>(b->*Field));
}

// A background that is not found reads as visible.
void F_layer_background_get_visible(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<bool, &LayerBackground::visible>(r, c, a, "layer_background_get_visible", 1);
}
void F_layer_background_get_htiled(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<bool, &LayerBackground::htiled>(r, c, a, "layer_background_get_htiled", 0);
}
void F_layer_background_get_vtiled(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<bool, &LayerBackground::vtiled>(r, c, a, "layer_background_get_vtiled", 0);
}
// A missing background reads as scale 1, which is no scaling.
void F_layer_background_get_xscale(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<float, &LayerBackground::xscale>(r, c, a, "layer_background_get_xscale", 1);
}
void F_layer_background_get_yscale(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<float, &LayerBackground::yscale>(r, c, a, "layer_background_get_yscale", 1);
}
void F_layer_background_get_stretch(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<bool, &LayerBackground::stretch>(r, c, a, "layer_background_get_stretch", 0);
}
// A missing background reads as 0, whereas a newly created one has alpha 1.
void F_layer_background_get_alpha(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<float, &LayerBackground::alpha>(r, c, a, "layer_background_get_alpha", 0);
}
// -1 stands for a missing background and for a wrong argument count alike.
void F_layer_background_get_index(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<float, &LayerBackground::index>(r, c, a, "layer_background_get_index", -1);
}
void F_layer_background_get_speed(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<float, &LayerBackground::speed>(r, c, a, "layer_background_get_speed", 0);
}
// -1 can mean a wrong count, a missing background, or a background that was itself given sprite
// -1.
void F_layer_background_get_sprite(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<int32_t, &LayerBackground::sprite>(r, c, a, "layer_background_get_sprite", -1);
}

void F_layer_background_get_blend(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                                  RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 1, "layer_background_get_blend", -1, 0)) return;
    // Does not go through Get, which would return the signed value: the white of a new background
    // reads as 4294967295 here, not as -1.
    if (const LayerBackground* b = BackgroundOf(args)) ElementBuiltin_SetColour(result, b->blend);
}

template <int32_t N, BuiltinHandler H> constexpr BuiltinHandler Fixed = Builtin_Fixed<N, H>;

// The argument count of a built-in stands in three places that must agree: the parameter of Fixed,
// the last column, and the count its handler passes to ElementBuiltin_Start. Two names may share a
// handler, as sprite and change do.
const BuiltinFunction kRows[] = {
    {"layer_background_get_id", Fixed<1, F_layer_background_get_id>, 1},
    {"layer_background_exists", Fixed<2, F_layer_background_exists>, 2},
    {"layer_background_create", Fixed<2, F_layer_background_create>, 2},
    {"layer_background_destroy", Fixed<1, F_layer_background_destroy>, 1},
    {"layer_background_visible", Fixed<2, F_layer_background_visible>, 2},
    {"layer_background_htiled", Fixed<2, F_layer_background_htiled>, 2},
    {"layer_background_vtiled", Fixed<2, F_layer_background_vtiled>, 2},
    {"layer_background_xscale", Fixed<2, F_layer_background_xscale>, 2},
    {"layer_background_yscale", Fixed<2, F_layer_background_yscale>, 2},
    {"layer_background_stretch", Fixed<2, F_layer_background_stretch>, 2},
    {"layer_background_blend", Fixed<2, F_layer_background_blend>, 2},
    {"layer_background_alpha", Fixed<2, F_layer_background_alpha>, 2},
    {"layer_background_index", Fixed<2, F_layer_background_index>, 2},
    {"layer_background_speed", Fixed<2, F_layer_background_speed>, 2},
    {"layer_background_sprite", Fixed<2, F_layer_background_sprite>, 2},
    {"layer_background_change", Fixed<2, F_layer_background_sprite>, 2},
    {"layer_background_get_visible", Fixed<1, F_layer_background_get_visible>, 1},
    {"layer_background_get_sprite", Fixed<1, F_layer_background_get_sprite>, 1},
    {"layer_background_get_htiled", Fixed<1, F_layer_background_get_htiled>, 1},
    {"layer_background_get_vtiled", Fixed<1, F_layer_background_get_vtiled>, 1},
    {"layer_background_get_xscale", Fixed<1, F_layer_background_get_xscale>, 1},
    {"layer_background_get_yscale", Fixed<1, F_layer_background_get_yscale>, 1},
    {"layer_background_get_stretch", Fixed<1, F_layer_background_get_stretch>, 1},
    {"layer_background_get_blend", Fixed<1, F_layer_background_get_blend>, 1},
    {"layer_background_get_alpha", Fixed<1, F_layer_background_get_alpha>, 1},
    {"layer_background_get_index", Fixed<1, F_layer_background_get_index>, 1},
    {"layer_background_get_speed", Fixed<1, F_layer_background_get_speed>, 1},
};

} // namespace

void LayerBackground_RegisterBuiltins() {
    // The table has static storage, so its rows stay valid after this call.
    Function_AddRows(kRows);
}
