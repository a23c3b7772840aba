// A live room's layers at run time: the per-step scrolling of layer offsets and the animation
// of background, sprite and tilemap elements.
#include <cmath>

#include "runner/core/instances/instance.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/pages/background.h"
#include "runner/gfx/pages/background_table.h"
#include "runner/layer/layers/layer.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/rooms/room.h"
#include "runner/sequence/sequence_events.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/sequence/sequence_track.h"

namespace {

// Advances an image index by its speed (per step for speed type 1, else per second) and wraps
// it into the sprite's frames.
void AdvanceIndex(float& index, float speed, int32_t speedType, int32_t sprite) {
    const CSprite* s = Sprite_Get(sprite);
    const int32_t frames = s ? s->frameCount : 0;
    index += speedType == 1 ? speed : speed / static_cast<float>(g_FrameClock.GetFPS());
    if (frames <= 0) return;
    if (index >= static_cast<float>(frames))
        index -= static_cast<float>(frames);
    else if (index < 0.0f)
        index += static_cast<float>(frames);
}

// Advances a tilemap's animation time by its tileset's frame rate over the game speed, kept
// within the tileset's frames. A tileset without frames or frame time does not animate.
void AdvanceTilemap(CLayerTilemapElement* map) {
    const CBackground* tileset = Background_Get(map->tileset);
    if (!tileset || tileset->frameTime <= 0 || tileset->framesPerTile <= 0) return;
    map->frame +=
        static_cast<float>((1000000.0 / double(tileset->frameTime)) / g_FrameClock.GetFPS());
    map->frame = std::fmod(map->frame, static_cast<float>(tileset->framesPerTile));
}

// A sprite element whose sprite plays through a sequence: the head advances by the sequence's
// speed times the element's, through the loop mode; the frame is that of the key at the head.
// False for a sprite without a sequence.
bool AdvanceSequenceSprite(CLayerSpriteElement* e) {
    const CSprite* s = Sprite_Get(e->sprite);
    CSequence* q = s ? s->sequence : nullptr;
    if (!q) return false;
    const double fps = g_FrameClock.GetFPS();
    const float rate = q->playbackSpeedType == 0 ? static_cast<float>(fps) : 1.0f;
    const float from = e->headPosition;
    if (rate != 0.0f) e->headPosition += q->playbackSpeed / rate * e->speed;
    bool finished = false, wrapped = false;
    Sequence_ApplyPlaybackMode(q, &e->headPosition, &e->headDirection, &finished, &wrapped);
    CSequenceBaseTrack* track = q->tracks.empty() ? nullptr : q->tracks.front();
    if (track && track->type == SEQ_TRACK_SPRITE_FRAMES) {
        const CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(track);
        const int32_t key = store ? store->FindKeyAt(e->headPosition, 3.402823466e38f) : -1;
        const CTrackKey* value = key >= 0 ? store->keys[size_t(key)]->First() : nullptr;
        e->index = value ? static_cast<float>(value->index) : -1.0f;
    }
    Sequence_QueueEventKeys(q, e->id, static_cast<float>(fps), e->speed, e->headDirection, from,
                            e->headPosition);
    return true;
}

} // namespace

void CRoom::UpdateLayerAnimation() {
    for (CLayer* layer = layers->list.first; layer; layer = layer->next) {
        layer->x += layer->hspeed;
        layer->y += layer->vspeed;
        for (CLayerElement* e = layer->elements.first; e; e = e->next) {
            if (e->kind == LAYER_ELEMENT_INSTANCE) {
                const CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
                if (i && i->IsDeactivated()) break;
            } else if (e->kind == LAYER_ELEMENT_BACKGROUND) {
                LayerBackground* b = static_cast<CLayerBackgroundElement*>(e)->background;
                if (b) AdvanceIndex(b->index, b->speed, b->speedType, b->sprite);
            } else if (e->kind == LAYER_ELEMENT_SPRITE) {
                auto* s = static_cast<CLayerSpriteElement*>(e);
                if (!AdvanceSequenceSprite(s))
                    AdvanceIndex(s->index, s->speed, s->speedType, s->sprite);
            } else if (e->kind == LAYER_ELEMENT_TILEMAP) {
                AdvanceTilemap(static_cast<CLayerTilemapElement*>(e));
            }
        }
    }
}
