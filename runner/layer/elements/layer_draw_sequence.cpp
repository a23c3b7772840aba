// The sequence drawer of the layer pass: the element's tracks walked beside the nodes the last
// evaluation left, each visible track drawn in its node's world transform.
#include <algorithm>
#include <cmath>

#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/draw/fonts/font.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/state/matrix.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/layer/elements/text_item.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_draw.h"
#include "runner/particles/particles.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/objects/object.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_instance.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/sequence/sequence_track.h"

namespace {

// DrawInstance masks an instance's flags with this and wants exactly INSTANCE_FLAG_VISIBLE left,
// so the other bits in the mask must be clear for the instance to draw.
constexpr uint32_t kDrawnInstanceFlags = 0x100013;
// Comparison functions and stencil operations of the render states.
constexpr uint32_t kCompareEqual = 3, kCompareGreater = 5;
constexpr uint32_t kStencilKeep = 1, kStencilIncrement = 7, kStencilDecrement = 8;

// Passed unchanged through the whole recursion, nested sequences included, so colour, layer offset
// and particle systems always come from the outermost element. It owns none of what it points to.
struct DrawContext {
    const CLayer* layer;
    const CLayerSequenceElement* element;
    CSequenceInstance* instance;
};

// Sets the world matrix for the scope and puts the old one back after it.
class CWorldScope {
  public:
    // The local matrix goes on the left of the current world, so nested scopes compound: a child's
    // points pass through its own matrix, then its parent's. Scopes must end in reverse order of
    // creation, which block scoping gives.
    explicit CWorldScope(const Matrix& local) {
        GR_GetMatrix(MATRIX_WORLD, m_saved);
        Matrix world;
        Matrix_Multiply(world, local, m_saved);
        GR_SetMatrix(MATRIX_WORLD, world);
    }
    ~CWorldScope() { GR_SetMatrix(MATRIX_WORLD, m_saved); }
    CWorldScope(const CWorldScope&) = delete;
    CWorldScope& operator=(const CWorldScope&) = delete;

