// The audio layer's process-wide state over the whole test run: the tremolo's shape tables are
// made with the default allocator before any test, and the default hooks are back at exit, when
// the tables are freed with the hooks then in place.
#include "runner/audio/effects/audio_effects.h"
#include "runner/audio/mixer/vval_hooks.h"

#include <gtest/gtest.h>

namespace {

class AudioProcess : public testing::Environment {
  public:
    void SetUp() override {
        VVAL_SetAllocatorHooks(nullptr);
        const double params[] = {0, 1.0, 1.0, 0.0, 1.0};
        AudioEffect_Create(AUDIO_EFFECT_TREMOLO, params, {48000, 2});
    }
    void TearDown() override {
        VVAL_SetAllocatorHooks(nullptr);
        VVAL_SetFileHooks(nullptr);
        VVAL_SetMutexHooks(nullptr);
        VVAL_SetThreadHooks(nullptr);
    }
};

[[maybe_unused]] testing::Environment* const g_audioProcess =
    testing::AddGlobalTestEnvironment(new AudioProcess);

} // namespace
