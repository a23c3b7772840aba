// Camera_GCProxy: marking a camera's script values and letting go of them.
#include "runner/layer/cameras/camera_gc_proxy.h"

#include "runner/core/gc/gc.h"
#include "runner/core/objects/object_container.h"
#include "runner/layer/cameras/camera_manager.h"

// Ties a camera's script values to the garbage collector: the constructor registers the proxy and
// lists it in the object container, Mark reaches through the back pointer to the scripts, and both
// free paths end by deleting the proxy.
Camera_GCProxy::Camera_GCProxy(CCamera* owner) : VVObjectBase(0, VALUE_UNSET), camera(owner) {
    RegisterWithCollector();
    kind = OBJECT_KIND_CONTAINER;
    ObjectContainer_Add(this);
}

bool Camera_GCProxy::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!VVObjectBase::Mark(bitmap, bitCount)) return false;
    if (camera) {
        GC_MarkRValue(&camera->beginScript);
        GC_MarkRValue(&camera->endScript);
        GC_MarkRValue(&camera->updateScript);
    }
    return true;
}

void Camera_GCProxy::Free(bool compact) {
    FreeVariables(compact, nullptr);
    delete this;
}

void Camera_GCProxy::ThreadFree(bool compact, GCDecrementList* list) {
    FreeVariables(compact, list);
    delete this;
}

void Camera_ReleaseProxy(Camera_GCProxy* proxy) {
    if (!proxy) return;
    // Once this is null, Mark skips the camera, which may be freed before the proxy is.
    proxy->camera = nullptr;
    ObjectContainer_Remove(proxy);
}
