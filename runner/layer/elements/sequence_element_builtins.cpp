// The sequence element built-ins: making, testing and removing sequence elements, their
// placement, and the play state of the instances they play.
#include <iterator>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/layer/elements/element_builtins.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/run/events/event.h"
#include "runner/run/rooms/room.h"
#include "runner/sequence/sequence_builtins.h"
#include "runner/sequence/sequence_events.h"
#include "runner/sequence/sequence_instance.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/sequence/sequence_track.h"

namespace {

using Element = CLayerSequenceElement;

// Bits set in an element's changed field by the setters below, to record which values a script has
// touched.
constexpr uint64_t kChangedAngle = 0x100;
constexpr uint64_t kChangedPosition = 0x4000;
constexpr uint64_t kChangedScale = 0x8000;
// The cast comes before the shift because bit 48 lies outside a 32-bit integer.
constexpr uint64_t kChangedHead = uint64_t(1) << 48;

// The cast is valid because the lookup asks for the sequence kind. The result can be null, and
// callers test for it.
Element* ElementOf(RValue* args) {
    return static_cast<Element*>(ElementBuiltin_Find(args, LAYER_ELEMENT_SEQUENCE));
}

// Null both when the element is not found and when the manager has no instance under its id, so
// callers cannot tell the two apart.
CSequenceInstance* InstanceOf(RValue* args) {
    const Element* e = ElementOf(args);
    return e ? SequenceManager_GetInstance(e->sequenceInstanceId) : nullptr;
}

// Layer and sequence are both checked before an element is taken from the pool, so a failed call
// leaves no unused element behind. In either failure the result stays as ElementBuiltin_Start set
// it.
void F_layer_sequence_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                             RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 4, "layer_sequence_create", -1, -1)) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = room ? Layer_GetFromArg(room, args, 0) : nullptr;
    if (!layer) {
        Error_Report("layer_sequence_create() - could not find specified layer in current room");
        return;
    }
    CSequence* sequence = Sequence_FromValue(args, 3);
    if (!sequence) {
        Error_Report("layer_sequence_create() - couldn't find specified sequence\n");
        return;
    }
    Element* e = LayerPool_TakeSequence();
    // The fields are filled in before the element joins the layer, so it is never there without
    // its position and sequence.
    e->x = float(Arg_GetReal(args, 1));
    e->y = float(Arg_GetReal(args, 2));
    e->sequence = sequence->index;
    // The last argument is true only when the target room is the one now running; a layer can also
    // be looked up in another room.
    Layer_AddElement(room, layer, e, room == Run_CurrentRoom);
    Result_SetReal(result, e->id);
}

void F_layer_sequence_destroy(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                              RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 1, "layer_sequence_destroy", -1, -1)) return;
    // The destroy event runs first, while the script can still reach the instance; after the
    // removal below there may be nothing left to run it on. An element without an instance is
    // removed without the event.
    if (CSequenceInstance* instance = InstanceOf(args))
        Sequence_CallEventScript(instance, EVENT_DESTROY, 0);
    ElementBuiltin_Destroy(result, argc, args, "layer_sequence_destroy");
}

// Takes two arguments and starts from 0, so a failed start reads as "does not exist" and not as
// the -1 most other built-ins here give.
void F_layer_sequence_exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                             RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 2, "layer_sequence_exists", 0, 0)) return;
    Result_SetReal(result, ElementBuiltin_Exists(args, LAYER_ELEMENT_SEQUENCE));
}

// The field and its change bit are fixed at compile time, so each setter below is a single
// instantiation. A missing element gives a console message and not an error, and the script runs
// on.
template <float Element::*Field, uint64_t Bit>
void SetPlacement(RValue* result, int32_t argc, RValue* args, const char* name) {
    if (!ElementBuiltin_Start(result, argc, 2, name, -1, -1)) return;
    Element* e = ElementOf(args);
    if (!e) {
        RunnerConsole->Output("%s() - invalid sequence element specified", name);
        return;
    }
    e->*Field = Arg_GetFloat(args, 1);
    // The bit is set even when the new value equals the old one.
    e->changed |= Bit;
}

