// Setters of an instance's mask, scales, angle and position, and its alarms. A setter that
// changes nothing returns at once; otherwise the box goes stale and the instance is queued for
// the collision tree.
#include <cmath>

#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_room.h"

void CInstance::SetMaskIndex(int32_t sprite) {
    if (sprite == mask_index) return;
    mask_index = sprite;
    SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
    g_InstanceRoom.boundsChanged(this);
}

void CInstance::SetImageAngle(float angle) {
    if (std::isnan(angle)) Error_Report("Attempting to set image angle to NaN");
    if (angle == image_angle) return;
    image_angle = angle;
    UpdateIdentityTransform();
    SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
    g_InstanceRoom.boundsChanged(this);
}

void CInstance::SetImageXScale(float scale) {
    if (scale == image_xscale) return;
    image_xscale = scale;
    UpdateIdentityTransform();
    SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
    g_InstanceRoom.boundsChanged(this);
}

void CInstance::SetImageYScale(float scale) {
    if (scale == image_yscale) return;
    image_yscale = scale;
    UpdateIdentityTransform();
    SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
    g_InstanceRoom.boundsChanged(this);
}

void CInstance::UpdateIdentityTransform() {
    SetFlag(INSTANCE_FLAG_IDENTITY, image_xscale == 1.0f && image_yscale == 1.0f &&
                                        image_angle == 0.0f && image_blend == 0xFFFFFF &&
                                        image_alpha == 1.0f);
}

void CInstance::SetPosition(float newX, float newY) {
    // A skeleton is re-posed even where it stands.
    if (newX == x && newY == y && !skeleton) return;
    x = newX;
    y = newY;
    SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
    g_InstanceRoom.boundsChanged(this);
}

int32_t CInstance::GetAlarm(int32_t index) const {
    if (index < 0 || index >= INSTANCE_ALARM_COUNT) return -1;
    return alarm[index];
}

void CInstance::SetAlarm(int32_t index, int32_t value) {
    if (index < 0 || index >= INSTANCE_ALARM_COUNT) return;
    alarm[index] = value;
}
