// VVObjectBase: the base of every script-visible object: its variable store, prototype link,
// weak-reference list and the fields the collector keeps on it.
#pragma once

#include <cstdint>

#include "runner/core/objects/script_function.h"
#include "runner/core/values/rvalue.h"

template <class KeyKind, class Value> struct COpenHashMap;
struct SlotKey;
class CWeakRef;
struct GCDecrementList;

// The kind of a collected object; also the index of its reuse list.
enum ObjectKind : int32_t {
    OBJECT_KIND_STRUCT = 0,
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_SCRIPT_ACCESSOR = 2,
    OBJECT_KIND_SCRIPTREF = 3,
    OBJECT_KIND_PROPERTY = 4,
    OBJECT_KIND_ARRAY = 5,
    OBJECT_KIND_WEAKREF = 6,
    OBJECT_KIND_CONTAINER = 7,
    OBJECT_KIND_SEQUENCE = 8,
    OBJECT_KIND_SEQUENCE_INSTANCE = 9,
    OBJECT_KIND_SEQUENCE_TRACK = 10,
    OBJECT_KIND_ANIMCURVE = 11,
    OBJECT_KIND_ANIMCURVE_CHANNEL = 12,
    OBJECT_KIND_CURVE_POINT = 13,
    OBJECT_KIND_KEYFRAME_STORE = 14,
    OBJECT_KIND_KEYFRAME = 15,
    OBJECT_KIND_TRACK_KEY = 16,
    OBJECT_KIND_TRACK_EVAL_NODE = 18,
    OBJECT_KIND_NINESLICE = 20,
    OBJECT_KIND_FILTER_HOST = 21,
    OBJECT_KIND_EFFECT_INSTANCE = 22,
    OBJECT_KIND_SKELETON_SKIN = 23,
    OBJECT_KIND_AUDIO_BUS = 26,
    OBJECT_KIND_AUDIO_EFFECT = 27,
    OBJECT_KIND_ZIP_FILE = 28,
    OBJECT_KIND_PROTOTYPE = 29,
};
constexpr int32_t OBJECT_KIND_COUNT = 30;

// Bits of VVObjectBase::flags.
constexpr uint32_t OBJECT_FLAG_EXTENSIBLE = 0x1;
constexpr uint32_t OBJECT_FLAG_DISPOSED = 0x2;
constexpr uint32_t OBJECT_FLAG_CONSTRUCTOR = 0x4;
constexpr uint32_t OBJECT_FLAG_ON_MARK_LIST = 0x10;
constexpr uint32_t OBJECT_FLAG_REMEMBERED = 0x20;

// The array index that reads or writes a variable as a whole.
constexpr int32_t ARRAY_INDEX_NONE = INT32_MIN;

// Property hooks of the script-object helpers.
using GetOwnPropertyHook = void (*)(VVObjectBase* object, RValue* result, const char* name);
using DeletePropertyHook = void (*)(VVObjectBase* object, RValue* result, const char* name, bool strict);
using DefineOwnPropertyHook = int32_t (*)(VVObjectBase* object, const char* name, RValue* descriptor,
                                          bool throwOnRefuse);

// One member row of a native class.
struct NativeClassMember {
    const char* name;
    ScriptFunction getter;
    ScriptFunction setter;
};

// The variable map: slot id to pooled value cell.
using VariableMap = COpenHashMap<SlotKey, RValue*>;

// The interface every instance-like object starts with.
class CInstanceBase {
public:
    virtual ~CInstanceBase() = default;
};

