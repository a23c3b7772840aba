// The sprite element built-ins: making, finding and removing sprite elements, and their sprite,
// frame, speed, scale, angle, colour, alpha and position.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/layer/elements/element_builtins.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/run/rooms/room.h"
#include "runner/sequence/sequence_track.h"

namespace {

using Sprite = CLayerSpriteElement;

// Finds the element named by the arguments, asking ElementBuiltin_Find for the sprite type. The
// static_cast checks nothing at run time, so it relies on that type argument. The result can be
// null, and each caller tests it before touching a field.
Sprite* SpriteOf(RValue* args) {
    return static_cast<Sprite*>(ElementBuiltin_Find(args, LAYER_ELEMENT_SPRITE));
}

// The lookup yields an id, not an element, so its return value goes straight into the result with
// no null test. The result is -1 at the start.
void F_layer_sprite_get_id(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                           RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 2, "layer_sprite_get_id", -1, -1)) return;
    Result_SetReal(result, ElementBuiltin_FindByName(args, LAYER_ELEMENT_SPRITE));
}

void F_layer_sprite_exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                           RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 2, "layer_sprite_exists", 0, 0)) return;
    Result_SetReal(result, ElementBuiltin_Exists(args, LAYER_ELEMENT_SPRITE));
}

// Takes layer, x, y and sprite, in that order. The room is the target room, which need not be the
// running one.
void F_layer_sprite_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                           RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 4, "layer_sprite_create", -1, -1)) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = Layer_GetFromArg(room, args, 0);
    // Leaving here, before the pool is asked for an element, means a bad layer takes nothing from
    // the pool. The result stays as ElementBuiltin_Start set it.
    if (!layer) {
        Error_Report("layer_sprite_create() - could not find specified layer in current room\n");
        return;
    }
    Sprite* e = LayerPool_TakeSprite();
    e->sprite = Arg_GetInt32(args, 3);
    e->x = Arg_GetFloat(args, 1);
    e->y = Arg_GetFloat(args, 2);
    // The last argument is true only when the target room is the running room. Sprite and position
    // are filled in before this call, so the layer receives a complete element.
    Layer_AddElement(room, layer, e, room == Run_CurrentRoom);
    Result_SetReal(result, e->id);
}

// The argument count and the name are handed on, so ElementBuiltin_Destroy does the checking and
// there is no ElementBuiltin_Start call here.
void F_layer_sprite_destroy(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    ElementBuiltin_Destroy(r, c, a, "layer_sprite_destroy");
}

// The first track of the sprite's own sequence when it is a frames track with keyframes.
const CKeyFrameStore* FramesTrack(const CSprite* sprite) {
    // Each pointer is tested before the next is followed, and the empty test must come before
    // tracks[0] is read. Only the first track counts; a frames track further down is ignored.
    if (!sprite || !sprite->sequence || sprite->sequence->tracks.empty()) return nullptr;
    CSequenceBaseTrack* track = sprite->sequence->tracks[0];
    if (!track || track->type != SEQ_TRACK_SPRITE_FRAMES) return nullptr;
    const CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(track);
    // An empty store is reported as no track, so a caller can rely on a count of at least 1.
    // Without that, the wrap in layer_sprite_index would divide by zero and its highest key would
    // be -1.
    return store && store->GetCount() > 0 ? store : nullptr;
}

