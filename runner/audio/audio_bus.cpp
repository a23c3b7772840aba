// The main audio bus's struct.
#include "runner/audio/audio_bus.h"

#include "runner/core/gc.h"
#include "runner/core/object_base.h"
#include "runner/core/rvalue.h"

namespace {

VVObjectBase* g_mainBus = nullptr;

VVObjectBase* MainBusRoot() {
    return g_mainBus;
}

} // namespace

VVObjectBase* Audio_GetMainBus() {
    if (!g_mainBus) {
        g_mainBus = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_AUDIO_BUS, false);
        g_mainBus->className = "AudioBus";
        // Registered once, together with the struct, so that the collector finds it through
        // MainBusRoot even when no script value refers to it.
        GC_AddRootSource(MainBusRoot);
    }
    return g_mainBus;
}
