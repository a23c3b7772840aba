// Track evaluation: the node tree, the parameters, and the graphic, sequence and instance
// tracks.
#include "runner/sequence/sequence_evaluate.h"

#include <algorithm>
#include <cmath>

#include "runner/core/gc/gc.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/values/positive_mod.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/layer/layers/layer.h"
#include "runner/particles/particles.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/sequence/sequence_audio.h"
#include "runner/sequence/sequence_channel.h"
#include "runner/sequence/sequence_events.h"
#include "runner/sequence/sequence_instance.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/sequence/sequence_track.h"

namespace {

// Walks a sequence's tracks at a given head and fills a tree of evaluation nodes with what each
// track yields there. Parameter tracks write values into the node of the track that owns them, and
// a bit per parameter kind in setMask records which were written. The node's local matrix is built
// from those values, values set by the parent node are combined in, and the world matrix is passed
// down to child tracks and nested sequences. Instance, particle and audio tracks also act on live
// objects. Nodes persist between evaluations, so part of the work is skipped while the head stands
// still.
constexpr uint64_t Bit(int32_t kind) {
    return uint64_t(1) << kind;
}

constexpr int32_t kKindOrigin = 16;
constexpr int32_t kBurstMode = 1;
// Kinds 24 to 33: the text-effect parameters.
constexpr uint64_t kTextEffectKinds = ((uint64_t(1) << 34) - 1) & ~((uint64_t(1) << 24) - 1);

// The output order is red, green, blue, alpha, unlike the channel order of colour tracks, where
// alpha comes first.
void UnpackColour(uint32_t colour, float out[4]) {
    out[0] = float(colour & 0xFF) / 255.0f;
    out[1] = float((colour >> 8) & 0xFF) / 255.0f;
    out[2] = float((colour >> 16) & 0xFF) / 255.0f;
    out[3] = float((colour >> 24) & 0xFF) / 255.0f;
}

// The track at the end of the link chain: the one whose keys and rows give the values.
CSequenceBaseTrack* Resolved(CSequenceBaseTrack* track) {
    // The limit ends the walk when links form a ring.
    for (int32_t hops = 0; hops < 1024; ++hops) {
        CSequenceBaseTrack* next = SequenceTrack_GetLinkedTrack(track);
        if (!next) break;
        track = next;
    }
    return track;
}

// On failure *out isn't written, so the node field passed in keeps the value it had.
bool Value(CSequenceBaseTrack* s, int32_t channel, float h, float L, float* out) {
    return SequenceTrack_EvaluateValue(Resolved(s), channel, h, L, out);
}

void TextColour(CSequenceBaseTrack* s, float h, float L, uint32_t* colour, float* alpha) {
    uint32_t c;
    if (!SequenceTrack_EvaluateColour(Resolved(s), h, L, &c)) return;
    *colour = c;
    *alpha = float(c >> 24) / 255.0f;
}

bool IsNumeric(int32_t type) {
    return type == SEQ_TRACK_REAL || type == SEQ_TRACK_AUDIO_EFFECT;
}

// Evaluates one parameter track of kind k into the node; false when the track's type does
// not drive that kind.
bool ApplyKind(CSequenceBaseTrack* owner, CSequenceBaseTrack* s, int32_t k, float h, float L,
               TrackEvalNode* n) {
    const int32_t type = s->type;
    const bool numeric = IsNumeric(type);
    const bool real = type == SEQ_TRACK_REAL;
    const bool colour = type == SEQ_TRACK_COLOUR;
    switch (k) {
    case 5:
        // The comma expression discards the result of Value: the kind counts as set as soon as the
        // track type fits, even if no value could be read at this head.
        return real && (Value(s, 0, h, L, &n->gain), true);
    case 6:
        return real && (Value(s, 0, h, L, &n->pitch), true);
    case 7:
        if (!real) return false;
        Value(s, 0, h, L, &n->falloffRef);
        Value(s, 1, h, L, &n->falloffMax);
        Value(s, 2, h, L, &n->falloffFactor);
        return true;
    case 8:
        return numeric && (Value(s, 0, h, L, &n->rotation), true);
    case 9:
    case 10: {
        if (!colour) return false;
        float* target = k == 9 ? n->coloradd : n->colormultiply;
        uint32_t c;
        // A colour that can't be read falls back to the neutral value: 0 for the added colour, 1
        // for the multiplier.
        if (SequenceTrack_EvaluateColour(Resolved(s), h, L, &c))
            UnpackColour(c, target);
        else
            for (int32_t i = 0; i < 4; ++i)
                target[i] = k == 9 ? 0.0f : 1.0f;
        return true;
    }
    case 14:
        if (!numeric) return false;
        Value(s, 0, h, L, &n->posx);
        Value(s, 1, h, L, &n->posy);
        return true;
    case 15:
        if (!numeric) return false;
        Value(s, 0, h, L, &n->scalex);
        Value(s, 1, h, L, &n->scaley);
        return true;
    case 16:
        if (!numeric) return false;
        Value(s, 0, h, L, &n->xorigin);
        Value(s, 1, h, L, &n->yorigin);
        return true;
    case 17: {
        if (!real) return false;
        Value(s, 0, h, L, &n->imagespeed);
        n->localFlags |= NODE_IMAGE_SPEED;
        // For a graphic or instance track the position in the animation is the integral of the
        // speed since the start of the current key, so a changing speed adds up correctly. A
        // constant speed of 0.5 with the key at 10 and the head at 30 gives 10 frames. The value
        // -1 means no position is known.
        if (owner->type == SEQ_TRACK_GRAPHIC || owner->type == SEQ_TRACK_INSTANCE) {
            n->framePosition = -1;
            const CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(owner);
            const int32_t key = store ? store->FindKeyAt(h, L) : -1;
            float integral;
            if (key >= 0 && SequenceTrack_IntegrateChannel(
                                Resolved(s), 0, store->keys[size_t(key)]->frame, h, &integral))
                n->framePosition = integral;
        }
        return true;
    }
    case 18:
        if (!real) return false;
        Value(s, 0, h, L, &n->imageindex);
        n->localFlags |= NODE_IMAGE_INDEX;
        return true;
    case 20:
        if (!real) return false;
        Value(s, 0, h, L, &n->frameSizeX);
        Value(s, 1, h, L, &n->frameSizeY);
        return true;
    case 21:
        return real && (Value(s, 0, h, L, &n->characterSpacing), true);
    case 22:
        return real && (Value(s, 0, h, L, &n->lineSpacing), true);
    case 23:
        return real && (Value(s, 0, h, L, &n->paragraphSpacing), true);
    case 24:
        return real && (Value(s, 0, h, L, &n->text.thickness), true);
    case 26:
        return real && (Value(s, 0, h, L, &n->text.glowStart), true);
    case 27:
        return real && (Value(s, 0, h, L, &n->text.glowEnd), true);
    case 29:
        return real && (Value(s, 0, h, L, &n->text.outlineDist), true);
    case 31:
        return real && (Value(s, 0, h, L, &n->text.shadowSoftness), true);
    case 32:
        if (!real) return false;
        Value(s, 0, h, L, &n->text.shadowOffsetX);
        Value(s, 1, h, L, &n->text.shadowOffsetY);
        return true;
    case 25:
        return colour && (TextColour(s, h, L, &n->text.coreColour, &n->text.coreAlpha), true);
    case 28:
        return colour && (TextColour(s, h, L, &n->text.glowColour, &n->text.glowAlpha), true);
    case 30:
        return colour && (TextColour(s, h, L, &n->text.outlineColour, &n->text.outlineAlpha), true);
    case 33:
        return colour && (TextColour(s, h, L, &n->text.shadowColour, &n->text.shadowAlpha), true);
    default:
        return false;
    }
}

// The translation is multiplied on the right, so it takes effect after everything already in m.
void Translate(Matrix& m, float x, float y) {
    Matrix t = Matrix_Identity();
    t.m[3][0] = x;
    t.m[3][1] = y;
    Matrix_MultiplyCopy(m, m, t);
}

// Step 6 of an evaluation: what the parent node set, combined into the node.
void Inherit(TrackEvalNode* node, const TrackEvalNode* parent) {
    // Both masks are copied before the union is stored, because combine must still tell the node's
    // own kinds from the parent's.
    const uint64_t p = parent->setMask, c = node->setMask;
    node->setMask = p | c;
    auto combine = [&](int32_t kind, float* mine, const float* theirs, int32_t count, bool add) {
        if (!(p & Bit(kind))) return;
        for (int32_t i = 0; i < count; ++i) {
            // A kind only the parent set is copied; a kind both set is added or multiplied, so a
            // gain of 0.5 under a gain of 0.5 gives 0.25. A kind only the node set stays as it is.
            // Position, rotation and scale are missing here because they reach the child through
            // the matrices.
            if (!(c & Bit(kind)))
                mine[i] = theirs[i];
            else if (add)
                mine[i] += theirs[i];
            else
                mine[i] *= theirs[i];
        }
    };
    combine(10, node->colormultiply, parent->colormultiply, 4, false);
    combine(9, node->coloradd, parent->coloradd, 4, true);
    combine(5, &node->gain, &parent->gain, 1, false);
    combine(6, &node->pitch, &parent->pitch, 1, false);
    combine(7, &node->falloffRef, &parent->falloffRef, 1, false);
    combine(7, &node->falloffMax, &parent->falloffMax, 1, false);
    combine(7, &node->falloffFactor, &parent->falloffFactor, 1, false);
    combine(17, &node->imagespeed, &parent->imagespeed, 1, false);
    combine(18, &node->imageindex, &parent->imageindex, 1, true);
}

// A sequence's frames per second.
double RateOf(const CSequence* s) {
    // With type 0 the speed is already in frames per second. Otherwise it is in sequence frames
    // per game frame: 0.5 at 60 FPS gives 30.
    return s->playbackSpeedType == 0 ? s->playbackSpeed : s->playbackSpeed * g_FrameClock.GetFPS();
}

// The message keys of the sprite's own sequence that the sprite passed between the previous
// head and this one, queued as sprite events of the sequence instance.
void QueueGraphicSpriteEvents(const TrackEvalNode* n, const CSprite* sprite, const CSequence* outer,
                              CSequenceInstance* I, const CKeyFrameStore* store, int32_t key,
                              float h, float p, float direction) {
    CSequence* q = sprite->sequence;
    // No events are queued when the image index is set directly, when the sprite has a single
    // frame, or when there is no instance to receive them.
    if (!q || (n->localFlags & NODE_IMAGE_INDEX) || sprite->frameCount < 2 || !I) return;
    if (q->tracks.empty() || q->tracks.front()->type != SEQ_TRACK_SPRITE_FRAMES) return;
    const float to = Sequence_SpriteSequencePosition(sprite, outer, store, key, n, h);
    // The node is left out for the previous head, because its framePosition was worked out for h
    // and not for p.
    const float from = Sequence_SpriteSequencePosition(sprite, outer, store, key, nullptr, p);
    if (from == to) return;
    Sequence_QueueEventKeys(q, I->id, float(g_FrameClock.GetFPS()), 1.0f, direction, from, to);
}

void EvaluateGraphicTrack(TrackEvalNode* n, CSequenceBaseTrack* t, const CSequence* outer,
                          CSequenceInstance* I, float h, float p, float direction) {
    // Reset first, so that a head without a key, or a key whose sprite doesn't exist, leaves the
    // node without a sprite.
    n->spriteIndex = -1;
    const CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(t);
    const int32_t key = store ? store->FindKeyAt(h, outer->length) : -1;
    if (key < 0) return;
    const CTrackKey* value = store->keys[size_t(key)]->First();
    if (!value || !Sprite_Exists(value->index)) return;
    n->spriteIndex = value->index;
    const CSprite* sprite = Sprite_Get(value->index);
    // The sprite's own origin is added to the one from the origin parameter: 4 from the parameter
    // and 16 from the sprite give 20. Each axis is left alone when its flag says the origin was
    // given.
    if (!(n->localFlags & NODE_XORIGIN_GIVEN)) n->xorigin += float(sprite->xOrigin);
    if (!(n->localFlags & NODE_YORIGIN_GIVEN)) n->yorigin += float(sprite->yOrigin);
    QueueGraphicSpriteEvents(n, sprite, outer, I, store, key, h, p, direction);
}

// Each crossed key of a sequence track whose channel names an existing sequence, with the key,
// the value and the nested sequence pushed.
template <class Visit>
void ForEachNestedKey(CSequence* outer, CSequenceBaseTrack* t, float h, float p, float direction,
                      Visit visit) {
    const CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(t);
    if (!store) return;
    int32_t first[2], last[2];
    // FindKeys receives the speed without its sign, so a negative speed is expressed by turning
    // the direction round.
    const float dir = outer->playbackSpeed < 0 ? -direction : direction;
    if (!store->FindKeys(outer->loopmode, std::fabs(outer->playbackSpeed), outer->length, p, h, dir,
                         first, last, false, false))
        return;
    for (int32_t r = 0; r < 2; ++r) {
        // The crossed keys come back as up to two index ranges; a negative first or a last below
        // first marks an empty one.
        if (first[r] < 0 || last[r] < first[r]) continue;
        for (int32_t i = first[r]; i <= last[r]; ++i) {
            CKeyframe* k = store->keys[size_t(i)];
            CTrackKey* value = k->First();
            CSequence* nested = value ? SequenceManager_GetSequence(value->index) : nullptr;
            if (!nested) continue;
            // The key, its value and the nested sequence are pushed for the duration of the visit.
            // They become part of the path under which the objects of nested tracks are looked up,
            // so the same sequence used by two keys keeps separate instances.
            CSequenceContextScope keyScope(k), valueScope(value), sequenceScope(nested);
            const float span =
                k->stretch ? (size_t(i) + 1 < store->keys.size() ? store->keys[size_t(i) + 1]->frame
                                                                 : outer->length) -
                                 k->frame
                           : k->length;
            // The head is cut to a whole frame before the test. A key at 10 with length 5 is
            // visited up to a head of 14.9, while a key at 10.5 is first visited at 11.
            const float whole = std::trunc(h);
            if (k->frame <= whole && whole < k->frame + span) visit(k, nested, span);
        }
    }
}

void EvaluateSequenceOrigin(CSequence* outer, TrackEvalNode* n, CSequenceBaseTrack* t, float h,
                            float p, float direction) {
    ForEachNestedKey(outer, t, h, p, direction, [&](CKeyframe*, CSequence* q, float) {
        if (!(n->localFlags & NODE_XORIGIN_GIVEN)) n->xorigin += q->xorigin;
        if (!(n->localFlags & NODE_YORIGIN_GIVEN)) n->yorigin += q->yorigin;
    });
}

void EvaluateSequenceTrack(CLayerSequenceElement* element, CSequence* outer,
                           CSequenceInstance* instance, TrackEvalNode* n, const Matrix& world,
                           CSequenceBaseTrack* t, float h, float p, float direction, bool force) {
    ForEachNestedKey(outer, t, h, p, direction, [&](CKeyframe* k, CSequence* q, float span) {
        n->sequence = q;
        n->sequenceID = q->index;
        GC_WriteBarrier(n, q);
        // Both heads are held inside the key's span and counted from its start, so movement before
        // or after the key doesn't reach the nested sequence.
        float local = std::clamp(h, k->frame, k->frame + span) - k->frame;
        float previous = std::clamp(p, k->frame, k->frame + span) - k->frame;
        float rate = 1.0f;
        // Converts outer frames to nested frames. An outer speed of 30 and a nested speed of 60
        // give a rate of 2, so 10 frames into the key the nested head is at 20. An outer speed of
        // 0 keeps the rate at 1, which avoids the division.
        if (outer->playbackSpeed != 0)
            rate = outer->playbackSpeedType == 0 ? q->playbackSpeed / outer->playbackSpeed
                                                 : q->playbackSpeed;
        local *= rate;
        previous *= rate;
        float nestedDirection = p > h ? -1.0f : 1.0f;
        // The loop mode of the nested sequence is applied last, and on a ping-pong return leg it
        // also reverses the direction handed down.
        local = Sequence_FoldHead(q, local, &nestedDirection);
        Sequence_EvaluateTracks(element, q, instance, &n->firstChild, n, world, t, q->tracks, local,
                                previous, nestedDirection, force);
    });
}

// The instance's blend colour and alpha from the node's multiplier and the element's colour.
void TintInstance(CInstance* inst, const TrackEvalNode* n, const CLayerSequenceElement* e) {
    // Without an element the tint is white and opaque, so only the node's multiplier counts.
    const uint32_t blend = e ? uint32_t(e->blend) : 0xFFFFFFFF;
    const bool white = (blend & 0xFFFFFF) == 0xFFFFFF;
    uint32_t packed = 0;
    for (int32_t i = 0; i < 3; ++i) {
        float c = n->colormultiply[i];
        if (!white) c *= float((blend >> (8 * i)) & 0xFF) / 255.0f;
        // The product is limited to 0..255 and then truncated, so a multiplier of 0.5 on white
        // gives 127 and one above 1 can't spill into the next channel.
        packed |= uint32_t(std::clamp(c * 255.0f, 0.0f, 255.0f)) << (8 * i);
    }
    inst->image_blend = packed;
    inst->image_alpha = (e ? e->alpha : 1.0f) * n->colormultiply[3];
    inst->UpdateIdentityTransform();
}

void EvaluateInstanceTrack(CLayerSequenceElement* e, CSequence* sequence, CSequenceInstance* I,
                           TrackEvalNode* n, const Matrix& W, CSequenceBaseTrack* t, float h) {
    n->instanceID = -4;
    const CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(t);
    if (!store) return;
    float a = std::atan2(W.m[0][1], W.m[0][0]) * -57.2957763671875f;
    // The scales are the lengths of the matrix's first two rows; their signs are lost in this and
    // are recovered below.
    float sx = std::sqrt(W.m[0][0] * W.m[0][0] + W.m[0][1] * W.m[0][1]);
    float sy = std::sqrt(W.m[1][0] * W.m[1][0] + W.m[1][1] * W.m[1][1]);
    // A negative determinant means one axis is mirrored, and the matrix alone doesn't tell which.
    // If the angle agrees with the node's own rotation, y is mirrored. Otherwise the half turn is
    // taken back and x is mirrored: scale (-1, 1) without rotation first reads as a half turn and
    // ends as sx = -1 with no visible turn.
    if (W.m[1][1] * W.m[0][0] - W.m[1][0] * W.m[0][1] < 0) {
        if (std::fabs(a - n->rotation) > 0.0001f) {
            a -= 180.0f;
            sx = -sx;
        } else {
            sy = -sy;
        }
    }
    const int32_t active = store->FindKeyAt(h, sequence->length);
    const uint64_t changed = e ? e->changed : 0;
    const bool layerOffset = e && e->layer && (e->layer->x != 0 || e->layer->y != 0);
    // All keys are visited, not just the active one, because the instances belonging to the other
    // keys have to be hidden.
    for (size_t i = 0; i < store->keys.size(); ++i) {
        CKeyframe* k = store->keys[i];
        CSequenceContextScope keyScope(k);
        for (const auto& entry : k->channels) {
            CSequenceContextScope valueScope(entry.second);
            // The lookup depends on the key and value scopes above being pushed, since the current
            // path is the key of the map. A value whose instance hasn't been created is skipped.
            auto found = I->trackInstances.find(Sequence_CurrentPath());
            if (found == I->trackInstances.end() || found->second.instanceId < 0) continue;
            CInstance* inst = Instance_FindById(found->second.instanceId);
            if (!inst) continue;
            inst->SetFlag(INSTANCE_FLAGS_IN_SEQUENCE, true);
            inst->sequenceInstance = I;
            GC_WriteBarrier(inst, I);
            if (int32_t(i) != active) {
                inst->SetFlag(INSTANCE_FLAG_VISIBLE, false);
                continue;
            }
            n->instanceID = inst->id;
            inst->SetFlag(INSTANCE_FLAG_VISIBLE, true);
            // The position is written only if the track sets it, the element's position bit is
            // marked (0x4000 is bit 14, the same number as the kind) or the layer is shifted.
            // Otherwise the instance keeps the place its own code gave it. Angle and scale below
            // follow the same rule with bits 8 and 15.
            if ((n->setMask & Bit(14)) || (changed & 0x4000) || layerOffset)
                inst->SetPosition(W.m[3][0], W.m[3][1]);
            if ((n->setMask & Bit(8)) || (changed & 0x100)) inst->SetImageAngle(a);
            if ((n->setMask & Bit(15)) || (changed & 0x8000)) {
                inst->SetImageXScale(sx);
                inst->SetImageYScale(sy);
            }
            if ((n->setMask & Bit(10)) ||
                (e && ((uint32_t(e->blend) & 0xFFFFFF) != 0xFFFFFF || e->alpha != 1)))
                TintInstance(inst, n, e);
            if (n->setMask & Bit(17)) inst->image_speed = n->imagespeed;
            if (n->setMask & Bit(18)) inst->image_index = n->imageindex;
        }
    }
}

// The text effects the text parameters switch on, while the track has a key at the head: a
// thickness, a core colour other than opaque white, a glow range, an outline distance or a
// shadow (softness or offset); the colours of glow, outline and shadow enable nothing alone.
void EvaluateTextTrack(TrackEvalNode* n, CSequenceBaseTrack* t, float h, float L) {
    const CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(t);
    if (!store || store->FindKeyAt(h, L) < 0) return;
    TextEffects& e = n->text;
    e.enabled = false;
    if (!(n->setMask & kTextEffectKinds)) return;
    auto set = [&](int32_t kind) { return (n->setMask & Bit(kind)) != 0; };
    e.enabled = (set(24) && e.thickness != 0) ||
                (set(25) && ((e.coreColour & 0xFFFFFF) != 0xFFFFFF || e.coreAlpha != 1));
    e.glowEnabled = (set(26) && e.glowStart != 0) || (set(27) && e.glowEnd != 0);
    e.outlineEnabled = set(29) && e.outlineDist != 0;
    e.dropShadowEnabled = (set(31) && e.shadowSoftness != 0) ||
                          (set(32) && (e.shadowOffsetX != 0 || e.shadowOffsetY != 0));
    // The general switch is on when any single effect is, so it must be worked out after the other
    // three.
    e.enabled = e.enabled || e.glowEnabled || e.outlineEnabled || e.dropShadowEnabled;
}

// The particle system the draw pass made for the track: placed by the world matrix and stepped
// once per evaluation; a wrap of the head starts its delays and bursts again.
void EvaluateParticleTrack(CSequence* sequence, CSequenceInstance* I, const Matrix& world,
                           CSequenceBaseTrack* t, float h) {
    const CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(t);
    const int32_t key = store ? store->FindKeyAt(h, sequence->length) : -1;
    if (key < 0 || !store->keys[size_t(key)]->First()) return;
    // The system is looked up by track id; with no entry, or an entry of -1, there is nothing to
    // move or step.
    auto found = I->particleSystems.find(t->trackId);
    if (found == I->particleSystems.end() || found->second == -1) return;
    const int32_t system = found->second;
    ParticleSystem_SetMatrix(system, &world.m[0][0]);
    ParticleSystemInstance* s = ParticleSystem_Get(system);
    if (s && I->wrappedThisStep) {
        for (size_t i = 0; i < s->emitters.size(); ++i) {
            ParticleEmitter* e = s->emitters[i];
            if (!e || !e->exists) continue;
            // The delay is reset before delayLeft is tested, so a burst emitter without a delay
            // fires at once on the wrap and one with a delay waits for it to run out.
            ParticleEmitter_ResetDelay(*e);
            if (e->enabled && ParticleType_Exists(e->type) && e->mode == kBurstMode &&
                e->delayLeft <= 0)
                ParticleEmitter_Emit(system, int32_t(i), e->type, e->number);
        }
    }
    ParticleSystem_Update(system);
}

} // namespace

