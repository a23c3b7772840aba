// The sequence built-ins. Sequence handles are slots of the sequence table.
#include "runner/sequence/sequence_builtins.h"

#include <algorithm>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/lib/assets/asset_names.h"
#include "runner/run/objects/object_table.h"
#include "runner/sequence/sequence_instance.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/sequence/sequence_track.h"
#include "runner/sequence/struct_lists.h"

namespace {

// Implements the script functions that create, find, inspect and destroy sequences and make
// tracks, keyframes and key values. Handlers with arguments first set the result to -1 and then
// check the argument count, so any early return leaves -1 behind. Sequence_FromValue turns a
// struct, name or handle into a sequence, and Sequence_GetObjects gathers the object indices its
// tracks use. The handlers can be registered only through SequenceBuiltins_AddRows, which hands
// over the table.
constexpr uint32_t kSequenceTag = REF_TAG_ASSET | ASSET_SEQUENCE;
constexpr uint32_t kObjectTag = REF_TAG_ASSET | ASSET_OBJECT;
constexpr int32_t kAllObjects = -3;

bool IsKeyType(int32_t type) {
    // Audio-effect tracks are refused here even if the general test says they have keys.
    return SequenceTrackType_HasKeys(type) && type != SEQ_TRACK_AUDIO_EFFECT;
}

bool IsDataType(int32_t type) {
    // Message and moment keys belong to a sequence's events, not to a track, so they are added to
    // the track types that can hold keys.
    return IsKeyType(type) || type == SEQ_KEY_MESSAGE || type == SEQ_KEY_MOMENT;
}

void CollectObjects(const std::vector<CSequenceBaseTrack*>& tracks, std::vector<int32_t>& out,
                    int32_t depth) {
    // A sequence that nests itself is walked a bounded number of times.
    if (depth > 64) return;
    // Depth grows by one for sub-tracks as well as for nested sequences, so the limit bounds the
    // whole walk: levels 0 to 64 are visited.
    for (CSequenceBaseTrack* track : tracks) {
        const CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(track);
        if (store && (track->type == SEQ_TRACK_INSTANCE || track->type == SEQ_TRACK_SEQUENCE))
            for (const CKeyframe* k : store->keys)
                for (const auto& [channel, value] : k->channels) {
                    // A channel may hold no value, and reading its index would then fail.
                    if (!value) continue;
                    // The same index field names a sequence on a sequence track and an object on
                    // an instance track.
                    if (track->type == SEQ_TRACK_SEQUENCE) {
                        // A nested sequence that no longer exists is skipped and the walk goes on.
                        if (CSequence* nested = SequenceManager_GetSequence(value->index))
                            CollectObjects(nested->tracks, out, depth + 1);
                    } else if (value->index != -1 &&
                               std::find(out.begin(), out.end(), value->index) == out.end()) {
                        // Each object is added once, in the order it is first met: tracks using
                        // objects 4, 7 and 4 again give 4, 7.
                        out.push_back(value->index);
                    }
                }
        // Runs for every track type, because an instance or sequence track may sit below a track
        // of another kind.
        CollectObjects(track->subTracks, out, depth + 1);
    }
}

void sequence_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    StructResult_Object(result, SequenceManager_CreateSequence());
}

void sequence_destroy(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    // This stays the result even after a successful destroy.
    RealResult(result, -1);
    if (argc != 1) {
        Error_Report("sequence_destroy() - requires a sequence ID or object");
        return;
    }
    CSequence* sequence = Sequence_FromValue(args, 0);
    if (!sequence) {
        Error_Report("sequence_destroy() - specified sequence not valid");
        return;
    }
    // Only sequences made at run time may be destroyed; those that came with the game's data are
    // refused before the manager is called.
    if (sequence->fromDataFile) {
        Error_Report("sequence_destroy() - can't delete a sequence created in the IDE");
        return;
    }
    SequenceManager_DestroySequence(sequence);
}

void sequence_exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RealResult(result, -1);
    if (argc != 1) {
        Error_Report("sequence_exists() - requires a sequence ID or struct");
        return;
    }
    bool exists;
    // A script can still hold the struct of a sequence that was destroyed, so the right kind isn't
    // enough: the manager must still contain it. Every other value is read as a handle.
    if (args[0].Kind() == VALUE_OBJECT)
        exists = args[0].pObj && args[0].pObj->kind == OBJECT_KIND_SEQUENCE &&
                 SequenceManager_ContainsSequence(static_cast<CSequence*>(args[0].pObj));
    else
        exists = Sequence_Exists(Arg_GetRefIndex(args, 0, kSequenceTag, true));
    // Replaces the -1 set above, which therefore means a wrong argument count, while 0 means that
    // there is no such sequence.
    RealResult(result, exists ? 1 : 0);
}

void sequence_get(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RealResult(result, -1);
    if (argc != 1) {
        Error_Report("sequence_get() - requires a sequence ID");
        return;
    }
    CSequence* sequence = Sequence_FromValue(args, 0);
    if (!sequence) {
        Error_Report("sequence_get() - specified sequence not valid");
        return;
    }
    // Hands out the sequence object itself, so what a script changes through it changes the
    // sequence.
    StructResult_Object(result, sequence);
}

