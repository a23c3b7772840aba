// The info struct of a particle system or a particle-system asset: its name, origin, draw order,
// space and one struct per emitter with the struct of its particle type.
#include "runner/code/builtins/array_result.h"
#include "runner/code/objects/held_value.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/particles/particle_args.h"
#include "runner/particles/particle_state.h"
#include "runner/particles/particles.h"

#include <vector>

namespace {

// Builds a script struct that describes either a live particle system or a particle-system asset.
// Particles_GetInfo picks the source and reduces both kinds to one list of emitter pointers, so
// the code after that point is shared. Each emitter then gets its own struct from EmitterKeys,
// which nests a struct from TypeKeys for the particle type. Held values keep the unfinished pieces
// until they are attached to their parent, and the finished struct is handed to the result last.
VVObjectBase* NewStruct(RValue* value) {
    VVObjectBase* s = Struct_CreateValue(value);
    Struct_InitObject(value);
    return s;
}

// Writes the record exactly as given and takes the type number separately, because a ParticleType
// does not carry its own index.
void TypeKeys(VVObjectBase* s, int32_t index, const ParticleType& t) {
    s->AddInt("ind", index, 0);
    s->AddInt("sprite", t.sprite, 0);
    s->AddInt("frame", t.frame, 0);
    s->AddBool("animate", t.animate, 0);
    s->AddBool("stretch", t.stretch, 0);
    s->AddBool("random", t.random, 0);
    s->AddInt("shape", t.shape, 0);
    const struct {
        const char* name;
        float value;
    } reals[] = {
        {"size_xmin", t.sizeXMin},
        {"size_xmax", t.sizeXMax},
        {"size_ymin", t.sizeYMin},
        {"size_ymax", t.sizeYMax},
        {"size_xincr", t.sizeXIncr},
        {"size_yincr", t.sizeYIncr},
        {"size_xwiggle", t.sizeXWiggle},
        {"size_ywiggle", t.sizeYWiggle},
        {"xscale", t.xscale},
        {"yscale", t.yscale},
    };
    for (const auto& r : reals)
        s->AddReal(r.name, r.value, 0);
    s->AddInt("life_min", t.lifeMin, 0);
    s->AddInt("life_max", t.lifeMax, 0);
    s->AddInt("death_type", t.deathType, 0);
    s->AddInt("death_number", t.deathNumber, 0);
    s->AddInt("step_type", t.stepType, 0);
    s->AddInt("step_number", t.stepNumber, 0);
    const struct {
        const char* name;
        float value;
    } motion[] = {
        {"speed_min", t.speedMin},       {"speed_max", t.speedMax},   {"speed_incr", t.speedIncr},
        {"speed_wiggle", t.speedWiggle}, {"dir_min", t.dirMin},       {"dir_max", t.dirMax},
        {"dir_incr", t.dirIncr},         {"dir_wiggle", t.dirWiggle}, {"grav_amount", t.gravAmount},
        {"grav_dir", t.gravDir},         {"ang_min", t.angMin},       {"ang_max", t.angMax},
        {"ang_incr", t.angIncr},         {"ang_wiggle", t.angWiggle},
    };
    for (const auto& r : motion)
        s->AddReal(r.name, r.value, 0);
    s->AddBool("ang_relative", t.angRelative, 0);
    // The colours are integers in the record but go out as reals, unlike the sprite and shape
    // numbers.
    s->AddReal("color1", t.colour[0], 0);
    s->AddReal("color2", t.colour[1], 0);
    s->AddReal("color3", t.colour[2], 0);
    s->AddReal("alpha1", t.alpha1, 0);
    s->AddReal("alpha2", t.alpha2, 0);
    s->AddReal("alpha3", t.alpha3, 0);
    s->AddBool("additive", t.additive, 0);
}

void EmitterKeys(VVObjectBase* s, const ParticleEmitter& e) {
    // An emitter without a name still gets the key, with an empty string, so scripts can read it
    // without testing for it.
    s->AddString("name", e.name ? e.name : "", 0);
    s->AddInt("mode", e.mode, 0);
    s->AddReal("number", e.number, 0);
    s->AddBool("relative", e.relative, 0);
    s->AddReal("delay_min", e.delayMin, 0);
    s->AddReal("delay_max", e.delayMax, 0);
    s->AddInt("delay_unit", e.delayUnit, 0);
    s->AddReal("interval_min", e.intervalMin, 0);
    s->AddReal("interval_max", e.intervalMax, 0);
    s->AddInt("interval_unit", e.intervalUnit, 0);
    s->AddReal("xmin", e.xmin, 0);
    s->AddReal("xmax", e.xmax, 0);
    s->AddReal("ymin", e.ymin, 0);
    s->AddReal("ymax", e.ymax, 0);
    s->AddInt("distribution", e.distribution, 0);
    s->AddInt("shape", e.shape, 0);
    s->AddBool("enabled", e.enabled, 0);
    // An emitter whose type is gone describes a type with the defaults.
    ParticleType defaults{};
    const ParticleType* t = ParticleType_Get(e.type);
    if (!t) {
        ParticleType_SetDefaults(&defaults, false);
        t = &defaults;
    }
    CHeldValue type;
    // The emitter's stored number is passed even when the defaults stand in: an emitter of missing
    // type 7 reports "ind" 7 beside default values.
    TypeKeys(NewStruct(type.Get()), e.type, *t);
    s->AddRValue("parttype", type.Get(), 0);
}

} // namespace

