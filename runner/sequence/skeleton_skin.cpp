// The script-visible skeleton skin: its collected life and its use by skeletons.
#include "runner/sequence/skeleton_skin.h"

#include "platform/skeleton/skeleton_data.h"
#include "runner/core/objects/object_container.h"

CSkeletonSkin::CSkeletonSkin(CSkelSkin* s, bool owns)
    : VVObjectBase(0, VALUE_UNSET), skin(s), ownsSkin(owns) {
    RegisterWithCollector();
    kind = OBJECT_KIND_SKELETON_SKIN;
}

CSkeletonSkin::~CSkeletonSkin() {
    DisposeSkin();
}

// Runs from PreFree and again from the destructor; clearing the pointer makes the second call
// harmless. A skin that isn't owned is only let go.
void CSkeletonSkin::DisposeSkin() {
    if (ownsSkin) delete skin;
    skin = nullptr;
}

void CSkeletonSkin::Free(bool compact) {
    VVObjectBase::Free(compact);
    delete this;
}

void CSkeletonSkin::ThreadFree(bool compact, GCDecrementList* list) {
    VVObjectBase::ThreadFree(compact, list);
    delete this;
}

void CSkeletonSkin::PreFree() {
    VVObjectBase::PreFree();
    DisposeSkin();
}

// Only the step from 0 to 1 adds the object, so each Use needs exactly one Release to bring it out
// again.
void CSkeletonSkin::Use() {
    if (useCount++ == 0) ObjectContainer_Add(this);
}

void CSkeletonSkin::Release() {
    if (--useCount == 0) ObjectContainer_Remove(this);
}

CSkeletonSkin* SkeletonSkin_FromValue(const RValue* value) {
    if (!value || value->Kind() != VALUE_OBJECT || !value->pObj) return nullptr;
    // The kind must be checked before the cast, since any script object can arrive here.
    if (value->pObj->kind != OBJECT_KIND_SKELETON_SKIN) return nullptr;
    return static_cast<CSkeletonSkin*>(value->pObj);
}
