// GCObjectContainer: a set of objects kept alive on behalf of native code.
#pragma once

#include "runner/core/objects/object_base.h"
#include "runner/core/util/open_hash_map.h"

class GCObjectContainer : public VVObjectBase {
public:
    COpenHashMap<PtrKey<VVObjectBase>, VVObjectBase*>* members;

    GCObjectContainer();
    ~GCObjectContainer() override;

    // Keeps the object alive while it is a member (with the write barrier).
    void Add(VVObjectBase* object);
    // Lets it go; the member map shrinks when it has become sparse.
    void Remove(VVObjectBase* object);

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void Free(bool compact) override;
    void ThreadFree(bool compact, GCDecrementList* list) override;
};

// The global object container (null until the loader makes it).
extern GCObjectContainer* g_ObjectContainer;

// Keeps an object alive until it is removed.
void ObjectContainer_Add(VVObjectBase* object);
// Lets an object go; the member map shrinks when it has become sparse.
void ObjectContainer_Remove(VVObjectBase* object);
