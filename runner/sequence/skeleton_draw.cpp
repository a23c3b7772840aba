// Drawing skeletal sprites: the sprite drawer's pose of the current instance, and the posed
// draws of the draw_skeleton built-ins on records of their own.
#include <cmath>
#include <memory>

#include "platform/skeleton/skeleton_pose.h"
#include "runner/core/instances/instance.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/sequence/skeleton_instance.h"
#include "runner/sequence/skeleton_sprite.h"

namespace {

// Sets the animation by name (the first when null) on track 0 when it is not already playing.
bool ChooseAnimation(CSkeletonInstance& record, const char* name) {
    // An animation already on track 0 is left running, so drawing it again does not restart it.
    if (name && record.GetAnimationName(0) == name) return false;
    const std::string before = record.GetAnimationName(0);
    record.SetAnimation(name, true, nullptr);
    // An unknown name leaves track 0 as it was, so the result is false; true means the name
    // changed.
    return record.GetAnimationName(0) != before;
}

void ChooseSkin(CSkeletonInstance& record, const char* name) {
    if (name && record.GetSkinName() == name) return;
    record.SetSkinByName(name);
}

} // namespace

void CSprite::DrawSkeleton(float frame, float x, float y, float xscale, float yscale, float angle,
                           uint32_t colour, float alpha) {
    if (!skeletonData || !skeletonData->IsValid()) return;
    CInstance* current = Skeleton_CurrentInstance;
    // The current instance's record is used if that instance shows this very sprite; drawing some
    // other sprite must not disturb its animation.
    CSkeletonInstance* record =
        current && current->sprite_index == index ? current->GetSkeletonAnimation() : nullptr;
    if (!record) {
        skeletonData->Draw(nullptr, nullptr, frame, x, y, xscale, yscale, angle, colour, alpha,
                           nullptr, this);
        return;
    }
    if (!record->skeleton) return;
    // Passing current lets Pose run the Animation Update event before the bones and bounds are
    // worked out for the drawing below.
    record->Pose(frame, x, y, xscale, yscale, angle, current, this);
    // The bones are posed without the angle, so it is passed on here with the skeleton's position.
    skeletonData->RenderSkeleton(*record->skeleton, colour, alpha, angle, record->skeleton->x,
                                 record->skeleton->y);
    if (record->drawCollision) Skeleton_DrawBounds(*record->bounds);
}

void CSkeletonSprite::Draw(const char* animation, const char* skin, float frame, float x, float y,
                           float xscale, float yscale, float angle, uint32_t colour, float alpha,
                           CInstance* instance, CSprite* sprite) {
    // Owns the temporary record when no instance record is given, and keeps it alive until the
    // drawing is done.
    std::unique_ptr<CSkeletonInstance> own;
    CSkeletonInstance* record = instance ? instance->GetSkeletonAnimation() : nullptr;
    if (!record) {
        own = std::make_unique<CSkeletonInstance>(this);
        record = own.get();
    }
    if (!record->skeleton) return;
    // SetAnimation leaves needsPose alone when a mix starts, and the same frame number would then
    // look unchanged to Pose.
    if (ChooseAnimation(*record, animation)) record->needsPose = true;
    ChooseSkin(*record, skin);
    record->Pose(frame, x, y, xscale, yscale, angle, nullptr, sprite);
    RenderSkeleton(*record->skeleton, colour, alpha, angle, record->skeleton->x,
                   record->skeleton->y);
}

void CSkeletonSprite::DrawTime(const char* animation, const char* skin, float time, float x,
                               float y, float xscale, float yscale, float angle, uint32_t colour,
                               float alpha) {
    CSkeletonInstance record(this);
    if (!record.skeleton) return;
    ChooseAnimation(record, animation);
    ChooseSkin(record, skin);
    const CSkelTrackEntry* entry = record.state->GetCurrent(0);
    const double fps = g_FrameClock.GetFPS();
    float frame = 0;
    if (entry && entry->animation && entry->Duration() > 0) {
        const double n = double(entry->Duration()) * fps;
        // This comes to time * fps rounded to a whole frame: 0.5 s of a 2 s animation at 60 gives
        // 0.25 * 120 + 0.5, so 30. Pose gets no sprite below and so turns frames back into time at
        // the same game speed.
        frame = float(std::floor(double(time) / entry->Duration() * n + 0.5));
    }
    record.Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    RenderSkeleton(*record.skeleton, colour, alpha, angle, record.skeleton->x, record.skeleton->y);
}

void CSkeletonSprite::DrawInstance(CSkeletonInstance* source, const char* animation,
                                   const char* skin, float frame, float x, float y, float xscale,
                                   float yscale, float angle, uint32_t colour, float alpha) {
    // Changes go to a copy, so source keeps its own animation, skin and pose; the unique_ptr frees
    // what CopyFrom allocated.
    std::unique_ptr<CSkeletonInstance> copy(CSkeletonInstance::CopyFrom(source));
    if (!copy->skeleton) return;
    copy->SetAnimation(animation, true, nullptr);
    // The copy may have taken over source's skin object; it is let go before a skin is chosen by
    // name.
    copy->ReleaseSkinObject();
    ChooseSkin(*copy, skin);
    // Posed before the slots are matched, since applying an animation can change what the slots
    // show.
    copy->Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    // The copy's slots show the custom attachments the source's show, and nothing where the
    // source shows nothing.
    for (const CSkelSlot& slot : source->skeleton->slots)
        if (slot.attachment)
            copy->SetCustomAttachment(slot.data->name.c_str(), slot.attachment->name.c_str());
        else
            copy->SetAttachment(slot.data->name.c_str(), nullptr);
    RenderSkeleton(*copy->skeleton, colour, alpha, angle, copy->skeleton->x, copy->skeleton->y);
}

void CSkeletonSprite::DrawCollision(const char* animation, float frame, float x, float y,
                                    float xscale, float yscale, float angle, CSprite* sprite) {
    CSkeletonInstance record(this);
    if (!record.skeleton) return;
    ChooseAnimation(record, animation);
    // No skin is chosen, so the bounds come from the skin CreateSkeleton set by default.
    record.Pose(frame, x, y, xscale, yscale, angle, nullptr, sprite);
    Skeleton_DrawBounds(*record.bounds);
}
