// The nine-slice struct: construction, release and its six script properties.
#include "runner/draw/sprites/nine_slice_data.h"

#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/property.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"

namespace {

// Exposes a sprite's nine-slice settings to scripts as properties of a struct. Each property has a
// getter and a setter that cast self to the native object and work directly on its fields. Borders
// and the enabled flag refuse array indexing, while tilemode can be read or written whole or one
// entry at a time. The constructor attaches the member table through a prototype shared by all
// instances.
constexpr int32_t kModes = 5;

VVObjectBase* g_NineSlicePrototype = nullptr;

// The cast is unchecked, so the accessors rely on self being a nine-slice struct.
CNineSliceData* Data(VVObjectBase* self) {
    return static_cast<CNineSliceData*>(self);
}



// The member pointer is a template argument, so one body serves all four borders. A refused index
// leaves result untouched.
template <int32_t CNineSliceData::*Border>
RValue* GetBorder(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (!Property_RefuseIndex(Property_ArrayIndex(argc, args, 0))) RealResult(result, Data(self)->*Border);
    return result;
}

// The new value is in args[0], so the index is looked for from position 1, where getters use 0.
template <int32_t CNineSliceData::*Border>
RValue* SetBorder(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (!Property_RefuseIndex(Property_ArrayIndex(argc, args, 1))) Data(self)->*Border = RValue_ToInt32(args[0]);
    return result;
}

RValue* GetEnabled(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (!Property_RefuseIndex(Property_ArrayIndex(argc, args, 0))) RealResult(result, Data(self)->enabled ? 1 : 0);
    return result;
}

RValue* SetEnabled(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (!Property_RefuseIndex(Property_ArrayIndex(argc, args, 1))) Data(self)->enabled = RValue_ToBool(args[0]);
    return result;
}

// Refuses an entry index outside the five modes; true when refused.
bool RefusedEntry(int32_t index) {
    if (index >= 0 && index < kModes) return false;
    Error_Report("trying to access index %d from an array with %d elements", index, kModes);
    return true;
}

RValue* GetTileMode(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                    RValue** args) {
    const int32_t index = Property_ArrayIndex(argc, args, 0);
    if (index != ARRAY_INDEX_NONE) {
        if (!RefusedEntry(index)) RealResult(result, Data(self)->tileMode[index]);
        return result;
    }
    // Without an index the script gets a new array of number copies; changing it does not change
    // the struct.
    RValueArray* array = ArrayResult_Make(result, kModes);
    for (int32_t i = 0; i < kModes; ++i) {
        RValue v{};
        v.val = Data(self)->tileMode[i];
        v.kind = VALUE_REAL;
        ArrayResult_Store(array, i, &v);
    }
    return result;
}

RValue* SetTileMode(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                    RValue** args) {
    CNineSliceData* n = Data(self);
    const int32_t index = Property_ArrayIndex(argc, args, 1);
    if (index != ARRAY_INDEX_NONE) {
        // A single entry is stored without the range check used for whole arrays; drawing treats
        // an unknown mode as natural.
        if (!RefusedEntry(index)) n->tileMode[index] = RValue_ToInt32(args[0]);
        return result;
    }
    // Anything other than an array is ignored, and the modes stay as they were.
    if (args[0]->Kind() != VALUE_ARRAY) return result;
    RValueArray* array = args[0]->pRefArray;
    // Missing storage is accepted only for length 0, which the size check below then refuses. Both
    // checks come before the first write, so a refused array changes nothing.
    if (!array || (array->Length() > 0 && !array->items)) {
        Error_Report("Invalid array passed to tilemode property");
        return result;
    }
    if (array->Length() < kModes) {
        Error_Report("Array passed to tilemode property is too small - should have %d elements",
                     kModes);
        return result;
    }
    // Entries past the fifth are ignored. A bad mode does not stop the loop: 7 is logged, stored
    // as stretch, and the next entry follows.
    for (int32_t i = 0; i < kModes; ++i) {
        int32_t mode = RValue_ToInt32(array->Item(i));
        if (mode < NINESLICE_STRETCH || mode > NINESLICE_HIDDEN) {
            RunnerConsole->Output("Invalid mode (%d) passed to tilemode property in nineslice, "
                                  "defaulting to stretch mode\n",
                                  mode);
            mode = NINESLICE_STRETCH;
        }
        n->tileMode[i] = mode;
    }
    return result;
}

const NativeClassMember kMembers[] = {
    {"left", GetBorder<&CNineSliceData::left>, SetBorder<&CNineSliceData::left>},
    {"top", GetBorder<&CNineSliceData::top>, SetBorder<&CNineSliceData::top>},
    {"right", GetBorder<&CNineSliceData::right>, SetBorder<&CNineSliceData::right>},
    {"bottom", GetBorder<&CNineSliceData::bottom>, SetBorder<&CNineSliceData::bottom>},
    {"enabled", GetEnabled, SetEnabled},
    {"tilemode", GetTileMode, SetTileMode},
};

} // namespace

CNineSliceData::CNineSliceData() : VVObjectBase(0, VALUE_UNSET) {
    RegisterWithCollector();
    kind = OBJECT_KIND_NINESLICE;
    // The prototype pointer is passed by address so that all instances share it. The count comes
    // from the table, so a new row is included without further edits.
    InitNativeClass(&g_NineSlicePrototype, "NineSlice", "NineSlicePrototype", kMembers,
                    int32_t(sizeof kMembers / sizeof kMembers[0]));
}

// The variables are released while the object still exists. It deletes itself, so it must come
// from new and must not be touched afterwards.
void CNineSliceData::Free(bool compact) {
    FreeVariables(compact, nullptr);
    delete this;
}

// Same order as Free, but the collector's list is handed to FreeVariables.
void CNineSliceData::ThreadFree(bool compact, GCDecrementList* list) {
    FreeVariables(compact, list);
    delete this;
}