// x and y share one change bit, as do the two scales, so a reader of the bits must take both
// values of the pair again.
void F_layer_sequence_x(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetPlacement<&Element::x, kChangedPosition>(r, c, a, "layer_sequence_x");
}
void F_layer_sequence_y(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetPlacement<&Element::y, kChangedPosition>(r, c, a, "layer_sequence_y");
}
void F_layer_sequence_angle(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetPlacement<&Element::angle, kChangedAngle>(r, c, a, "layer_sequence_angle");
}
void F_layer_sequence_xscale(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetPlacement<&Element::xscale, kChangedScale>(r, c, a, "layer_sequence_xscale");
}
void F_layer_sequence_yscale(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetPlacement<&Element::yscale, kChangedScale>(r, c, a, "layer_sequence_yscale");
}

// Moves the play head to a position held between 0 and the sequence's length. With a length of 60,
// -5 becomes 0 and 75 becomes 60.
void F_layer_sequence_headpos(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                              RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 2, "layer_sequence_headpos", -1, -1)) return;
    Element* e = ElementOf(args);
    CSequenceInstance* instance = e ? SequenceManager_GetInstance(e->sequenceInstanceId) : nullptr;
    if (!instance) return;
    float p = Arg_GetFloat(args, 1);
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0. If the
    // sequence cannot be found, just this lower limit applies.
    if (!(p > 0)) p = 0;
    if (const CSequence* s = SequenceManager_GetSequence(instance->sequenceIndex))
        if (!(p < s->length)) p = s->length;
    // Both positions must match before the call counts as no change. If only the current one
    // matches, the previous one still has to be brought into line.
    if (p == instance->headPosition && p == instance->previousHeadPosition) return;
    // Setting both positions together makes this a jump: no stretch is left between previous and
    // current that would look like frames played through.
    instance->headPosition = instance->previousHeadPosition = p;
    e->changed |= kChangedHead;
}

// Only the sign of the argument counts: 2.5 gives 1 and -0.1 gives -1. Zero and NaN pass neither
// test and leave the direction as it was.
void F_layer_sequence_headdir(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                              RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 2, "layer_sequence_headdir", -1, -1)) return;
    CSequenceInstance* instance = InstanceOf(args);
    if (!instance) return;
    const float d = Arg_GetFloat(args, 1);
    if (d > 0) instance->headDirection = 1;
    if (d < 0) instance->headDirection = -1;
}

void F_layer_sequence_speedscale(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                                 RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 2, "layer_sequence_speedscale", -1, -1)) return;
    // The value is stored as given, without limits, so zero and negative scales reach the instance
    // too.
    if (CSequenceInstance* instance = InstanceOf(args))
        instance->speedScale = Arg_GetFloat(args, 1);
}

void F_layer_sequence_pause(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                            RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 1, "layer_sequence_pause", -1, -1)) return;
    if (CSequenceInstance* instance = InstanceOf(args)) SequenceInstance_Pause(instance);
}

// Resumes a paused instance, and rewinds one that has finished to the end it plays from. An
// unfinished instance goes on from where its head is.
void F_layer_sequence_play(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                           RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 1, "layer_sequence_play", -1, -1)) return;
    CSequenceInstance* instance = InstanceOf(args);
    if (!instance) return;
    SequenceInstance_Play(instance);
    if (!instance->finished) return;
    // Playing backwards starts at the last whole frame, so a length of 60 puts the head at 59. If
    // the sequence is gone the head stays put, though the finished mark is still cleared.
    if (instance->headDirection < 0) {
        if (const CSequence* s = SequenceManager_GetSequence(instance->sequenceIndex))
            instance->headPosition = instance->previousHeadPosition = s->length - 1;
    } else {
        instance->headPosition = instance->previousHeadPosition = 0;
    }
    // Cleared last, since the mark is what led here; left set, every further call would rewind the
    // head again.
    instance->finished = false;
}

// The reading side of SetPlacement. When no element is found nothing is written, and the caller
// gets the -1 set at the start.
template <float Element::*Field>
void GetPlacement(RValue* result, int32_t argc, RValue* args, const char* name) {
    if (!ElementBuiltin_Start(result, argc, 1, name, -1, -1)) return;
    if (const Element* e = ElementOf(args)) Result_SetReal(result, e->*Field);
}