// Gives the head inside the sprite's own sequence for a head h of the outer one: the time since
// the key's start, scaled by the ratio of the two rates and folded by the loop mode. At 15 against
// 60 frames per second, 40 frames into the key is position 10. The sprite must have a sequence and
// key must be a valid index. An outer rate of 0 gives ratio 0 and so the start.
float Sequence_SpriteSequencePosition(const CSprite* sprite, const CSequence* outer,
                                      const CKeyFrameStore* store, int32_t key,
                                      const TrackEvalNode* n, float h) {
    const CSequence* q = sprite->sequence;
    const CKeyframe* k = store->keys[size_t(key)];
    const float span = store->GetKeyLength(key, outer->length);
    const double outerRate = RateOf(outer);
    const float ratio = outerRate != 0 ? float(RateOf(q) / outerRate) : 0.0f;
    float position = (std::clamp(h, k->frame, k->frame + span) - k->frame) * ratio;
    // With an image-speed parameter the integrated framePosition replaces the elapsed time, but
    // the ratio of the rates still applies.
    if (n && (n->localFlags & NODE_IMAGE_SPEED) && n->framePosition >= 0)
        position = n->framePosition * ratio;
    float direction = 1.0f;
    return Sequence_FoldHead(q, position, &direction);
}

// Brings a head into the sequence according to its loop mode. With L = 60, mode 0 stops 65 at 60,
// mode 1 wraps it to 5, and mode 2 runs back and forth. *direction is written only by mode 2 and
// only for a head outside 0..L, so the caller must set it beforehand.
float Sequence_FoldHead(const CSequence* q, float h, float* direction) {
    const float L = q->length;
    switch (q->loopmode) {
    case 0:
        if (h <= 0) return 0.0f;
        return h > L ? L : h;
    case 1:
        return h < 0 || h >= L ? Float_PositiveMod(h, L) : h;
    case 2:
        if (h < 0 || h >= L) {
            h = std::fabs(h);
            const float r = Float_PositiveMod(h, L);
            // An odd number of completed runs means the way back: with L = 60, a head of 70 has
            // one run and a rest of 10, giving 50 backwards, while 130 has two and gives 10
            // forwards. The test on L prevents a division by zero.
            const auto turns = L > 0 ? int64_t(h / L) : 0;
            if (turns % 2 != 0) {
                *direction = -1.0f;
                return L - r;
            }
            *direction = 1.0f;
            return r;
        }
        return h;
    default:
        return h;
    }
}