class VVObjectBase : public CInstanceBase {
public:
    RValue* slots = nullptr;
    VVObjectBase* reuseNext = nullptr;
    VVObjectBase* reusePrev = nullptr;
    VVObjectBase* prototype = nullptr;
    const char* className = nullptr;
    GetOwnPropertyHook getOwnProperty = nullptr;
    DeletePropertyHook deleteProperty = nullptr;
    DefineOwnPropertyHook defineOwnProperty = nullptr;
    VariableMap* variables = nullptr;
    CWeakRef** weakRefs = nullptr;
    uint32_t weakRefCount = 0;
    int32_t slotCount = 0;
    uint32_t flags = OBJECT_FLAG_EXTENSIBLE;
    int32_t slotCapacity = 0;
    uint32_t markEpoch = 0;
    int32_t generation = 0;
    uint32_t creationEpoch = 0;
    int32_t gcSlot = -1;
    int32_t kind = OBJECT_KIND_STRUCT;
    int32_t defaultVariableKind = VALUE_UNSET;

    VVObjectBase(int32_t slotCount, int32_t defaultKind);
    ~VVObjectBase() override;
    VVObjectBase(const VVObjectBase&) = delete;
    VVObjectBase& operator=(const VVObjectBase&) = delete;

    // Cell of the slot id here or along the prototype chain, created here when absent.
    virtual RValue* FindOrCreateVariable(int32_t slotId);
    // Cell of the slot id in this object's own map, created when absent.
    virtual RValue* FindOrCreateOwnVariable(int32_t slotId);
    virtual bool Mark(uint32_t* bitmap, int32_t bitCount);
    virtual bool MarkOnlyThis(uint32_t* bitmap, int32_t bitCount);
    virtual bool MarkOnlyChildren(uint32_t* bitmap, int32_t bitCount);
    virtual void Free(bool compact);
    virtual void ThreadFree(bool compact, GCDecrementList* list);
    virtual void PreFree();
    virtual RValue* GetDisposeMethod();

    // A plain object of the given kind, taken from its reuse list or new.
    static VVObjectBase* Alloc(int32_t slotCount, int32_t defaultKind, int32_t kind, bool withSlots);

    // Start loading the variable map's entries, then (once those are in) the cells they point
    // at, then (once those are in) the strings, arrays and objects the cells hold, so that a walk
    // over many objects finds the next one's variables in the cache.
    void PrefetchVariableMap() const;
    void PrefetchVariableCells() const;
    void PrefetchHeldValues() const;

    RValue* GetSlot(int32_t slotId);
    RValue* GetMapVar(int32_t slotId);
    RValue* FindOwnVar(int32_t slotId);
    RValue* GetVarByName(const char* name);
    RValue* FindVarByName(const char* name);
    bool HasVariable(const char* name);

    void AddString(const char* name, const char* value, uint32_t attributes);
    void AddRValue(const char* name, const RValue* value, uint32_t attributes);
    void AddInt(const char* name, int32_t value, uint32_t attributes);
    void AddReal(const char* name, double value, uint32_t attributes);
    void AddObject(const char* name, VVObjectBase* value, uint32_t attributes);
    void AddPtr(const char* name, void* value, uint32_t attributes);
    void AddInt64(const char* name, int64_t value, uint32_t attributes);
    void AddBool(const char* name, int32_t value, uint32_t attributes);

    // Lists a weak reference that points at this object.
    void AddChild(CWeakRef* weakRef);
    void InitNativeClass(VVObjectBase** prototypeHolder, const char* name, const char* prototypeName,
                         const NativeClassMember* members, int32_t memberCount);
    // Releases an object the collector found unreachable.
    void Reclaim(bool compact);
    // A plain struct without fixed slots: calls its "dispose" method when it has one.
    void CallDisposeProperty();
    void FreeVariables(bool compact, GCDecrementList* list);
    bool IsExtensible() const { return (flags & OBJECT_FLAG_EXTENSIBLE) != 0; }

    // Called after a derived constructor has set its fields: object table, generation.
    void RegisterWithCollector();

    // At shut-down: deletes every object on the reuse lists.
    static void FreeReuseLists();
};

// Forgets the shared prototypes of the native classes, and the object container lets them go.
void NativeClass_ForgetPrototypes();