void F_layer_sequence_get_x(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetPlacement<&Element::x>(r, c, a, "layer_sequence_get_x");
}
void F_layer_sequence_get_y(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetPlacement<&Element::y>(r, c, a, "layer_sequence_get_y");
}
void F_layer_sequence_get_angle(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetPlacement<&Element::angle>(r, c, a, "layer_sequence_get_angle");
}
void F_layer_sequence_get_xscale(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetPlacement<&Element::xscale>(r, c, a, "layer_sequence_get_xscale");
}
void F_layer_sequence_get_yscale(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetPlacement<&Element::yscale>(r, c, a, "layer_sequence_get_yscale");
}

// A number the instance gives, the initial result without one.
template <double (*Read)(const CSequenceInstance*)>
void GetState(RValue* result, int32_t argc, RValue* args, const char* name, double initial) {
    // The initial value goes in as the start result, so both a missing element and a missing
    // instance return it without further code.
    if (!ElementBuiltin_Start(result, argc, 1, name, -1, initial)) return;
    if (const CSequenceInstance* instance = InstanceOf(args))
        Result_SetReal(result, Read(instance));
}

// These small readers are passed to GetState as template arguments, which is why they share one
// signature and widen their values to double.
double HeadPosition(const CSequenceInstance* i) {
    return i->headPosition;
}
double HeadDirection(const CSequenceInstance* i) {
    return i->headDirection;
}
double SpeedScale(const CSequenceInstance* i) {
    return i->speedScale;
}
// Flags are returned as 1 or 0, which keeps them distinct from the -1 that means there is no
// instance.
double Paused(const CSequenceInstance* i) {
    return i->paused ? 1 : 0;
}
double Finished(const CSequenceInstance* i) {
    return i->finished ? 1 : 0;
}

void F_layer_sequence_get_headpos(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetState<HeadPosition>(r, c, a, "layer_sequence_get_headpos", -1);
}
// The fallback is 1 here because -1 is a real direction and would read as playing backwards.
void F_layer_sequence_get_headdir(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetState<HeadDirection>(r, c, a, "layer_sequence_get_headdir", 1);
}
void F_layer_sequence_get_speedscale(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c,
                                     RValue* a) {
    GetState<SpeedScale>(r, c, a, "layer_sequence_get_speedscale", -1);
}
void F_layer_sequence_is_paused(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetState<Paused>(r, c, a, "layer_sequence_is_paused", -1);
}
void F_layer_sequence_is_finished(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetState<Finished>(r, c, a, "layer_sequence_is_finished", -1);
}

// The length belongs to the sequence and not to the instance, so there are two lookups, and
// failure of either leaves -1.
void F_layer_sequence_get_length(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                                 RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 1, "layer_sequence_get_length", -1, -1)) return;
    const CSequenceInstance* instance = InstanceOf(args);
    if (const CSequence* s =
            instance ? SequenceManager_GetSequence(instance->sequenceIndex) : nullptr)
        Result_SetReal(result, s->length);
}

void F_layer_sequence_get_sequence(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                                   RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 1, "layer_sequence_get_sequence", -1, -1)) return;
    const CSequenceInstance* instance = InstanceOf(args);
    if (CSequence* s = instance ? SequenceManager_GetSequence(instance->sequenceIndex) : nullptr) {
        // The result already holds the number from the start call, so it is released before the
        // object is put in its place. On failure that number, -1, is what the script receives.
        RValue_Free(result);
        RValue_SetObject(result, s);
    }
}

// Hands the script the live instance object itself, where the getters above copy out a single
// value.
void F_layer_sequence_get_instance(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                                   RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 1, "layer_sequence_get_instance", -1, -1)) return;
    if (CSequenceInstance* instance = InstanceOf(args)) {
        RValue_Free(result);
        RValue_SetObject(result, instance);
    }
}