// The order matters: the origin is moved to zero, scale and rotation act around it, and the
// position comes last. With origin (16, 16), scale 2, no rotation and position (100, 50), the
// point (16, 16) lands on (100, 50) and (17, 16) on (102, 50).
void TrackEvalNode_BuildLocalMatrix(TrackEvalNode* n) {
    Matrix& m = n->matrix;
    m = Matrix_Identity();
    if (n->xorigin != 0 || n->yorigin != 0) Translate(m, -n->xorigin, -n->yorigin);
    Matrix s = Matrix_Identity();
    s.m[0][0] = n->scalex;
    s.m[1][1] = n->scaley;
    Matrix_MultiplyCopy(m, m, s);
    Matrix r;
    Matrix_BuildRotationZ(r, n->rotation);
    Matrix_MultiplyCopy(m, m, r);
    Translate(m, n->posx, n->posy);
}

void SequenceTrack_EvaluateParameters(CSequenceBaseTrack* t, float h, float L, TrackEvalNode* n,
                                      uint32_t inheritedLow) {
    // The origin kind is never remembered as already applied. Both origins are zeroed on each
    // evaluation, so an apply-once origin that was skipped would stay at 0.
    uint64_t inherited = inheritedLow & ~Bit(kKindOrigin);
    n->xorigin = n->yorigin = 0;
    n->setMask = 0;
    // creationMask remembers which apply-once kinds have been applied; a kind missing from
    // inherited is forgotten here and applies again.
    n->creationMask &= inherited;
    n->localFlags = 0;
    uint64_t e = n->creationMask;
    for (CSequenceBaseTrack* s : t->subTracks) {
        if (!s->IsParameterTrack() || s->disabled) continue;
        const int32_t k = s->subType;
        // Each kind needs a bit in a 64-bit mask, so a number outside 0..63 can't be recorded, and
        // shifting by it would be undefined.
        if (k < 0 || k > 63) continue;
        if (s->appliesOnce) {
            // An apply-once track gives way both to an earlier evaluation and to another track
            // that has set the same kind in this one.
            if ((e & Bit(k)) || (n->setMask & Bit(k))) continue;
            e |= Bit(k);
        } else {
            e &= ~Bit(k);
        }
        if (k >= 34 && k <= 45) {
            SequenceAudio_EvaluateEffectParameters(t, s, k, h, L, n);
            continue;
        }
        // The bit is set only if the track type drives the kind, so later steps can trust setMask
        // to name kinds that were really handled.
        if (ApplyKind(t, s, k, h, L, n)) n->setMask |= Bit(k);
    }
    n->creationMask = e & inherited;
}