// The image index; a sprite driven by its own frames track also moves the playback head to the
// keyframe of that frame. Count and keyframe come from the track's own keys; an index below 0
// or not a number puts the head at the first keyframe, so no key outside the store is read.
void F_layer_sprite_index(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                          RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 2, "layer_sprite_index", 0, 0)) return;
    Sprite* e = SpriteOf(args);
    if (!e) return;
    float index = Arg_GetFloat(args, 1);
    if (const CKeyFrameStore* track = FramesTrack(Sprite_Get(e->sprite))) {
        const int32_t count = track->GetCount();
        // Wraps the index into the track: 7.5 with four keyframes becomes 3.5. fmod keeps the
        // sign, so -1.5 stays -1.5, and an infinite index becomes not a number.
        index = std::fmod(index, static_cast<float>(count));
        int32_t key = 0;
        float fraction = 0.0f;
        // The test is false for negative values and for not a number, which leaves key and
        // fraction at zero. It also keeps such values away from the integer cast below, where not
        // a number would be undefined.
        if (index >= 0.0f) {
            const float whole = std::floor(index);
            // The wrapped index is already below the count as a float, but a very large count can
            // round up in that conversion, so the key is still held to the last one.
            key = std::min(static_cast<int32_t>(whole), count - 1);
            fraction = index - whole;
        }
        const CKeyframe* keyframe = track->keys[size_t(key)];
        // The fraction is scaled by the keyframe's own length, so frames of unequal length work.
        // With index 3.5 and a fourth keyframe at 12 with length 4, the head goes to 12 + 0.5 * 4
        // = 14.
        e->headPosition = keyframe->frame + fraction * keyframe->length;
    }
    // With a frames track this is the wrapped value, so 7.5 on four keyframes is stored as 3.5.
    // Without one the argument is stored as read. A negative index stays negative here even though
    // the head sits at the first keyframe.
    e->index = index;
}

// Shared body of the plain setters: the field and the argument reader are template parameters, so
// each built-in supplies only those and its name. When no element is found nothing is written and
// the value is not read.
template <class T, T Sprite::*Field, T (*Read)(RValue*, int32_t)>
void Set(RValue* result, int32_t argc, RValue* args, const char* name) {
    if (!ElementBuiltin_Start(result, argc, 2, name, -1, -1)) return;
    if (Sprite* e = SpriteOf(args)) e->*Field = Read(args, 1);
}

// Holds a pointer to the matching Set instance, so the float setters need to name only their
// field.
template <float Sprite::*Field> constexpr auto SetFloat = Set<float, Field, Arg_GetFloat>;

// Replaces the sprite number alone; index and headPosition keep their values from the previous
// sprite.
void F_layer_sprite_change(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Set<int32_t, &Sprite::sprite, Arg_GetInt32>(r, c, a, "layer_sprite_change");
}
void F_layer_sprite_blend(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Set<int32_t, &Sprite::blend, Arg_GetInt32>(r, c, a, "layer_sprite_blend");
}
void F_layer_sprite_speed(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Sprite::speed>(r, c, a, "layer_sprite_speed");
}
void F_layer_sprite_xscale(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Sprite::xscale>(r, c, a, "layer_sprite_xscale");
}
void F_layer_sprite_yscale(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Sprite::yscale>(r, c, a, "layer_sprite_yscale");
}
// The angle is stored as read, with no wrapping to a single turn.
void F_layer_sprite_angle(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Sprite::angle>(r, c, a, "layer_sprite_angle");
}
// The alpha is stored as read; this code does not clamp it to the range 0 to 1.
void F_layer_sprite_alpha(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Sprite::alpha>(r, c, a, "layer_sprite_alpha");
}
void F_layer_sprite_x(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Sprite::x>(r, c, a, "layer_sprite_x");
}
void F_layer_sprite_y(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Sprite::y>(r, c, a, "layer_sprite_y");
}

// Shared body of the plain getters. The initial value is what ElementBuiltin_Start is given for
// the result, and it is overwritten only when an element is found. Floats are widened to double,
// so a stored 0.1 reads back as about 0.100000001.
template <class T, T Sprite::*Field>
void Get(RValue* result, int32_t argc, RValue* args, const char* name, double initial) {
    if (!ElementBuiltin_Start(result, argc, 1, name, -1, initial)) return;
    if (const Sprite* e = SpriteOf(args)) Result_SetReal(result, static_cast<double>(e->*Field));
}

template <float Sprite::*Field> constexpr auto GetFloat = Get<float, Field>;

