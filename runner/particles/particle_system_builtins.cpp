// The particle system, particle, emitter and effect built-ins.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/layer/layers/layer.h"
#include "runner/particles/particle_args.h"
#include "runner/particles/particles.h"

namespace {

using Args = RValue*;

// These handlers let scripts drive particle systems, particles, emitters and effects. A handler
// turns its script arguments into indices and plain numbers, checks them, and passes them to the
// particle engine's functions, which own the state; only a few handlers write emitter or layer
// fields directly. Emitter handlers mostly go through Existing, and the effect handlers end in
// Effect_Create with the system that should hold the effect. The table at the end ties script
// names to handlers and argument counts, and it must be registered before scripts can find them.
const char* Name() {
    return Builtin_GetName(g_CurrentBuiltin);
}

// The asset of a system made from one; -1 with the error when it does not exist.
int32_t AssetToMake(Args a, int32_t position) {
    const int32_t asset = Arg_GetRefIndex(a, position, REF_TYPE_PARTICLE_ASSET, false);
    // Callers pass the index on only when it is zero or more, so a missing asset leads to an error
    // and no system, not to an empty one.
    if (ParticleSystemAsset_Exists(asset)) return asset;
    Error_Report("%s particle system resource %d does not exist", Name(), asset);
    return -1;
}

// Its row has no fixed count, so argc picks the path: no argument gives a bare system, one gives a
// system built from that asset. Both use layer -1 and are persistent. If the asset is missing, the
// script still gets a system reference, with index -1.
void F_part_system_create(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, Args a) {
    int32_t system = -1;
    if (argc < 1) {
        system = ParticleSystem_CreateSlot(-1, true);
    } else {
        const int32_t asset = AssetToMake(a, 0);
        if (asset >= 0) system = ParticleSystem_Create(asset, -1, true, nullptr);
    }
    RValue_SetRef(r, REF_TYPE_PARTICLE_SYSTEM, system);
}

void F_part_system_create_layer(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, Args a) {
    // The result is set before any check, so both early returns leave a reference with index -1 in
    // place.
    RValue_SetRef(r, REF_TYPE_PARTICLE_SYSTEM, -1);
    // The row for this handler passes calls through with any count, so the handler has to test
    // argc before it reads an argument.
    if (argc < 1) {
        Error_Report("%s() - wrong number of arguments", Name());
        return;
    }
    const int32_t layer = ParticleArg_Layer(a, 0);
    if (layer < 0) {
        Error_Report("Specified layer does not exist");
        return;
    }
    // The argc test comes first so that a missing second argument is not read; without it the
    // system is not persistent.
    const bool persistent = argc >= 2 && Arg_GetBool(a, 1);
    int32_t system = -1;
    if (argc >= 3) {
        const int32_t asset = AssetToMake(a, 2);
        if (asset >= 0) system = ParticleSystem_Create(asset, layer, persistent, nullptr);
    } else {
        system = ParticleSystem_CreateSlot(layer, persistent);
    }
    RValue_SetRef(r, REF_TYPE_PARTICLE_SYSTEM, system);
}

void F_part_system_destroy(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    ParticleSystem_Destroy(Arg_GetRefIndex(a, 0, REF_TYPE_PARTICLE_SYSTEM, false));
}

void F_part_system_exists(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // The bool becomes a real, so scripts see 1 or 0. Unlike most handlers here, it reads the bare
    // index without ParticleArg_System, since asking about a missing system is a normal question.
    Result_SetReal(r, ParticleSystem_Exists(Arg_GetRefIndex(a, 0, REF_TYPE_PARTICLE_SYSTEM, true)));
}

void F_part_system_clear(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    ParticleSystem_Reset(ParticleArg_System(a, 0), true);
}

void F_part_system_draw_order(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // The system goes into a local first because C++ does not fix the order in which call
    // arguments are evaluated. Two conversions inside one call could run, and report their errors,
    // in either order. The setters below follow the same pattern.
    const int32_t s = ParticleArg_System(a, 0);
    ParticleSystem_SetDrawOrder(s, Arg_GetBool(a, 1));
}

void F_part_system_depth(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    const int32_t s = ParticleArg_System(a, 0);
    ParticleSystem_SetDepth(s, Arg_GetFloat(a, 1));
}

void F_part_system_colour(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    const int32_t s = ParticleArg_System(a, 0);
    // All but the last argument are converted ahead of the call; the last may stay inside it,
    // since it is then the only conversion left.
    const int32_t colour = Arg_GetInt32(a, 1);
    ParticleSystem_SetColour(s, colour, Arg_GetFloat(a, 2));
}

void F_part_system_position(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    const int32_t s = ParticleArg_System(a, 0);
    const float x = Arg_GetFloat(a, 1);
    ParticleSystem_SetPosition(s, x, Arg_GetFloat(a, 2));
}

void F_part_system_angle(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    const int32_t s = ParticleArg_System(a, 0);
    ParticleSystem_SetAngle(s, Arg_GetFloat(a, 1));
}

void F_part_system_automatic_update(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    const int32_t s = ParticleArg_System(a, 0);
    ParticleSystem_SetAutomaticUpdate(s, Arg_GetBool(a, 1));
}

void F_part_system_automatic_draw(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    const int32_t s = ParticleArg_System(a, 0);
    ParticleSystem_SetAutomaticDraw(s, Arg_GetBool(a, 1));
}

void F_part_system_update(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    ParticleSystem_Update(ParticleArg_System(a, 0));
}

void F_part_system_drawit(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // The two constants equal the colour and alpha that ParticleSystem_SetDefaults gives a new
    // system.
    ParticleSystem_Draw(ParticleArg_System(a, 0), 0xFFFFFF, 1);
}

void F_part_system_get_layer(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Result_SetReal(r, ParticleSystem_GetLayer(ParticleArg_System(a, 0)));
}

void F_part_system_layer(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    const int32_t s = ParticleArg_System(a, 0);
    const int32_t layer = ParticleArg_Layer(a, 1);
    // A negative layer is reported and the system stays on the layer it had.
    if (layer < 0) {
        Error_Report("Specified layer does not exist");
        return;
    }
    ParticleSystem_SetLayer(s, layer);
}

void F_part_system_global_space(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    const int32_t s = ParticleArg_System(a, 0);
    ParticleSystem_SetGlobalSpace(s, Arg_GetBool(a, 1));
}

void F_part_system_get_info(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // The result starts as undefined and stays so when the system does not exist.
    Result_SetUndefined(r);
    const int32_t s = ParticleArg_System(a, 0);
    // Particles_GetInfo takes a system and an asset index; -1 marks the one not in use.
    // particle_get_info makes the opposite call, with -1 for the system, when it is given an
    // asset.
    if (ParticleSystem_Exists(s)) Particles_GetInfo(r, s, -1);
}

void F_part_particles_create(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    const int32_t s = ParticleArg_System(a, 0);
    // Declarators in one declaration are evaluated from left to right, so x is converted before y.
    const float x = Arg_GetFloat(a, 1), y = Arg_GetFloat(a, 2);
    // Starting at -1 means the index names no type unless ParticleArg_Type fills it in. Its
    // returned pointer is not needed, because the engine function takes the index.
    int32_t type = -1;
    ParticleArg_Type(a, 3, &type);
    ParticleSystem_CreateParticles(s, x, y, type, Arg_GetInt32(a, 4));
}

void F_part_particles_create_colour(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    const int32_t s = ParticleArg_System(a, 0);
    const float x = Arg_GetFloat(a, 1), y = Arg_GetFloat(a, 2);
    int32_t type = -1;
    ParticleArg_Type(a, 3, &type);
    const int32_t colour = Arg_GetInt32(a, 4);
    ParticleSystem_CreateParticlesColour(s, x, y, type, colour, Arg_GetInt32(a, 5));
}

void F_part_particles_burst(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    const int32_t s = ParticleArg_System(a, 0);
    const float x = Arg_GetFloat(a, 1), y = Arg_GetFloat(a, 2);
    // The asset is converted last, after the system and the position, which keeps the script's
    // argument order.
    ParticleSystem_BurstAsset(s, x, y, ParticleArg_Asset(a, 3));
}

void F_part_particles_clear(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    ParticleSystem_ClearParticles(ParticleArg_System(a, 0));
}

void F_part_particles_count(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Result_SetReal(r, ParticleSystem_CountParticles(ParticleArg_System(a, 0)));
}

void F_part_emitter_create(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // ParticleEmitter_Create returns -1 for a system that does not exist, and the script then
    // receives an emitter reference with that index.
    RValue_SetRef(r, REF_TYPE_PARTICLE_EMITTER, ParticleEmitter_Create(ParticleArg_System(a, 0)));
}

void F_part_emitter_destroy(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // Bare indices are enough here: ParticleEmitter_Destroy looks both up itself and does nothing
    // for an index out of range or an emitter already destroyed.
    const int32_t s = Arg_GetRefIndex(a, 0, REF_TYPE_PARTICLE_SYSTEM, false);
    ParticleEmitter_Destroy(s, Arg_GetRefIndex(a, 1, REF_TYPE_PARTICLE_EMITTER, false));
}

void F_part_emitter_destroy_all(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    ParticleEmitter_DestroyAll(ParticleArg_System(a, 0));
}

// A validated emitter that exists; null otherwise.
ParticleEmitter* Existing(Args a, int32_t* system = nullptr, int32_t* emitter = nullptr) {
    const int32_t s = ParticleArg_System(a, 0);
    // The emitter index has meaning only within its system, so the system must be resolved first.
    const int32_t e = ParticleArg_Emitter(a, 1, s);
    // Both indices are handed back even when the result is null, so callers must test the pointer
    // before they use them.
    if (system) *system = s;
    if (emitter) *emitter = e;
    ParticleEmitter* found = ParticleEmitter_Get(s, e);
    // A destroyed emitter keeps its record in the list, so a non-null pointer alone does not prove
    // that the emitter is live; the exists flag decides.
    return found && found->exists ? found : nullptr;
}

void F_part_emitter_enable(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // The flag is written straight into the record, and the third argument is converted only when
    // the emitter exists.
    if (ParticleEmitter* e = Existing(a)) e->enabled = Arg_GetBool(a, 2);
}

void F_part_emitter_exists(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    const int32_t s = Arg_GetRefIndex(a, 0, REF_TYPE_PARTICLE_SYSTEM, true);
    Result_SetReal(
        r, ParticleEmitter_Exists(s, Arg_GetRefIndex(a, 1, REF_TYPE_PARTICLE_EMITTER, true)));
}

void F_part_emitter_clear(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    int32_t s = -1, e = -1;
    // The pointer serves only as the test; ParticleEmitter_Clear looks the emitter up again by the
    // two indices.
    if (Existing(a, &s, &e)) ParticleEmitter_Clear(s, e);
}

void F_part_emitter_region(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    ParticleEmitter* e = Existing(a);
    if (!e) return;
    // The bounds come as x pair then y pair, not as two corners: 0, 100, 50, 50 describes a strip
    // from x 0 to 100 at y 50. Neither pair is put in order here.
    e->xmin = Arg_GetFloat(a, 2);
    e->xmax = Arg_GetFloat(a, 3);
    e->ymin = Arg_GetFloat(a, 4);
    e->ymax = Arg_GetFloat(a, 5);
    e->shape = Arg_GetInt32(a, 6);
    e->distribution = Arg_GetInt32(a, 7);
}

void F_part_emitter_burst(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    const int32_t s = ParticleArg_System(a, 0);
    const int32_t e = ParticleArg_Emitter(a, 1, s);
    int32_t type = -1;
    ParticleArg_Type(a, 2, &type);
    // The cast through int32_t drops the fraction toward zero, so 2.9 emits as 2. The emission
    // happens at once and the emitter's stored type and number are not written here.
    ParticleEmitter_Emit(s, e, type, float(int32_t(Arg_GetFloat(a, 3))));
}

void F_part_emitter_stream(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // Bare indices are read so that the checks below can print console messages of their own, in
    // place of Error_Report.
    const int32_t s = Arg_GetRefIndex(a, 0, REF_TYPE_PARTICLE_SYSTEM, false);
    const int32_t e = Arg_GetRefIndex(a, 1, REF_TYPE_PARTICLE_EMITTER, false);
    int32_t type = -1;
    ParticleArg_Type(a, 2, &type);
    const float number = float(int32_t(Arg_GetFloat(a, 3)));
    // The system is tested before the emitter because ParticleEmitter_Get also returns null for a
    // missing system, and the message would then blame the emitter.
    if (!ParticleSystem_Exists(s)) {
        RunnerConsole->Output("part_emitter_stream :: particle system does not exist!");
        return;
    }
    if (!ParticleEmitter_Get(s, e)) {
        RunnerConsole->Output("part_emitter_stream :: specified emitter does not exist");
        return;
    }
    ParticleEmitter_SetStream(s, e, type, number);
}

// One body serves part_emitter_delay and part_emitter_interval, which take the same five
// arguments; the template flag picks the setter at compile time.
template <bool Delay>
void F_part_emitter_timing(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    int32_t s = -1, e = -1;
    ParticleEmitter* emitter = Existing(a, &s, &e);
    const float min = Arg_GetFloat(a, 2), max = Arg_GetFloat(a, 3);
    const int32_t unit = Arg_GetInt32(a, 4);
    // This check comes before the emitter test, so a wrong unit is reported even when the emitter
    // does not exist.
    if (unit != 0 && unit != 1) {
        // The printed 5 is the position counted from one of the unit, which the code reads at
        // index 4.
        Error_Report("%s invalid argument %d expecting a time source unit", Name(), 5);
        return;
    }
    if (!emitter) return;
    if (Delay)
        ParticleEmitter_SetDelay(s, e, min, max, unit);
    else
        ParticleEmitter_SetInterval(s, e, min, max, unit);
}

void F_part_emitter_relative(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    if (ParticleEmitter* e = Existing(a)) e->relative = Arg_GetBool(a, 2);
}

template <bool Above> void F_effect_create(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    const int32_t kind = Arg_GetInt32(a, 0);
    const float x = Arg_GetFloat(a, 1), y = Arg_GetFloat(a, 2);
    const int32_t size = Arg_GetInt32(a, 3), colour = Arg_GetInt32(a, 4);
    // Effect_Init runs on every call and must come before the above or below system is asked for.
    // It has to cope with being called again for each effect.
    Effect_Init();
    Effect_Create(Above ? Effect_SystemAbove() : Effect_SystemBelow(), kind, x, y, size, colour);
}

// The layer's own effect system, made when the index it keeps names no live system.
void EffectOnLayer(CLayer* layer, Args a, int32_t first) {
    // The layer keeps only an index, and the system behind it may have been destroyed since.
    // Testing it on every call lets the layer get a fresh system, which is not persistent and sits
    // on this layer.
    if (!ParticleSystem_Exists(layer->effectSystem))
        layer->effectSystem = ParticleSystem_CreateSlot(layer->id, false);
    // The parameter first is where the effect arguments begin, after the layer or depth. With
    // first = 1, the kind is read at 1, the position at 2 and 3, the size at 4 and the colour at
    // 5, which fits the six-argument rows.
    const int32_t kind = Arg_GetInt32(a, first);
    const float x = Arg_GetFloat(a, first + 1), y = Arg_GetFloat(a, first + 2);
    const int32_t size = Arg_GetInt32(a, first + 3), colour = Arg_GetInt32(a, first + 4);
    Effect_Create(layer->effectSystem, kind, x, y, size, colour);
}

void F_effect_create_layer(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    const int32_t id = ParticleArg_Layer(a, 0);
    CLayer* layer = Layer_Find(Layer_GetTargetRoom(), id);
    if (!layer) {
        Error_Report("Specified layer does not exist");
        return;
    }
    EffectOnLayer(layer, a, 1);
}

// Unlike effect_create_layer, a depth without a layer is no error: a dynamic layer is made there
// and the effect goes on it. Without a target room the call does nothing and reports nothing.
void F_effect_create_depth(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    const int32_t depth = Arg_GetInt32(a, 0);
    CLayer* layer = Layer_FindAtDepth(room, depth, true);
    if (!layer) layer = Layer_CreateDynamic(room, depth);
    EffectOnLayer(layer, a, 1);
}

void F_effect_clear(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args) {
    Effect_ClearAll();
}

// N sets both the wrapper's count and the count stored in the row, so the two cannot drift apart.
template <int32_t N, BuiltinHandler H> constexpr BuiltinFunction Row(const char* name) {
    return {name, Builtin_Fixed<N, H>, N};
}

// The handler goes into the row without a wrapper and with count -1, so it must check argc itself
// before it reads any argument.
template <BuiltinHandler H> constexpr BuiltinFunction AnyCount(const char* name) {
    return {name, H, -1};
}

// A row's count must be at least one more than the highest index its handler reads:
// part_emitter_region reads up to index 7 and has 8. Both spellings of colour share one handler,
// so a change there reaches both names.
const BuiltinFunction kRows[] = {
    AnyCount<F_part_system_create>("part_system_create"),
    Row<1, F_part_system_destroy>("part_system_destroy"),
    Row<1, F_part_system_exists>("part_system_exists"),
    Row<1, F_part_system_clear>("part_system_clear"),
    Row<2, F_part_system_draw_order>("part_system_draw_order"),
    Row<2, F_part_system_depth>("part_system_depth"),
    Row<3, F_part_system_colour>("part_system_color"),
    Row<3, F_part_system_colour>("part_system_colour"),
    Row<3, F_part_system_position>("part_system_position"),
    Row<2, F_part_system_angle>("part_system_angle"),
    Row<2, F_part_system_automatic_update>("part_system_automatic_update"),
    Row<2, F_part_system_automatic_draw>("part_system_automatic_draw"),
    Row<1, F_part_system_update>("part_system_update"),
    Row<1, F_part_system_drawit>("part_system_drawit"),
    AnyCount<F_part_system_create_layer>("part_system_create_layer"),
    Row<1, F_part_system_get_layer>("part_system_get_layer"),
    Row<2, F_part_system_layer>("part_system_layer"),
    Row<2, F_part_system_global_space>("part_system_global_space"),
    Row<1, F_part_system_get_info>("part_system_get_info"),
    Row<5, F_part_particles_create>("part_particles_create"),
    Row<6, F_part_particles_create_colour>("part_particles_create_color"),
    Row<6, F_part_particles_create_colour>("part_particles_create_colour"),
    Row<4, F_part_particles_burst>("part_particles_burst"),
    Row<1, F_part_particles_clear>("part_particles_clear"),
    Row<1, F_part_particles_count>("part_particles_count"),
    Row<1, F_part_emitter_create>("part_emitter_create"),
    Row<2, F_part_emitter_destroy>("part_emitter_destroy"),
    Row<1, F_part_emitter_destroy_all>("part_emitter_destroy_all"),
    Row<3, F_part_emitter_enable>("part_emitter_enable"),
    Row<2, F_part_emitter_exists>("part_emitter_exists"),
    Row<2, F_part_emitter_clear>("part_emitter_clear"),
    Row<8, F_part_emitter_region>("part_emitter_region"),
    Row<4, F_part_emitter_burst>("part_emitter_burst"),
    Row<4, F_part_emitter_stream>("part_emitter_stream"),
    Row<5, F_part_emitter_timing<true>>("part_emitter_delay"),
    Row<5, F_part_emitter_timing<false>>("part_emitter_interval"),
    Row<3, F_part_emitter_relative>("part_emitter_relative"),
    Row<5, F_effect_create<false>>("effect_create_below"),
    Row<5, F_effect_create<true>>("effect_create_above"),
    Row<6, F_effect_create_layer>("effect_create_layer"),
    Row<6, F_effect_create_depth>("effect_create_depth"),
    Row<0, F_effect_clear>("effect_clear"),
};

} // namespace

void ParticleSystemBuiltins_Register() {
    Function_AddRows(kRows);
}

// This entry point registers both tables, types and then systems; a new table of particle
// functions needs a call here as well.
void InitParticleFunctions() {
    ParticleTypeBuiltins_Register();
    ParticleSystemBuiltins_Register();
}