// Evaluates a list of tracks into the chain of nodes starting at *slot, then descends into their
// children. Nodes are matched to tracks by position and reused; parameter and disabled tracks take
// no node, so enabling a track moves the ones after it to other nodes. head and previousHead are
// in frames of this sequence, and matrix is the parent's world matrix.
void Sequence_EvaluateTracks(CLayerSequenceElement* element, CSequence* sequence,
                             CSequenceInstance* instance, TrackEvalNode** slot,
                             VVObjectBase* parentObject, const Matrix& matrix,
                             CSequenceBaseTrack* parentTrack,
                             const std::vector<CSequenceBaseTrack*>& tracks, float head,
                             float previousHead, float direction, bool force) {
    for (CSequenceBaseTrack* t : tracks) {
        if (t->IsParameterTrack() || t->disabled) continue;
        CSequenceContextScope trackScope(t);
        TrackEvalNode* node = *slot;
        if (!node) {
            node = new TrackEvalNode();
            // At the top level the parent object may be something other than a node; parent then
            // stays null and nothing is inherited.
            if (parentObject && parentObject->kind == OBJECT_KIND_TRACK_EVAL_NODE)
                node->parent = static_cast<TrackEvalNode*>(parentObject);
            *slot = node;
            if (parentObject) GC_WriteBarrier(parentObject, node);
        }
        node->track = t;
        GC_WriteBarrier(node, t);
        bool reevaluated = false;
        if (force || head != node->lastEvaluatedHead) {
            uint64_t inherited = ~uint64_t(0);
            // A kind the parent set, other than by an earlier apply-once, is taken out, so the
            // child's own apply-once value is evaluated again. Were it skipped, its bit would be
            // missing from setMask and Inherit would replace the child's value with the parent's
            // instead of combining them.
            if (node->parent) inherited = ~node->parent->setMask | node->parent->creationMask;
            SequenceTrack_EvaluateParameters(t, head, sequence->length, node,
                                             uint32_t(inherited & 0xFFFFFFFF));
            node->lastEvaluatedHead = head;
            reevaluated = true;
        }
        // This step and the next add the origins of sprites and nested sequences, so they must
        // come before the local matrix is built from xorigin and yorigin.
        if (t->type == SEQ_TRACK_GRAPHIC)
            EvaluateGraphicTrack(node, t, sequence, instance, head, previousHead, direction);
        if (t->type == SEQ_TRACK_SEQUENCE)
            EvaluateSequenceOrigin(sequence, node, t, head, previousHead, direction);
        if (reevaluated) {
            TrackEvalNode_BuildLocalMatrix(node);
            if (node->parent) {
                // The parent's matrix begins by subtracting its origin. Adding it back here makes
                // a child at (0, 0) sit on the parent's position; bit 0 of the parent track's
                // traits turns this off.
                if (!(parentTrack && (parentTrack->traits & 1)))
                    Translate(node->matrix, node->parent->xorigin, node->parent->yorigin);
                Inherit(node, node->parent);
            }
        }
        Matrix world;
        // Computed even when the node wasn't re-evaluated, because the matrix from above can move
        // while the head stands still.
        Matrix_Multiply(world, node->matrix, matrix);
        switch (t->type) {
        case SEQ_TRACK_AUDIO:
            SequenceAudio_EvaluateTrack(sequence, instance, node, world, t, head, previousHead,
                                        direction);
            break;
        case SEQ_TRACK_SEQUENCE:
            EvaluateSequenceTrack(element, sequence, instance, node, world, t, head, previousHead,
                                  direction, force);
            break;
        case SEQ_TRACK_INSTANCE:
            EvaluateInstanceTrack(element, sequence, instance, node, world, t, head);
            break;
        case SEQ_TRACK_TEXT:
            EvaluateTextTrack(node, t, head, sequence->length);
            break;
        case SEQ_TRACK_PARTICLE:
            EvaluateParticleTrack(sequence, instance, world, t, head);
            break;
        default:
            break;
        }
        // Children are forced whenever this node was re-evaluated, since their values and matrices
        // include what they took from it.
        if (!t->subTracks.empty())
            Sequence_EvaluateTracks(element, sequence, instance, &node->firstChild, node, world, t,
                                    t->subTracks, head, previousHead, direction, reevaluated);
        slot = &node->next;
    }
}

