// The per-step image animation of an instance and its wrap at either end of the sprite's
// frames.
#include "runner/run/objects/instance_animation.h"

#include "runner/core/instances/instance.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"

namespace {

constexpr int32_t kOtherAnimationEnd = 7;
constexpr int32_t kSpeedPerSecond = 0;

} // namespace

void Instance_AdvanceAnimation(CInstance* instance, double gameSpeed) {
    const CSprite* sprite = Sprite_Get(instance->sprite_index);
    if (!sprite) {
        instance->image_index += instance->image_speed;
        return;
    }
    const float current = instance->GetImageIndex();
    if (sprite->playbackSpeedType == kSpeedPerSecond) {
        if (gameSpeed != 0.0)
            instance->image_index =
                current +
                static_cast<float>(sprite->playbackSpeed / gameSpeed) * instance->image_speed;
    } else {
        instance->image_index = current + instance->image_speed * sprite->playbackSpeed;
    }
    // Once per step: an index more than a cycle out stays out until the next steps.
    const int32_t n = instance->GetImageNumber();
    if (n <= 0) return;
    const auto frames = static_cast<float>(n);
    if (instance->image_index >= frames) {
        instance->loopCount += n;
        instance->image_index -= frames;
        PerformEventInstance(instance, instance, EVENT_OTHER, kOtherAnimationEnd);
    } else if (instance->image_index < 0.0f) {
        instance->loopCount -= n;
        instance->image_index += frames;
        PerformEventInstance(instance, instance, EVENT_OTHER, kOtherAnimationEnd);
    }
}
