// Handles of the particle built-ins checked against their tables, and layer arguments.
#include "runner/particles/particle_args.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/particles/particle_state.h"
#include "runner/particles/particles.h"

namespace {

// Adapts Arg_GetHandle to tables that are vectors of pointers: the vector's current size is the
// bound, and its storage is passed as untyped pointers.
template <typename T>
int32_t Checked(RValue* args, int32_t position, uint32_t tag, const std::vector<T*>& table) {
    return Arg_GetHandle(args, position, tag, int32_t(table.size()),
                         reinterpret_cast<void* const*>(table.data()), false, false);
}

} // namespace

int32_t ParticleArg_System(RValue* args, int32_t position) {
    return Checked(args, position, REF_TYPE_PARTICLE_SYSTEM, g_Particles.systems);
}

// The table depends on the system, so a caller reads the system argument first and passes it here.
// When ParticleSystem_Get finds nothing, the check runs against an empty table instead of
// dereferencing null.
int32_t ParticleArg_Emitter(RValue* args, int32_t position, int32_t system) {
    static const std::vector<ParticleEmitter*> kNone;
    const ParticleSystemInstance* s = ParticleSystem_Get(system);
    return Checked(args, position, REF_TYPE_PARTICLE_EMITTER, s ? s->emitters : kNone);
}

// When index is given it receives the handle even if no type is found, so test the returned
// pointer and not *index.
ParticleType* ParticleArg_Type(RValue* args, int32_t position, int32_t* index) {
    const int32_t type = Checked(args, position, REF_TYPE_PARTICLE_TYPE, g_Particles.types);
    if (index) *index = type;
    return ParticleType_Get(type);
}

int32_t ParticleArg_Asset(RValue* args, int32_t position) {
    const int32_t asset = Arg_GetHandleValidated(args, position, REF_TYPE_PARTICLE_ASSET,
                                                 ParticleSystemAsset_Exists, false, false);
    // Tested again here, so a handle without an asset leaves as -1 whatever the reader returned.
    return ParticleSystemAsset_Exists(asset) ? asset : -1;
}

int32_t ParticleArg_Layer(RValue* args, int32_t position) {
    CRoom* room = Layer_GetTargetRoom();
    const char* name = Builtin_GetName(g_CurrentBuiltin);
    if (args[position].Kind() == VALUE_STRING) {
        const char* text = Arg_GetString(args, position);
        if (CLayer* layer = Layer_FindByName(room, text)) return layer->id;
        // Positions count from 0 but messages count from 1: position 0 is reported as argument 1.
        Error_Report("%s invalid argument %d layer name (%s) does not exist", name, position + 1,
                     text);
        return -1;
    }
    // No table is passed here; whether the layer exists is settled by Layer_Find in the target
    // room.
    const int32_t id = Arg_GetHandle(args, position, REF_TYPE_LAYER, 0, nullptr, true, false);
    if (CLayer* layer = Layer_Find(room, id)) return layer->id;
    Error_Report("%s invalid argument %d layer ID (%d) does not exist", name, position + 1, id);
    return -1;
}
