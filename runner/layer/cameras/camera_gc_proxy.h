// Camera_GCProxy: the collected object that keeps a camera's script methods alive.
#pragma once

#include "runner/core/objects/object_base.h"

class CCamera;

class Camera_GCProxy : public VVObjectBase {
  public:
    CCamera* camera;

    explicit Camera_GCProxy(CCamera* owner);

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void Free(bool compact) override;
    void ThreadFree(bool compact, GCDecrementList* list) override;
};

// Detaches the proxy from its camera and lets the collector have it.
void Camera_ReleaseProxy(Camera_GCProxy* proxy);