void F_layer_sprite_get_sprite(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<int32_t, &Sprite::sprite>(r, c, a, "layer_sprite_get_sprite", -1);
}
// Returns the index as layer_sprite_index stored it, so a wrapped value comes back wrapped.
void F_layer_sprite_get_index(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&Sprite::index>(r, c, a, "layer_sprite_get_index", -1);
}
void F_layer_sprite_get_speed(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&Sprite::speed>(r, c, a, "layer_sprite_get_speed", 0);
}
void F_layer_sprite_get_xscale(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&Sprite::xscale>(r, c, a, "layer_sprite_get_xscale", 1);
}
void F_layer_sprite_get_yscale(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&Sprite::yscale>(r, c, a, "layer_sprite_get_yscale", 1);
}
void F_layer_sprite_get_angle(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&Sprite::angle>(r, c, a, "layer_sprite_get_angle", 0);
}
void F_layer_sprite_get_alpha(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&Sprite::alpha>(r, c, a, "layer_sprite_get_alpha", 0);
}
void F_layer_sprite_get_x(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&Sprite::x>(r, c, a, "layer_sprite_get_x", 0);
}
void F_layer_sprite_get_y(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&Sprite::y>(r, c, a, "layer_sprite_get_y", 0);
}

// Kept apart from Get because the blend goes out through ElementBuiltin_SetColour and not as a
// plain real.
void F_layer_sprite_get_blend(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                              RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 1, "layer_sprite_get_blend", -1, 0)) return;
    if (const Sprite* e = SpriteOf(args)) ElementBuiltin_SetColour(result, e->blend);
}

// Binds a handler to its argument count at compile time, giving the function pointer that the
// table stores.
template <int32_t N, BuiltinHandler H> constexpr BuiltinHandler Fixed = Builtin_Fixed<N, H>;

// The handlers have internal linkage, so this table is how scripts reach them. The count in Fixed,
// the count in the last column and the one a handler passes to ElementBuiltin_Start must agree
// when a row is added or changed.
const BuiltinFunction kRows[] = {
    {"layer_sprite_get_id", Fixed<2, F_layer_sprite_get_id>, 2},
    {"layer_sprite_exists", Fixed<2, F_layer_sprite_exists>, 2},
    {"layer_sprite_create", Fixed<4, F_layer_sprite_create>, 4},
    {"layer_sprite_destroy", Fixed<1, F_layer_sprite_destroy>, 1},
    {"layer_sprite_change", Fixed<2, F_layer_sprite_change>, 2},
    {"layer_sprite_index", Fixed<2, F_layer_sprite_index>, 2},
    {"layer_sprite_speed", Fixed<2, F_layer_sprite_speed>, 2},
    {"layer_sprite_xscale", Fixed<2, F_layer_sprite_xscale>, 2},
    {"layer_sprite_yscale", Fixed<2, F_layer_sprite_yscale>, 2},
    {"layer_sprite_angle", Fixed<2, F_layer_sprite_angle>, 2},
    {"layer_sprite_blend", Fixed<2, F_layer_sprite_blend>, 2},
    {"layer_sprite_alpha", Fixed<2, F_layer_sprite_alpha>, 2},
    {"layer_sprite_x", Fixed<2, F_layer_sprite_x>, 2},
    {"layer_sprite_y", Fixed<2, F_layer_sprite_y>, 2},
    {"layer_sprite_get_sprite", Fixed<1, F_layer_sprite_get_sprite>, 1},
    {"layer_sprite_get_index", Fixed<1, F_layer_sprite_get_index>, 1},
    {"layer_sprite_get_speed", Fixed<1, F_layer_sprite_get_speed>, 1},
    {"layer_sprite_get_xscale", Fixed<1, F_layer_sprite_get_xscale>, 1},
    {"layer_sprite_get_yscale", Fixed<1, F_layer_sprite_get_yscale>, 1},
    {"layer_sprite_get_angle", Fixed<1, F_layer_sprite_get_angle>, 1},
    {"layer_sprite_get_blend", Fixed<1, F_layer_sprite_get_blend>, 1},
    {"layer_sprite_get_alpha", Fixed<1, F_layer_sprite_get_alpha>, 1},
    {"layer_sprite_get_x", Fixed<1, F_layer_sprite_get_x>, 1},
    {"layer_sprite_get_y", Fixed<1, F_layer_sprite_get_y>, 1},
};

} // namespace

// The one function here with external linkage. The table has static storage, so it outlives this
// call.
void LayerSprite_RegisterBuiltins() {
    Function_AddRows(kRows);
}