  private:
    Matrix m_saved;
};

// The element's colour through the node's multiplier and addend.
void TrackColour(const DrawContext& c, const TrackEvalNode* n, uint32_t* colour, float* alpha) {
    const auto blend = uint32_t(c.element->blend);
    uint32_t out = 0;
    // The loop handles the three colour bytes; alpha is worked out apart and capped at 1 from
    // above only. A byte of 200 with multiplier 0.5 and addend 0.25 gives 200 * 0.75 = 150.
    for (int32_t i = 0; i < 3; ++i) {
        const float channel =
            float((blend >> (8 * i)) & 0xFF) * (n->colormultiply[i] + n->coloradd[i]);
        // The clamp comes before the conversion because a float outside the range of uint32_t has
        // no defined result, and a value above 255 would spill into the next channel.
        out |= uint32_t(std::clamp(channel, 0.0f, 255.0f)) << (8 * i);
    }
    *colour = out;
    *alpha = std::min(1.0f, (n->colormultiply[3] + n->coloradd[3]) * c.element->alpha);
}

// A sprite's frames per sequence frame: both rates taken as frames per second.
float FrameRate(const CSprite* sprite, const CSequence* s) {
    // The result is a ratio of the two rates: a sprite at 15 frames per second in a sequence at 60
    // advances 0.25 sprite frames for each sequence frame. Speeds of a non-zero type count per
    // game frame, so they are multiplied by the game's rate first.
    const double fps = g_FrameClock.GetFPS();
    const double spriteRate =
        sprite->playbackSpeedType == 0
            ? sprite->playbackSpeed
            : (sprite->playbackSpeed == 0 ? 1.0 : sprite->playbackSpeed) * fps;
    const double sequenceRate =
        s->playbackSpeedType == 0 ? s->playbackSpeed : s->playbackSpeed * fps;
    // A sequence that stands still gives 0, which avoids the division and holds the sprite at
    // frame 0.
    return sequenceRate != 0 ? float(spriteRate / sequenceRate) : 0.0f;
}

// Picks the frame to show from the first source that applies: an image index on the node, the
// sprite's own frame track, then the time since the key at a constant rate.
float GraphicFrame(const CSprite* sprite, const CSequence* s, const CKeyFrameStore* store,
                   int32_t key, const TrackEvalNode* n, float h) {
    const int32_t frames = sprite->frameCount;
    // Returning here also keeps the modulo below from dividing by zero, and keeps the clamp's
    // upper bound from falling under its lower one.
    if (frames < 2) return 0.0f;
    // An image index set on the node is cut to a whole number and held at the ends, not wrapped:
    // 9.7 on a sprite of 4 frames shows frame 3.
    if (n->localFlags & NODE_IMAGE_INDEX)
        return std::clamp(std::trunc(n->imageindex), 0.0f, float(frames - 1));
    if (sprite->sequence && !sprite->sequence->tracks.empty() &&
        sprite->sequence->tracks.front()->type == SEQ_TRACK_SPRITE_FRAMES)
        return SequenceTrack_GetSpriteFrameAt(
            sprite->sequence->tracks.front(),
            Sequence_SpriteSequencePosition(sprite, s, store, key, n, h));
    const CKeyframe* k = store->keys[size_t(key)];
    const float span = store->GetKeyLength(key, s->length);
    // Time since the key, held within the key's span: a key at 10 with a span of 20 and the head
    // at 35 gives 20.
    const float d = std::clamp(h, k->frame, k->frame + span) - k->frame;
    const float c = FrameRate(sprite, s);
    float p = c * d;
    // With an image speed on the node, its accumulated position replaces the plain distance from
    // the key. A negative position is ignored and the distance stays in use.
    if ((n->localFlags & NODE_IMAGE_SPEED) && n->framePosition >= 0) p = c * n->framePosition;
    const auto whole = int64_t(std::trunc(p));
    // The remainder takes the sign of the position, so a negative one is lifted back into range:
    // -1 with 4 frames gives -1, then 3.
    int64_t frame = whole % frames;
    if (frame < 0) frame += frames;
    return float(frame);
}

// Draws the sprite named by the first channel of the key under the head; without a key, a value or
// an existing sprite it draws nothing. Scale and angle are passed as neutral because DrawTrackList
// has already put the node's matrix into the world.
void DrawGraphic(const DrawContext& c, const TrackEvalNode* n, CSequenceBaseTrack* t,
                 const CSequence* s, float h) {
    const CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(t);
    const int32_t key = store ? store->FindKeyAt(h, s->length) : -1;
    if (key < 0) return;
    const CTrackKey* value = store->keys[size_t(key)]->First();
    if (!value || !Sprite_Exists(value->index)) return;
    CSprite* sprite = Sprite_Get(value->index);
    uint32_t colour;
    float alpha;
    TrackColour(c, n, &colour, &alpha);
    sprite->Draw(GraphicFrame(sprite, s, store, key, n, h), float(sprite->xOrigin) + c.layer->x,
                 float(sprite->yOrigin) + c.layer->y, 1.0f, 1.0f, 0.0f, colour, alpha);
}

void DrawInstance(CInstance* inst) {
    if ((inst->instanceFlags & kDrawnInstanceFlags) != INSTANCE_FLAG_VISIBLE) return;
    // An object with a draw event takes over its drawing completely; the sprite below is the
    // default for instances without one.
    if (inst->object && inst->object->HasEvent(EVENT_DRAW, 0)) {
        PerformEventInstance(inst, inst, EVENT_DRAW, 0);
        return;
    }
    if (!Sprite_Exists(inst->sprite_index)) return;
    CSprite* sprite = Sprite_Get(inst->sprite_index);
    if (inst->IsIdentityTransform())
        sprite->DrawInstanceSimple(inst);
    else
        sprite->DrawInstance(inst);
}

void DrawInstanceTrack(const DrawContext& c, CSequenceBaseTrack* t, const CSequence* s, float h) {
    const CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(t);
    const int32_t key = store ? store->FindKeyAt(h, s->length) : -1;
    if (key < 0) return;
    CKeyframe* k = store->keys[size_t(key)];
    // Sequence_CurrentPath reads the scopes open at the time of the call, so the key's scope here
    // and the value's scope in the loop are part of the lookup. Leaving one out would build a
    // different path and find no instance.
    CSequenceContextScope keyScope(k);
    Matrix saved;
    GR_GetMatrix(MATRIX_WORLD, saved);
    // The track's matrix is taken out of the world while the instances draw, since they are drawn
    // from their own values and not from the node.
    GR_SetMatrix(MATRIX_WORLD, Matrix_Identity());
    for (const auto& entry : k->channels) {
        CSequenceContextScope valueScope(entry.second);
        auto found = c.instance->trackInstances.find(Sequence_CurrentPath());
        if (found == c.instance->trackInstances.end()) continue;
        // The map holds ids and not pointers, so an instance that has since gone is simply passed
        // over.
        CInstance* inst = Instance_FindById(found->second.instanceId);
        if (inst && inst->IsInSequence()) DrawInstance(inst);
    }
    GR_SetMatrix(MATRIX_WORLD, saved);
}

// The node's text effects as the font effects that replace the font's own while the track
// draws: a distance-field font shows them; any other font draws its glyphs plainly.
FontEffectParams TrackFontEffects(const TextEffects& e) {
    FontEffectParams p;
    // The fields are copied one by one under partly different names, so an effect added to
    // TextEffects reaches the font only if a line is added here.
    p.enabled = e.enabled;
    p.thickness = e.thickness;
    p.coreColour = e.coreColour;
    p.coreAlpha = e.coreAlpha;
    p.glowEnabled = e.glowEnabled;
    p.glowStart = e.glowStart;
    p.glowEnd = e.glowEnd;
    p.glowColour = e.glowColour;
    p.glowAlpha = e.glowAlpha;
    p.outlineEnabled = e.outlineEnabled;
    p.outlineDistance = e.outlineDist;
    p.outlineColour = e.outlineColour;
    p.outlineAlpha = e.outlineAlpha;
    p.dropShadowEnabled = e.dropShadowEnabled;
    p.dropShadowSoftness = e.shadowSoftness;
    p.dropShadowOffsetX = e.shadowOffsetX;
    p.dropShadowOffsetY = e.shadowOffsetY;
    p.dropShadowColour = e.shadowColour;
    p.dropShadowAlpha = e.shadowAlpha;
    return p;
}

// Draws the text of the first channel of the key under the head. Unlike Layer_DrawText it sets no
// matrix itself, because the caller's scope already holds the node's.
void DrawText(const DrawContext& c, const TrackEvalNode* n, CSequenceBaseTrack* t,
              const CSequence* s, float h) {
    const CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(t);
    const int32_t key = store ? store->FindKeyAt(h, s->length) : -1;
    if (key < 0) return;
    const CTrackKey* value = store->keys[size_t(key)]->First();
    if (!value || !value->text) return;
    uint32_t colour;
    float alpha;
    TrackColour(c, n, &colour, &alpha);
    // Bit 20 of the mask says whether the node carries a frame size; without it both sides go out
    // as -1 whatever the node's fields hold.
    const bool frame = n->setMask & (uint64_t(1) << 20);
    // A spacing counts only when its bit in the mask is set, and is 0 otherwise, so a stale value
    // in the node has no effect. Bits 21, 22 and 23 stand for character, line and paragraph
    // spacing.
    auto given = [&](int32_t kind, float v) {
        return (n->setMask & (uint64_t(1) << kind)) ? v : 0.0f;
    };
    const FontEffectParams effects = TrackFontEffects(n->text);
    Text_DrawItem(value->text->c_str(), value->index, colour, alpha, frame ? n->frameSizeX : -1.0f,
                  frame ? n->frameSizeY : -1.0f, value->alignment, value->wrap,
                  given(21, n->characterSpacing), given(22, n->lineSpacing),
                  given(23, n->paragraphSpacing), &effects, true);
}

// The track's particle system, made from the key's asset on first need (and again when the
// key names another asset), drawn with the track's colour; the evaluation steps it.
void DrawParticles(const DrawContext& c, const TrackEvalNode* n, CSequenceBaseTrack* t,
                   const CSequence* s, float h) {
    const CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(t);
    const int32_t key = store ? store->FindKeyAt(h, s->length) : -1;
    if (key < 0) return;
    const CTrackKey* value = store->keys[size_t(key)]->First();
    // A key without a value counts as asset -1, which destroys a system left from an earlier key
    // and then draws nothing.
    const int32_t asset = value ? value->index : -1;
    auto& systems = c.instance->particleSystems;
    auto& assets = c.instance->particleAssets;
    auto recorded = assets.find(t->trackId);
    auto system = systems.find(t->trackId);
    // A system is dropped when its recorded asset differs from the key's, or when nothing was
    // recorded for it. With 4 recorded and 7 in the key, the old system is destroyed here and a
    // new one made below.
    if (system != systems.end() && (recorded == assets.end() || recorded->second != asset)) {
        ParticleSystem_Destroy(system->second);
        systems.erase(system);
        // The erase leaves the iterator invalid; pointing it at the end is what makes the next
        // test create a replacement.
        system = systems.end();
    }
    if (system == systems.end()) {
        if (asset < 0) return;
        const int32_t made = ParticleSystem_Create(asset, -1, false, nullptr);
        // A failed creation records nothing, so the next draw tries again.
        if (made < 0) return;
        // The sequence draws and steps this system itself; left automatic, it would also be drawn
        // and advanced outside the sequence.
        ParticleSystem_SetAutomaticDraw(made, false);
        ParticleSystem_SetAutomaticUpdate(made, false);
        system = systems.emplace(t->trackId, made).first;
    }
    assets[t->trackId] = asset;
    uint32_t colour;
    float alpha;
    TrackColour(c, n, &colour, &alpha);
    ParticleSystem_Draw(system->second, int32_t(colour), alpha);
}

// Declared ahead because the clip mask and nested sequence drawers call back into it.
void DrawTrackList(const DrawContext& c, TrackEvalNode* nodes,
                   const std::vector<CSequenceBaseTrack*>& tracks, const CSequence* s, float h,
                   float p);

// Clip masks being drawn, nested.
int32_t g_clipDepth = 0;

// The mask's sub-tracks into the stencil only: where the mask is not transparent the stencil
// at the current depth steps by `pass` (up to mark the clip, down to undo it).
void DrawMaskStencil(const DrawContext& c, CSequenceBaseTrack* mask, TrackEvalNode* node,
                     const CSequence* s, float h, float p, uint32_t pass) {
    // The alpha test passes only alpha above 0, so fully transparent parts of the mask leave the
    // stencil alone. Colour and depth writes are off, so the mask itself is never seen.
    RenderStateManager::SetRenderState(RS_ALPHATESTENABLE, 1);
    RenderStateManager::SetRenderState(RS_ALPHAREF, 0);
    RenderStateManager::SetRenderState(RS_ALPHAFUNC, kCompareGreater);
    RenderStateManager::SetRenderState(RS_COLORWRITEENABLE, 0);
    RenderStateManager::SetRenderState(RS_ZWRITEENABLE, 0);
    RenderStateManager::SetRenderState(RS_STENCILPASS, pass);
    // The depth is raised while the mask's content draws, so a clip mask found inside it works one
    // stencil level up and does not push the render states again.
    ++g_clipDepth;
    if (mask && node) {
        CSequenceContextScope scope(mask);
        CWorldScope world(node->matrix);
        DrawTrackList(c, node->firstChild, mask->subTracks, s, h, p);
    }
    --g_clipDepth;
    // Within another mask the writes stay off, since that content also goes to the stencil only.
    // At the outermost level they return to the values from before DrawClipMask pushed, so the
    // subject becomes visible.
    if (g_clipDepth != 0) return;
    for (int32_t id : {RS_COLORWRITEENABLE, RS_ZWRITEENABLE, RS_ALPHATESTENABLE})
        RenderStateManager::SetRenderState(id, RenderStateManager::PeekPrevState(id));
}

// A clip mask: its subject's sub-tracks drawn only where its mask's sub-tracks cover.
void DrawClipMask(const DrawContext& c, TrackEvalNode* n, CSequenceBaseTrack* t, const CSequence* s,
                  float h, float p) {
    CSequenceBaseTrack *mask = nullptr, *subject = nullptr;
    TrackEvalNode *maskNode = nullptr, *subjectNode = nullptr;
    TrackEvalNode* node = n->firstChild;
    // Nodes exist only for tracks that are neither parameters nor disabled, so such tracks are
    // skipped before the node advances. The first mask and the first subject are used; later ones
    // still use up their node.
    for (CSequenceBaseTrack* sub : t->subTracks) {
        if (sub->IsParameterTrack() || sub->disabled) continue;
        TrackEvalNode* here = node;
        if (node) node = node->next;
        if (sub->type == SEQ_TRACK_CLIPMASK_MASK && !mask) {
            mask = sub;
            maskNode = here;
        } else if (sub->type == SEQ_TRACK_CLIPMASK_SUBJECT && !subject) {
            subject = sub;
            subjectNode = here;
        }
    }
    // The states are saved once, by the outermost clip mask, and restored by the same one at the
    // end.
    if (g_clipDepth == 0) RenderStateManager::PushStates();
    RenderStateManager::SetRenderState(RS_STENCILENABLE, 1);
    RenderStateManager::SetRenderState(RS_STENCILFUNC, kCompareEqual);
    // From depth 0, the mask raises covered pixels from 0 to 1, the subject draws where the
    // stencil equals 1, and the second mask pass lowers 1 to 0. As the test is for equality, a
    // pixel steps once however many mask sprites overlap there.
    RenderStateManager::SetRenderState(RS_STENCILREF, uint32_t(g_clipDepth));
    DrawMaskStencil(c, mask, maskNode, s, h, p, kStencilIncrement);
    RenderStateManager::SetRenderState(RS_STENCILREF, uint32_t(g_clipDepth + 1));
    RenderStateManager::SetRenderState(RS_STENCILPASS, kStencilKeep);
    if (subject && subjectNode) {
        CSequenceContextScope scope(subject);
        CWorldScope world(subjectNode->matrix);
        DrawTrackList(c, subjectNode->firstChild, subject->subTracks, s, h, p);
    }
    // The reference must still be the raised one here, or the marked pixels would fail the test
    // and keep their mark for later drawing.
    DrawMaskStencil(c, mask, maskNode, s, h, p, kStencilDecrement);
    if (g_clipDepth == 0) RenderStateManager::PopStates(false);
}

// Draws the sequence named by the key under the head, turning the parent's head positions into the
// nested sequence's own time before handing its tracks to DrawTrackList.
void DrawNested(const DrawContext& c, TrackEvalNode* n, CSequenceBaseTrack* t, const CSequence* s,
                float h, float p) {
    const CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(t);
    const int32_t key = store ? store->FindKeyAt(std::trunc(h), s->length) : -1;
    if (key < 0) return;
    CKeyframe* k = store->keys[size_t(key)];
    CTrackKey* value = k->First();
    CSequence* q = value ? SequenceManager_GetSequence(value->index) : nullptr;
    if (!q) return;
    // The scopes open from key to value to sequence and close in reverse, extending the path that
    // instance tracks further down look themselves up by.
    CSequenceContextScope keyScope(k), valueScope(value), sequenceScope(q);
    // The extra frame for a stretched key cancels the one taken off for the last position: a span
    // of 10 from frame 0 ends at 9, or at 10 when stretched.
    const float span = store->GetKeyLength(key, s->length) + (k->stretch ? 1.0f : 0.0f);
    float rate = 1.0f;
    // When the parent's speed is per second, the nested speed is taken relative to it: 30 inside
    // 60 gives 0.5. A parent speed of 0 leaves the rate at 1 and avoids the division.
    if (s->playbackSpeed != 0)
        rate = s->playbackSpeedType == 0 ? q->playbackSpeed / s->playbackSpeed : q->playbackSpeed;
    if (n->localFlags & NODE_IMAGE_SPEED) rate *= n->imagespeed;
    // The floor of 0 keeps the upper bound from falling below the key's frame, which std::clamp
    // requires.
    const float last = k->frame + std::max(0.0f, span - 1.0f);
    float local = (std::clamp(h, k->frame, last) - k->frame) * rate;
    const float previous = (std::clamp(p, k->frame, last) - k->frame) * rate;
    // An unchanged head counts as forward. FoldHead receives the direction by address, but its
    // value is not used after the call.
    float direction = h < p ? -1.0f : 1.0f;
    local = Sequence_FoldHead(q, local, &direction);
    DrawTrackList(c, n->firstChild, q->tracks, q, local, previous);
}

// Walks tracks and evaluation nodes side by side, so the skips here must match the ones that
// decided which tracks got a node. Each track draws before its sub-tracks, which therefore land on
// top of it.
void DrawTrackList(const DrawContext& c, TrackEvalNode* nodes,
                   const std::vector<CSequenceBaseTrack*>& tracks, const CSequence* s, float h,
                   float p) {
    TrackEvalNode* n = nodes;
    for (CSequenceBaseTrack* t : tracks) {
        if (t->IsParameterTrack() || t->disabled) continue;
        TrackEvalNode* node = n;
        if (n) n = n->next;
        // An invisible track does have a node, so this test comes after the advance; made earlier,
        // it would pair the following tracks with the wrong nodes. Its sub-tracks are skipped with
        // it.
        if (t->invisible || !node) continue;
        // These two are drawn by DrawClipMask, through its own calls; drawn here as well, the mask
        // would show as ordinary content.
        if (t->type == SEQ_TRACK_CLIPMASK_MASK || t->type == SEQ_TRACK_CLIPMASK_SUBJECT) continue;
        CSequenceContextScope trackScope(t);
        // This scope lasts past the switch to the end of the loop body, so the sub-tracks are
        // placed relative to this track.
        CWorldScope world(node->matrix);
        switch (t->type) {
        case SEQ_TRACK_GRAPHIC:
            DrawGraphic(c, node, t, s, h);
            break;
        case SEQ_TRACK_SEQUENCE:
            DrawNested(c, node, t, s, h, p);
            break;
        case SEQ_TRACK_CLIPMASK:
            DrawClipMask(c, node, t, s, h, p);
            break;
        case SEQ_TRACK_INSTANCE:
            DrawInstanceTrack(c, t, s, h);
            break;
        case SEQ_TRACK_TEXT:
            DrawText(c, node, t, s, h);
            break;
        case SEQ_TRACK_PARTICLE:
            DrawParticles(c, node, t, s, h);
            break;
        default:
            break;
        }
        if (!t->subTracks.empty()) DrawTrackList(c, node->firstChild, t->subTracks, s, h, p);
    }
}

} // namespace

