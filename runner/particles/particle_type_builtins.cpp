// The particle type built-ins: making, clearing and destroying types and setting their shape,
// sprite, size, life, spawns, motion, colours, alphas and blending.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/particles/particle_args.h"
#include "runner/particles/particles.h"

namespace {

// These handlers let scripts create, configure, query and destroy particle types. Most setters
// look up the type from the first argument, do nothing when the lookup gives null, and write the
// remaining arguments straight into its fields. Handlers that differ only in axis, field or
// argument count are templates, and the table at the end picks the variant for each script name.
// Two further handlers answer questions about particle assets, and one of them also accepts a live
// system.
constexpr uint32_t kSpriteTag = 0x01000001;

using Args = RValue*;

void F_part_type_create(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args) {
    RValue_SetRef(r, REF_TYPE_PARTICLE_TYPE, ParticleType_Create());
}

void F_part_type_destroy(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    int32_t index = -1;
    // The index is needed, not just the pointer, because ParticleType_Destroy must null the table
    // slot as well as free the record.
    if (ParticleArg_Type(a, 0, &index)) ParticleType_Destroy(index);
}

void F_part_type_exists(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // The bare index is enough, since ParticleType_Exists answers false for an index out of range
    // or an empty slot.
    Result_SetReal(r, ParticleType_Exists(Arg_GetRefIndex(a, 0, REF_TYPE_PARTICLE_TYPE, true)));
}

void F_part_type_clear(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    int32_t index = -1;
    if (ParticleArg_Type(a, 0, &index)) ParticleType_Clear(index);
}

void F_part_type_shape(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    if (ParticleType* t = ParticleArg_Type(a, 0)) {
        t->shape = Arg_GetInt32(a, 1);
        // Choosing a shape drops the sprite by writing -1, the same value a new type has.
        // part_type_sprite leaves the shape field alone, so the sprite field alone shows whether a
        // sprite is set.
        t->sprite = -1;
    }
}

void F_part_type_sprite(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    ParticleType* t = ParticleArg_Type(a, 0);
    if (!t) return;
    // The handle is checked with Sprite_Exists during conversion, and the result is stored as it
    // comes back, without a further test here.
    const int32_t sprite = Arg_GetHandleValidated(a, 1, kSpriteTag, Sprite_Exists, false, false);
    t->sprite = sprite;
    t->animate = Arg_GetBool(a, 2);
    t->stretch = Arg_GetBool(a, 3);
    t->random = Arg_GetBool(a, 4);
}

void F_part_type_subimage(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    if (ParticleType* t = ParticleArg_Type(a, 0)) t->frame = Arg_GetInt32(a, 1);
}

// Which axes part_type_size* sets: bit 0 x, bit 1 y.
template <int32_t Axes>
void F_part_type_size(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    ParticleType* t = ParticleArg_Type(a, 0);
    if (!t) return;
    // The four numbers are read once, even when both axes take them, so part_type_size gives x and
    // y the same range, increment and wiggle.
    const float min = Arg_GetFloat(a, 1), max = Arg_GetFloat(a, 2);
    const float incr = Arg_GetFloat(a, 3), wiggle = Arg_GetFloat(a, 4);
    // Axes 3 sets both bits, so both blocks run; 1 sets x alone and 2 sets y alone. The axis not
    // chosen keeps its values: after part_type_size with 1 and 2, part_type_size_x with 3 and 3
    // leaves y at 1 and 2.
    if (Axes & 1) {
        t->sizeXMin = min;
        t->sizeXMax = max;
        t->sizeXIncr = incr;
        t->sizeXWiggle = wiggle;
    }
    if (Axes & 2) {
        t->sizeYMin = min;
        t->sizeYMax = max;
        t->sizeYIncr = incr;
        t->sizeYWiggle = wiggle;
    }
}

void F_part_type_scale(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    if (ParticleType* t = ParticleArg_Type(a, 0)) {
        t->xscale = Arg_GetFloat(a, 1);
        t->yscale = Arg_GetFloat(a, 2);
    }
}

void F_part_type_life(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    if (ParticleType* t = ParticleArg_Type(a, 0)) {
        t->lifeMin = Arg_GetInt32(a, 1);
        t->lifeMax = Arg_GetInt32(a, 2);
    }
}

// Backs part_type_step and part_type_death, which differ only in the pair of fields they write.
// The spawned type is kept as an index and is not looked up here, so this handler does not check
// that it exists.
template <bool Death>
void F_part_type_spawn(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    ParticleType* t = ParticleArg_Type(a, 0);
    if (!t) return;
    const int32_t number = Arg_GetInt32(a, 1);
    const int32_t type = Arg_GetRefIndex(a, 2, REF_TYPE_PARTICLE_TYPE, false);
    (Death ? t->deathNumber : t->stepNumber) = number;
    (Death ? t->deathType : t->stepType) = type;
}

// part_type_speed, part_type_direction, part_type_orientation: min, max, incr, wiggle.
template <float ParticleType::*Min, float ParticleType::*Max, float ParticleType::*Incr,
          float ParticleType::*Wiggle>
void F_part_type_motion(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, Args a) {
    ParticleType* t = ParticleArg_Type(a, 0);
    if (!t) return;
    // The template's member pointers name the fields, so the order in which a row lists them
    // decides which argument lands where.
    t->*Min = Arg_GetFloat(a, 1);
    t->*Max = Arg_GetFloat(a, 2);
    t->*Incr = Arg_GetFloat(a, 3);
    t->*Wiggle = Arg_GetFloat(a, 4);
    // Only the orientation row passes angMin as its first member, so only it reads a sixth
    // argument. The speed and direction rows have five, and the argc test keeps index 5 from being
    // read when it is absent.
    if (Min == &ParticleType::angMin && argc > 5) t->angRelative = Arg_GetBool(a, 5);
}

void F_part_type_gravity(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    if (ParticleType* t = ParticleArg_Type(a, 0)) {
        t->gravAmount = Arg_GetFloat(a, 1);
        t->gravDir = Arg_GetFloat(a, 2);
    }
}

// The colour setters: the mode and how many words follow the type.
template <int32_t Mode, int32_t Words>
void F_part_type_colour(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    ParticleType* t = ParticleArg_Type(a, 0);
    if (!t) return;
    // The mode tells how the colour words are to be read, so the two are always set together here.
    t->colourMode = Mode;
    // Arguments 1 to Words fill colour[0] onward, and later words keep old values: a two-colour
    // call leaves colour[2] as it was. Words may not exceed the array's length. The last three
    // words, written only by the six-word modes, also survive part_type_clear.
    for (int32_t k = 0; k < Words; ++k)
        t->colour[k] = Arg_GetInt32(a, 1 + k);
}

template <int32_t N>
void F_part_type_alpha(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    ParticleType* t = ParticleArg_Type(a, 0);
    if (!t) return;
    const float a1 = Arg_GetFloat(a, 1);
    if (N == 1) {
        // One value fills all three alphas, so the type keeps a constant alpha whichever of them
        // is read.
        t->alpha1 = t->alpha2 = t->alpha3 = a1;
    } else if (N == 2) {
        const float a2 = Arg_GetFloat(a, 2);
        t->alpha1 = a1;
        // The middle alpha is the mean of the two ends, so 1 and 0 give 1, 0.5, 0 and the three
        // values lie on a straight line.
        t->alpha2 = (a1 + a2) / 2;
        t->alpha3 = a2;
    } else {
        t->alpha1 = a1;
        t->alpha2 = Arg_GetFloat(a, 2);
        t->alpha3 = Arg_GetFloat(a, 3);
    }
}

void F_part_type_blend(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // This flag outlasts part_type_clear, so a script that wants normal blending back must call
    // this with false.
    if (ParticleType* t = ParticleArg_Type(a, 0)) t->additive = Arg_GetBool(a, 1);
}

void F_particle_get_info(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // The result starts as undefined, and this is what the script gets when neither a live system
    // nor an asset is found.
    Result_SetUndefined(r);
    // The upper 32 bits of a reference hold its type. They are tested only once the value is known
    // to be a reference, since another kind of value could hold the same bits by chance.
    if (a[0].Kind() == VALUE_REF && uint32_t(a[0].v64 >> 32) == REF_TYPE_PARTICLE_SYSTEM) {
        const int32_t system = ParticleArg_System(a, 0);
        if (ParticleSystem_Exists(system)) Particles_GetInfo(r, system, -1);
        // Returning here even for a dead system keeps its index from being taken for an asset
        // index below.
        return;
    }
    const int32_t asset = ParticleArg_Asset(a, 0);
    // Here the system index is -1 and the asset is given, the reverse of the call above.
    if (asset >= 0) Particles_GetInfo(r, -1, asset);
}

void F_particle_exists(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // The result is a bool here, while part_type_exists returns a real.
    Result_SetBool(
        r, ParticleSystemAsset_Exists(Arg_GetRefIndex(a, 0, REF_TYPE_PARTICLE_ASSET, true)));
}

// The same helper exists in the system file; both sit in unnamed namespaces, so the two
// definitions do not clash.
template <int32_t N, BuiltinHandler H> constexpr BuiltinFunction Row(const char* name) {
    return {name, Builtin_Fixed<N, H>, N};
}

// The colour rows must list one argument more than their word count, because the type comes first:
// six words need a count of 7. Both spellings are separate rows, so a changed mode or count has to
// be edited in each.
const BuiltinFunction kRows[] = {
    Row<0, F_part_type_create>("part_type_create"),
    Row<1, F_part_type_destroy>("part_type_destroy"),
    Row<1, F_part_type_exists>("part_type_exists"),
    Row<1, F_part_type_clear>("part_type_clear"),
    Row<2, F_part_type_shape>("part_type_shape"),
    Row<5, F_part_type_sprite>("part_type_sprite"),
    Row<2, F_part_type_subimage>("part_type_subimage"),
    Row<5, F_part_type_size<3>>("part_type_size"),
    Row<5, F_part_type_size<1>>("part_type_size_x"),
    Row<5, F_part_type_size<2>>("part_type_size_y"),
    Row<3, F_part_type_scale>("part_type_scale"),
    Row<3, F_part_type_life>("part_type_life"),
    Row<3, F_part_type_spawn<false>>("part_type_step"),
    Row<3, F_part_type_spawn<true>>("part_type_death"),
    Row<5, F_part_type_motion<&ParticleType::speedMin, &ParticleType::speedMax,
                              &ParticleType::speedIncr, &ParticleType::speedWiggle>>(
        "part_type_speed"),
    Row<5, F_part_type_motion<&ParticleType::dirMin, &ParticleType::dirMax, &ParticleType::dirIncr,
                              &ParticleType::dirWiggle>>("part_type_direction"),
    Row<6, F_part_type_motion<&ParticleType::angMin, &ParticleType::angMax, &ParticleType::angIncr,
                              &ParticleType::angWiggle>>("part_type_orientation"),
    Row<3, F_part_type_gravity>("part_type_gravity"),
    Row<3, F_part_type_colour<PARTICLE_COLOUR_MIX, 2>>("part_type_color_mix"),
    Row<7, F_part_type_colour<PARTICLE_COLOUR_RGB, 6>>("part_type_color_rgb"),
    Row<7, F_part_type_colour<PARTICLE_COLOUR_HSV, 6>>("part_type_color_hsv"),
    Row<2, F_part_type_colour<PARTICLE_COLOUR_ONE, 1>>("part_type_color1"),
    Row<3, F_part_type_colour<PARTICLE_COLOUR_TWO, 2>>("part_type_color2"),
    Row<4, F_part_type_colour<PARTICLE_COLOUR_THREE, 3>>("part_type_color3"),
    Row<3, F_part_type_colour<PARTICLE_COLOUR_MIX, 2>>("part_type_colour_mix"),
    Row<7, F_part_type_colour<PARTICLE_COLOUR_RGB, 6>>("part_type_colour_rgb"),
    Row<7, F_part_type_colour<PARTICLE_COLOUR_HSV, 6>>("part_type_colour_hsv"),
    Row<2, F_part_type_colour<PARTICLE_COLOUR_ONE, 1>>("part_type_colour1"),
    Row<3, F_part_type_colour<PARTICLE_COLOUR_TWO, 2>>("part_type_colour2"),
    Row<4, F_part_type_colour<PARTICLE_COLOUR_THREE, 3>>("part_type_colour3"),
    Row<2, F_part_type_alpha<1>>("part_type_alpha1"),
    Row<3, F_part_type_alpha<2>>("part_type_alpha2"),
    Row<4, F_part_type_alpha<3>>("part_type_alpha3"),
    Row<2, F_part_type_blend>("part_type_blend"),
    Row<1, F_particle_get_info>("particle_get_info"),
    Row<1, F_particle_exists>("particle_exists"),
};

} // namespace

// InitParticleFunctions calls this ahead of the system table. The rows live in an unnamed
// namespace, so this function is the only way to reach them from other files.
void ParticleTypeBuiltins_Register() {
    Function_AddRows(kRows);
}