// A live system takes precedence, and its own asset number then replaces the asset argument. When
// neither lookup succeeds the function returns with the result untouched, so the caller must have
// set it to something meaningful beforehand.
void Particles_GetInfo(RValue* result, int32_t system, int32_t asset) {
    const ParticleSystemInstance* s = ParticleSystem_Get(system);
    const ParticleSystemAsset* a = ParticleSystemAsset_Get(s ? s->asset : asset);
    if (!s && !a) return;
    std::vector<const ParticleEmitter*> emitters;
    if (s) {
        for (const ParticleEmitter* e : s->emitters)
            emitters.push_back(e);
    } else {
        // An asset lists its emitters by index, and an index that finds nothing is dropped. A list
        // of 4, 9, 5 with 9 missing gives an array of two entries, so positions can differ from
        // the asset's own list.
        for (int32_t index : a->emitters)
            if (const ParticleEmitter* e = ParticleEmitterAsset_Get(index)) emitters.push_back(e);
    }
    CHeldValue out;
    VVObjectBase* info = NewStruct(out.Get());
    // A live system need not have an asset, so both the asset and its name are tested.
    info->AddString("name", a && a->name ? a->name : "", 0);
    if (s) {
        info->AddReal("xorigin", s->x, 0);
        info->AddReal("yorigin", s->y, 0);
        info->AddBool("oldtonew", s->oldtonew, 0);
        info->AddBool("global_space", s->globalSpace, 0);
    } else {
        info->AddInt("xorigin", a->xorigin, 0);
        info->AddInt("yorigin", a->yorigin, 0);
        // The asset stores a draw order number where the instance stores a flag; 0 means old to
        // new, the same conversion ParticleSystem_Create makes.
        info->AddBool("oldtonew", a->drawOrder == 0, 0);
        info->AddBool("global_space", a->globalSpace, 0);
    }
    std::vector<CHeldValue> items(emitters.size());
    for (size_t i = 0; i < emitters.size(); ++i)
        EmitterKeys(NewStruct(items[i].Get()), *emitters[i]);
    CHeldValue array;
    RValueArray* list = ArrayResult_Make(array.Get(), int32_t(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        ArrayResult_Store(list, int32_t(i), items[i].Get());
    info->AddRValue("emitters", array.Get(), 0);
    // The old value is released only now, after the whole struct has been built, and before its
    // bits are overwritten by the copy.
    RValue_Free(result);
    *result = *out.Get();
    // The copy above took over the struct without adding a reference, so the holder is emptied to
    // leave the result as its single owner.
    out.Get()->kind = VALUE_UNDEFINED;
}