void Layer_DrawSequence(const CLayer* layer, CLayerSequenceElement* e) {
    // The update comes first because the instance and its nodes are looked up only after it.
    Sequence_UpdateElement(e, true);
    CSequenceInstance* instance = SequenceManager_GetInstance(e->sequenceInstanceId);
    if (!instance || !instance->firstEvalNode) return;
    CSequence* s = SequenceManager_GetSequence(instance->sequenceIndex);
    if (!s) return;
    Matrix placement = Matrix_Identity();
    if (e->x != 0 || e->y != 0 || e->angle != 0 || e->xscale != 1 || e->yscale != 1) {
        const float ox = s->xorigin * e->xscale, oy = s->yorigin * e->yscale;
        Matrix step = Matrix_Identity();
        step.m[0][0] = e->xscale;
        step.m[1][1] = e->yscale;
        placement = step;
        step = Matrix_Identity();
        step.m[3][0] = -ox;
        step.m[3][1] = -oy;
        Matrix_MultiplyCopy(placement, placement, step);
        Matrix_BuildRotationZ(step, e->angle);
        Matrix_MultiplyCopy(placement, placement, step);
        step = Matrix_Identity();
        step.m[3][0] = ox;
        step.m[3][1] = oy;
        Matrix_MultiplyCopy(placement, placement, step);
        // The translation row is overwritten outright, so what the steps above left there is
        // dropped, while the rest keeps the scale followed by the rotation.
        placement.m[3][0] = e->x;
        placement.m[3][1] = e->y;
    }
    CWorldScope elementWorld(placement);
    // The origin shift is nested inside the placement, so it reaches points first. With origin 32,
    // xscale 2 and x 100, a point at 42 goes to 10, then 20, then 120.
    if (s->xorigin != 0 || s->yorigin != 0) {
        Matrix origin = Matrix_Identity();
        origin.m[3][0] = -s->xorigin;
        origin.m[3][1] = -s->yorigin;
        CWorldScope originWorld(origin);
        CSequenceContextScope scope(s);
        // The call stays inside this block because the origin matrix is undone when the block
        // ends.
        DrawTrackList({layer, e, instance}, instance->firstEvalNode, s->tracks, s,
                      instance->headPosition, instance->previousHeadPosition);
        return;
    }
    CSequenceContextScope scope(s);
    DrawTrackList({layer, e, instance}, instance->firstEvalNode, s->tracks, s,
                  instance->headPosition, instance->previousHeadPosition);
}