void sequence_get_objects(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                          RValue* args) {
    RealResult(result, -1);
    if (argc != 1) {
        Error_Report("sequence_get_objects() - wrong number of arguments");
        return;
    }
    CSequence* sequence = Sequence_FromValue(args, 0);
    // Unlike sequence_get, an invalid sequence is not reported here; the script just sees -1.
    if (!sequence) return;
    // The whole list is gathered first, because the array is made with its final size.
    const std::vector<int32_t> objects = Sequence_GetObjects(sequence);
    RValueArray* array = ArrayResult_Make(result, int32_t(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i) {
        RValue v{};
        // Stores a typed object reference, not a plain number.
        RValue_SetRef(&v, kObjectTag, objects[i]);
        ArrayResult_Store(array, int32_t(i), &v);
    }
}

void sequence_instance_override_object(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                                       RValue* args) {
    RealResult(result, -1);
    if (argc != 3) {
        Error_Report("sequence_instance_override_object() - wrong number of arguments");
        return;
    }
    // The kind must be checked before the cast below, which does no checking of its own.
    if (args[0].Kind() != VALUE_OBJECT || !args[0].pObj ||
        args[0].pObj->kind != OBJECT_KIND_SEQUENCE_INSTANCE) {
        Error_Report(
            "sequence_instance_override_object() - specified sequence instance is not valid");
        return;
    }
    auto* instance = static_cast<CSequenceInstance*>(args[0].pObj);
    CSequence* sequence = SequenceManager_GetSequence(instance->sequenceIndex);
    // The instance holds only the index of its sequence, which may be gone by now; the call then
    // ends with no report.
    if (!sequence) return;
    // `all` (-3) overrides the instances of every object.
    const bool all = Arg_GetRefIndex(args, 1, kObjectTag, true) == kAllObjects;
    // The argument is read a second time because this call takes the flag saying whether it was
    // -3.
    const int32_t object =
        Arg_GetHandle(args, 1, kObjectTag, g_ObjectNumber, nullptr, all, false);
    const int32_t replacement = Arg_GetInt32(args, 2);
    // Context paths begin with the sequence, so it is pushed before its tracks are walked, and the
    // scope pops it on return.
    CSequenceContextScope scope(sequence);
    SequenceInstance_CreateTrackInstances(instance, sequence->tracks, object, replacement, -1);
}

void sequence_track_new(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RealResult(result, -1);
    if (argc != 1) {
        Error_Report("sequencetrack_new() - requires a type parameter");
        return;
    }
    const int32_t type = Arg_GetInt32(args, 0);
    // The type is checked before anything is allocated.
    if (!SequenceTrackType_IsKnown(type)) {
        Error_Report("Unsupported track type");
        return;
    }
    StructResult_Object(result, new CSequenceBaseTrack(type));
}

void sequence_keyframe_new(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                           RValue* args) {
    RealResult(result, -1);
    if (argc != 1) {
        Error_Report("sequencekeyframe_new() - requires a type parameter");
        return;
    }
    const int32_t type = Arg_GetInt32(args, 0);
    if (!IsDataType(type)) {
        Error_Report("Unsupported keyframe type");
        return;
    }
    // The new keyframe belongs to no store yet; it takes part in playback only once it is put in
    // one.
    StructResult_Object(result, new CKeyframe(type));
}

void sequence_keyframedata_new(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                               RValue* args) {
    RealResult(result, -1);
    if (argc != 1) {
        Error_Report("sequencekeyframedata_new() - requires a type parameter");
        return;
    }
    const int32_t type = Arg_GetInt32(args, 0);
    if (!IsDataType(type)) {
        Error_Report("Unsupported keyframe type");
        return;
    }
    // Makes the value a keyframe channel holds, which is why it accepts the same types as
    // sequence_keyframe_new.
    StructResult_Object(result, new CTrackKey(type));
}

// Each handler checks its argument count before it reads an argument.
const BuiltinFunction kRows[] = {
    {"sequence_create", sequence_create, 0},
    {"sequence_destroy", sequence_destroy, 1},
    {"sequence_exists", sequence_exists, 1},
    {"sequence_get", sequence_get, 1},
    {"sequence_get_objects", sequence_get_objects, 1},
    {"sequence_instance_override_object", sequence_instance_override_object, 3},
    {"sequence_track_new", sequence_track_new, 1},
    {"sequence_keyframe_new", sequence_keyframe_new, 1},
    {"sequence_keyframedata_new", sequence_keyframedata_new, 1},
};

} // namespace

// Callers must test for null. A struct of another kind gives null at once and is never tried as a
// handle, while a string is looked up as a sequence name.
CSequence* Sequence_FromValue(RValue* args, int32_t position) {
    const RValue& v = args[position];
    if (v.Kind() == VALUE_OBJECT)
        return v.pObj && v.pObj->kind == OBJECT_KIND_SEQUENCE ? static_cast<CSequence*>(v.pObj)
                                                              : nullptr;
    if (v.Kind() == VALUE_STRING)
        return SequenceManager_GetSequence(Sequence_Find(Arg_GetString(args, position)));
    // Handles are slots in the sequence table, so they are checked against its capacity, not
    // against the number of sequences in use.
    const int32_t limit = SequenceManager_SequenceCapacity();
    return SequenceManager_GetSequence(
        Arg_GetHandle(args, position, kSequenceTag, limit, nullptr, false, false));
}

std::vector<int32_t> Sequence_GetObjects(CSequence* sequence) {
    std::vector<int32_t> objects;
    CollectObjects(sequence->tracks, objects, 0);
    return objects;
}

void SequenceBuiltins_AddRows() {
    Function_AddRows(kRows);
}
