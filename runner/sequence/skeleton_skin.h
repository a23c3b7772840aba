// CSkeletonSkin: a skeleton skin as a collected script value. Skins made by scripts own their
// skeleton skin; the object stays in the global container while any skeleton shows it.
#pragma once

#include <cstdint>

#include "runner/core/objects/object_base.h"

struct CSkelSkin;

class CSkeletonSkin : public VVObjectBase {
  public:
    CSkelSkin* skin;
    bool ownsSkin;
    int32_t useCount = 0; // skeletons showing it

    // Registered with the collector.
    CSkeletonSkin(CSkelSkin* skin, bool owns);
    ~CSkeletonSkin() override;

    void Free(bool compact) override;
    void ThreadFree(bool compact, GCDecrementList* list) override;
    void PreFree() override;
    // One more skeleton shows it: kept in the global container from the first.
    void Use();
    // One skeleton less: leaves the container after the last.
    void Release();

  private:
    void DisposeSkin();
};

// The skin object a value holds, or null.
CSkeletonSkin* SkeletonSkin_FromValue(const RValue* value);