// Despite the name, the argument is a sequence index and not an instance: the answer is whether an
// element in the target room plays that sequence. It checks the argument count itself because its
// table row has no Fixed wrapper.
void F_sequence_instance_exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                                RValue* args) {
    Result_SetBool(result, false);
    if (argc != 1) {
        Error_Report("sequence_instance_exists() - wrong number of arguments");
        return;
    }
    const int32_t index = Arg_GetInt32(args, 0);
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    // A linear walk that stops at the first match. An id whose element is no longer found is
    // passed over.
    for (uint32_t id : room->sequenceElementIds) {
        const CLayerElement* e = Layer_FindElement(room, int32_t(id));
        // The kind is tested before the cast, as only a sequence element has the field read after
        // it.
        if (e && e->kind == LAYER_ELEMENT_SEQUENCE &&
            static_cast<const Element*>(e)->sequence == index) {
            Result_SetBool(result, true);
            return;
        }
    }
}

// Wraps a handler for a set number of arguments. The same number is repeated as the last value of
// the row, and the two must be kept equal.
template <int32_t N, BuiltinHandler H> constexpr BuiltinHandler Fixed = Builtin_Fixed<N, H>;

// Ties script names to handlers. A handler not listed here cannot be reached by its name, and each
// name is written again inside its handler for messages, so a rename has to change both.
const BuiltinFunction kRows[] = {
    {"layer_sequence_create", Fixed<4, F_layer_sequence_create>, 4},
    {"layer_sequence_destroy", Fixed<1, F_layer_sequence_destroy>, 1},
    {"layer_sequence_exists", Fixed<2, F_layer_sequence_exists>, 2},
    {"layer_sequence_x", Fixed<2, F_layer_sequence_x>, 2},
    {"layer_sequence_y", Fixed<2, F_layer_sequence_y>, 2},
    {"layer_sequence_angle", Fixed<2, F_layer_sequence_angle>, 2},
    {"layer_sequence_xscale", Fixed<2, F_layer_sequence_xscale>, 2},
    {"layer_sequence_yscale", Fixed<2, F_layer_sequence_yscale>, 2},
    {"layer_sequence_headpos", Fixed<2, F_layer_sequence_headpos>, 2},
    {"layer_sequence_headdir", Fixed<2, F_layer_sequence_headdir>, 2},
    {"layer_sequence_pause", Fixed<1, F_layer_sequence_pause>, 1},
    {"layer_sequence_play", Fixed<1, F_layer_sequence_play>, 1},
    {"layer_sequence_speedscale", Fixed<2, F_layer_sequence_speedscale>, 2},
    {"layer_sequence_get_x", Fixed<1, F_layer_sequence_get_x>, 1},
    {"layer_sequence_get_y", Fixed<1, F_layer_sequence_get_y>, 1},
    {"layer_sequence_get_angle", Fixed<1, F_layer_sequence_get_angle>, 1},
    {"layer_sequence_get_xscale", Fixed<1, F_layer_sequence_get_xscale>, 1},
    {"layer_sequence_get_yscale", Fixed<1, F_layer_sequence_get_yscale>, 1},
    {"layer_sequence_get_headpos", Fixed<1, F_layer_sequence_get_headpos>, 1},
    {"layer_sequence_get_headdir", Fixed<1, F_layer_sequence_get_headdir>, 1},
    {"layer_sequence_get_sequence", Fixed<1, F_layer_sequence_get_sequence>, 1},
    {"layer_sequence_get_instance", Fixed<1, F_layer_sequence_get_instance>, 1},
    {"layer_sequence_is_paused", Fixed<1, F_layer_sequence_is_paused>, 1},
    {"layer_sequence_is_finished", Fixed<1, F_layer_sequence_is_finished>, 1},
    {"layer_sequence_get_speedscale", Fixed<1, F_layer_sequence_get_speedscale>, 1},
    {"layer_sequence_get_length", Fixed<1, F_layer_sequence_get_length>, 1},
    {"sequence_instance_exists", F_sequence_instance_exists, 1},
};

} // namespace

// The one entry point of these built-ins; the rest is local to the file. The table has static
// storage, so it stays valid after this call returns.
void LayerSequence_RegisterBuiltins() {
    Function_AddRows(kRows);
}
