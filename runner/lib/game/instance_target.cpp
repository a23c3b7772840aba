// Instance targets: numbers, references and instance values read as target numbers, and the
// instance arrays of the activation built-ins.
#include "runner/lib/game/instance_target.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/core/instances/instance.h"
#include "runner/core/util/pointer_list.h"
#include "runner/run/collision/collision_candidates.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/objects/instance_commands.h"
#include "runner/run/rooms/room.h"

namespace {

// A reference keeps its type tag in the high 32 bits of its 64-bit value and the id in the low 32
// bits, so tags are compared after a shift by 32.
constexpr uint32_t kRefTagInstance = 0x04000001;
constexpr uint32_t kRefTagObject = 0x01000000;
// The mask includes the deactivated bit 0x2 besides two other bits. A masked state of 0 therefore
// means live and active, and a state of exactly 0x2 means deactivated with neither of the other
// bits set.
constexpr uint32_t kNotLive = 0x100003;
constexpr uint32_t kDeactivated = 0x2;

uint32_t RefTag(const RValue& v) {
    return static_cast<uint32_t>(static_cast<uint64_t>(v.v64) >> 32);
}

// Walks the room's list of the kind and, while activations are pending, the other list too.
void Collect(std::vector<CInstance*>& out, bool deactivated) {
    // Clearing first means a call without a current room yields an empty list rather than the
    // previous answer.
    out.clear();
    CRoom* room = Run_CurrentRoom;
    if (!room) return;
    auto take = [&](CInstance* i) {
        const uint32_t state = i->instanceFlags & kNotLive;
        if (deactivated ? state == kDeactivated : state == 0) out.push_back(i);
    };
    CRoomInstanceList& own = deactivated ? room->deactivated : room->active;
    CRoomInstanceList& rest = deactivated ? room->active : room->deactivated;
    for (CInstance* i = own.first; i; i = i->nextInRoom)
        take(i);
    // An instance whose flag has just changed can still be linked in its old list, so the other
    // list is walked too while changes are pending. The flag test in take decides membership, not
    // the list it came from.
    if (Run_ActivationList().count > 0)
        for (CInstance* i = rest.first; i; i = i->nextInRoom)
            take(i);
}

} // namespace

// Instance and object references give their low 32 bits and an instance value gives its id.
// Everything else, including references with other tags, goes through the ordinary integer
// conversion.
int32_t InstanceTarget_Read(RValue* args, int32_t position) {
    const RValue& v = args[position];
    if (v.Kind() == VALUE_REF) {
        const uint32_t tag = RefTag(v);
        if (tag == kRefTagInstance || tag == kRefTagObject) return static_cast<int32_t>(v.v64);
    }
    if (v.Kind() == VALUE_OBJECT && v.pObj && v.pObj->kind == OBJECT_KIND_INSTANCE)
        return static_cast<CInstance*>(v.pObj)->id;
    return Arg_GetInt32(args, position);
}

void InstanceTarget_SetRef(RValue* result, int32_t id) {
    RValue_SetRef(result, kRefTagInstance, id);
}

bool InstanceTarget_Exists(VVObjectBase* self, VVObjectBase* other, const RValue* value) {
    int32_t target;
    switch (value->Kind()) {
    case VALUE_REF: {
        const uint32_t tag = RefTag(*value);
        if (tag != kRefTagInstance && tag != kRefTagObject) return false;
        target = static_cast<int32_t>(value->v64);
        break;
    }
    case VALUE_UNDEFINED:
    case VALUE_ARRAY:
        return false;
    default:
        // The reader expects an argument array, so the single value is passed as an array of one
        // at position 0.
        target = InstanceTarget_Read(const_cast<RValue*>(value), 0);
    }
    // Self and other are tested directly through their live state; other targets are answered by
    // counting what they match.
    if (target == -1 || target == -2) {
        CInstance* i = Collision_AsInstance(target == -1 ? self : other);
        return i && i->IsLive();
    }
    return Command_InstanceNumber(target) > 0;
}

const std::vector<CInstance*>& InstanceList_GetActive() {
    // The vector is static and refilled by each call, so a caller that calls again while looping
    // over the result loses its iteration. The deactivated list has its own vector, so one of each
    // can be held together.
    static std::vector<CInstance*> active;
    Collect(active, false);
    return active;
}

const std::vector<CInstance*>& InstanceList_GetDeactivated() {
    static std::vector<CInstance*> deactivated;
    Collect(deactivated, true);
    return deactivated;
}