// Gives a fractional sprite frame index at x, or -1 when no key covers x or no value is found. The
// fraction shows how far the head has moved through the current image.
float SequenceTrack_GetSpriteFrameAt(CSequenceBaseTrack* track, float x) {
    const CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(track);
    if (!store) return -1.0f;
    // The key covering x, without the end rule.
    int32_t r = -1;
    const auto n = store->keys.size();
    for (size_t i = 0; i < n; ++i) {
        const CKeyframe* k = store->keys[i];
        // A stretched last key gets a practically endless span, so it covers each later x.
        const float d =
            k->stretch ? (i + 1 < n ? store->keys[i + 1]->frame - k->frame : 3.4e38f) : k->length;
        // The search doesn't stop at a match, so where keys overlap the later one wins.
        if (k->frame <= x && x < k->frame + d) r = int32_t(i);
    }
    if (r < 0) return -1.0f;
    const CKeyframe* rk = store->keys[size_t(r)];
    const CKeyframe* nk = size_t(r) + 1 < n ? store->keys[size_t(r) + 1] : nullptr;
    const CTrackKey* rv = rk->First();
    const CTrackKey* nv = nk ? nk->First() : nullptr;
    if (rv) {
        // Blends from this key's index to the next one's: index 3 at frame 0 and index 4 at frame
        // 4 give 3.25 at x = 1.
        if (nk && nv)
            return float(rv->index) +
                   (x - rk->frame) / (nk->frame - rk->frame) * float(nv->index - rv->index);
        // With no next value the index climbs by one over the key's length: index 7 at frame 10
        // with length 4 gives 7.5 at x = 12. A length of 0 counts as one frame, which keeps the
        // divisor from being zero.
        const float end = rk->length != 0 ? rk->frame + rk->length : rk->frame + 1;
        return float(rv->index) + (x - rk->frame) / (end - rk->frame);
    }
    // A covering key without a value borrows the index of the next key.
    return nv ? float(nv->index) : -1.0f;
}
