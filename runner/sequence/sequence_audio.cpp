// Audio tracks: emitters per key channel, voices that follow the head.
#include "runner/sequence/sequence_audio.h"

#include <algorithm>

#include "runner/audio/effects/audio_bus_manager.h"
#include "runner/audio/effects/audio_bus_struct.h"
#include "runner/audio/effects/audio_effect_struct.h"
#include "runner/audio/effects/audio_param_tables.h"
#include "runner/audio/front/audio_front.h"
#include "runner/audio/front/audio_front_buses.h"
#include "runner/audio/front/audio_front_world.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/sequence/sequence_channel.h"
#include "runner/sequence/sequence_instance.h"
#include "runner/sequence/sequence_track.h"

namespace {

// Plays the sounds of audio tracks through one emitter per channel value, filed in the instance
// under the context path where the value was found. SequenceAudio_CreateTrackEmitters must run
// first, because evaluation only looks entries up, and both must have the same context pushed for
// the paths to match. Evaluation then starts, restarts, stops and steers the voice of each entry.
// Effect tracks fill the slots of a bus that belongs to their audio track. Stopping or pausing
// voices keeps the entries; SequenceInstance_FreeEmitters drops them.
constexpr int32_t kBusSlots = 8;
constexpr int32_t kKindBus = 34;
// The effect type each audio-effect kind from 35 on makes.
constexpr int32_t kEffectTypes[] = {0, 11, 1, 2, 8, 3, 9, 4, 7, 5, 6};

// The audio track's bus, made on first need; null while the mixer has no buses (audio off or
// not started), as an emitter can be routed to none then.
AudioBusStruct* BusOf(CSequenceBaseTrack* track) {
    if (!track->audioBus && Audio_IsAvailable() && Audio_BusManager()) {
        track->audioBus = Audio_BusCreate();
        if (track->audioBus) GC_WriteBarrier(track, track->audioBus);
    }
    return track->audioBus;
}

// The track at the end of the link chain.
CSequenceBaseTrack* Resolved(CSequenceBaseTrack* track) {
    // The hop limit ends the walk when links form a ring.
    for (int32_t hops = 0; hops < 1024; ++hops) {
        CSequenceBaseTrack* next = SequenceTrack_GetLinkedTrack(track);
        if (!next) break;
        track = next;
    }
    return track;
}

// Sets each parameter of the table whose channel has points.
template <class Set>
void EvaluateParams(CSequenceBaseTrack* s, const AudioParamTable& table, float h, float L,
                    Set set) {
    // Values come from the end of the link chain, while the effect being set still belongs to s
    // itself.
    CSequenceBaseTrack* values = Resolved(s);
    for (int32_t i = 0; i < table.count; ++i) {
        double v;
        if (SequenceTrack_EvaluateEffectChannel(values, i, h, L, table.rows[i].defaultValue,
                                                table.rows[i].integer, &v))
            set(i, v);
    }
}

// Puts the effects of the audio-effect sub-tracks on the track's bus from slot 7 down, empties
// the slots below them and routes the emitter to the bus.
void PlaceEffects(CSequenceBaseTrack* t, int32_t emitter) {
    int32_t slot = kBusSlots - 1;
    for (CSequenceBaseTrack* sub : t->subTracks) {
        // A sub-track takes no slot until SequenceAudio_EvaluateEffectParameters has made its
        // effect.
        if (sub->type != SEQ_TRACK_AUDIO_EFFECT || !sub->effectStruct) continue;
        AudioBusStruct* bus = BusOf(t);
        if (!bus) return;
        // Reached by a ninth effect: slots 7 to 0 are used up, and with slot at -1 the clearing
        // loop below does nothing.
        if (slot < 0) {
            Error_Report("Failed to assign effect to bus. Audio tracks cannot hold more than %d "
                         "audio effect tracks\n",
                         kBusSlots);
            break;
        }
        // Slots are written only when their content differs, so an unchanged set of effects causes
        // no bus writes on later evaluations.
        if (AudioBus_GetEffect(bus, slot) != sub->effectStruct)
            AudioBus_SetEffect(bus, slot, sub->effectStruct);
        --slot;
    }
    // Reads the field instead of calling BusOf, so a track without effects doesn't get a bus just
    // for this.
    if (!t->audioBus) return;
    // With two effects placed in 7 and 6, slots 5 to 0 are emptied, which removes effects whose
    // sub-tracks are gone.
    for (; slot >= 0; --slot)
        if (AudioBus_GetEffect(t->audioBus, slot)) AudioBus_SetEffect(t->audioBus, slot, nullptr);
    if (Audio_EmitterGetBus(emitter) != t->audioBus) Audio_EmitterSetBus(emitter, t->audioBus);
}

void StopVoice(TrackEmitterEntry& entry, CSequenceBaseTrack* track) {
    if (entry.voice < 0) return;
    Audio_StopSound(entry.voice);
    entry.voice = -1;
    if (track && track->audioBus) Audio_BusClearEmitters(track->audioBus);
}

template <class Visit> void ForEachAudioChannel(CSequenceBaseTrack* track, Visit visit) {
    CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(track);
    if (!store) return;
    for (size_t i = 0; i < store->keys.size(); ++i) {
        CKeyframe* k = store->keys[i];
        // The key and then the value are pushed, so inside visit the current path names exactly
        // this channel.
        CSequenceContextScope keyScope(k);
        for (const auto& [channel, value] : k->channels) {
            if (!value) continue;
            CSequenceContextScope valueScope(value);
            visit(int32_t(i), k, value);
        }
    }
}

} // namespace

void SequenceAudio_CreateTrackEmitters(CSequenceInstance* instance,
                                       const std::vector<CSequenceBaseTrack*>& tracks) {
    for (CSequenceBaseTrack* track : tracks) {
        // The track stays on the stack during the recursion, so the paths of its sub-tracks
        // include it.
        CSequenceContextScope trackScope(track);
        if (track->type == SEQ_TRACK_AUDIO)
            ForEachAudioChannel(track, [&](int32_t, CKeyframe*, CTrackKey* value) {
                if (value->index == -1) return;
                const ContextPath path = Sequence_CurrentPath();
                // An existing entry is kept, so a repeated call neither replaces an emitter in use
                // nor makes a second one.
                if (instance->trackEmitters.count(path)) return;
                const int32_t emitter = Audio_EmitterCreate();
                // Without a working emitter no entry is stored, and evaluation passes the channel
                // by.
                if (Audio_EmitterExists(emitter))
                    instance->trackEmitters[path] = TrackEmitterEntry{-1, 1, emitter};
            });
        SequenceAudio_CreateTrackEmitters(instance, track->subTracks);
    }
}

void SequenceAudio_EvaluateTrack(CSequence* s, CSequenceInstance* I, TrackEvalNode* n,
                                 const Matrix& W, CSequenceBaseTrack* t, float h, float p,
                                 float d) {
    // Both indices stay -1 unless a channel of the active key has an entry.
    n->emitterIndex = n->soundIndex = -1;
    CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(t);
    if (!store) return;
    const float gain = n->gain * I->volume * s->volume;
    const bool silent = I->finished || I->paused || t->invisible;
    // An active index of -1 matches no key, so a finished, paused or invisible state stops every
    // voice of the track through the branch below.
    const int32_t active = silent ? -1 : store->FindKeyAt(h, s->length);
    ForEachAudioChannel(t, [&](int32_t i, CKeyframe* k, CTrackKey* value) {
        auto found = I->trackEmitters.find(Sequence_CurrentPath());
        if (found == I->trackEmitters.end()) return;
        TrackEmitterEntry& entry = found->second;
        if (i != active) {
            StopVoice(entry, t);
            return;
        }
        // A voice can't follow a head that turned round, stood still or jumped back. With
        // direction 1, a move from 30 to 10 gives -20, so the voice is stopped and the next block
        // starts it again at the new place.
        if (entry.voice >= 0 &&
            (float(entry.direction) * d <= 0 || (h - p) * float(entry.direction) <= 0))
            StopVoice(entry, t);
        if (entry.voice < 0) {
            entry.direction = int32_t(d);
            if (t->audioBus) Audio_EmitterSetBus(entry.emitter, t->audioBus);
            VoicePlayParams params = PlaySoundParams_Init();
            params.kind = 2;
            params.emitterIndex = entry.emitter;
            params.soundId = value->index;
            params.priority = 1;
            params.loop = value->playbackMode == 0;
            entry.voice = Audio_PlaySound(params);
            // The offset is counted in frames and divided by the rate. For a key at 10 with length
            // 30, a head at 25 and a rate of 60, forward gives 15 frames or 0.25 seconds; backward
            // gives 30 - 1 + 10 - 25 = 14 frames. The clamp covers a head within the key's last
            // frame, such as 39.5.
            float start =
                entry.direction > 0 ? h - k->frame : std::max(0.0f, k->length - 1 + k->frame - h);
            const float rate = I->speedScale * s->playbackSpeed;
            if (rate > 0) start /= rate;
            Audio_SetTrackPosition(entry.voice, start);
        }
        // The voice is tested again because Audio_PlaySound may not have given one.
        if (entry.voice >= 0 && Audio_EmitterExists(entry.emitter)) {
            Audio_EmitterGain(entry.emitter, gain);
            Audio_EmitterPitch(entry.emitter, n->pitch);
            Audio_EmitterFalloff(entry.emitter, n->falloffRef, n->falloffMax, n->falloffFactor);
            Audio_EmitterPosition(entry.emitter, W.m[3][0], W.m[3][1], 0);
            PlaceEffects(t, entry.emitter);
        }
        // If the active key has several channels with entries, the last one visited is what the
        // node reports.
        n->emitterIndex = entry.emitter;
        n->soundIndex = entry.voice;
    });
}

void SequenceAudio_EvaluateEffectParameters(CSequenceBaseTrack* t, CSequenceBaseTrack* s,
                                            int32_t kind, float h, float L, TrackEvalNode*) {
    if (t->type != SEQ_TRACK_AUDIO || s->type != SEQ_TRACK_AUDIO_EFFECT) return;
    AudioBusStruct* bus = BusOf(t);
    if (!bus) return;
    // This kind sets the bus's own parameters and needs no effect object.
    if (kind == kKindBus) {
        EvaluateParams(s, AudioBus_GetParamTable(), h, L,
                       [&](int32_t i, double v) { AudioBus_SetParam(bus, i, v); });
        return;
    }
    if (!s->effectStruct) {
        // The kind must lie from 35 to 45, as the table has eleven entries: 35 reads index 0 and
        // 37 reads index 2, which is type 1.
        s->effectStruct = Audio_EffectCreate(kEffectTypes[kind - kKindBus - 1], nullptr);
        if (!s->effectStruct) return;
        GC_WriteBarrier(s, s->effectStruct);
        // Takes the highest free slot for now; PlaceEffects later arranges the effects in
        // sub-track order.
        int32_t slot = kBusSlots - 1;
        while (slot >= 0 && AudioBus_GetEffect(bus, slot))
            --slot;
        // The track keeps the effect even when the bus is full, so later evaluations skip this
        // block and don't repeat the report from here.
        if (slot < 0)
            Error_Report("Failed to push effect to bus. Audio tracks cannot hold more than %d "
                         "audio effect tracks\n",
                         kBusSlots);
        else
            AudioBus_SetEffect(bus, slot, s->effectStruct);
    }
    AudioEffectStruct* effect = s->effectStruct;
    EvaluateParams(s, effect->GetParamTable(), h, L,
                   [&](int32_t i, double v) { effect->SetParam(i, v); });
}

void SequenceAudio_StopVoices(CSequenceInstance* instance) {
    for (auto& [path, entry] : instance->trackEmitters) {
        if (entry.voice < 0) continue;
        Audio_StopSound(entry.voice);
        // No track is at hand here, so the bus is reached through the emitter.
        if (AudioBusStruct* bus = Audio_EmitterGetBus(entry.emitter)) Audio_BusClearEmitters(bus);
        entry.voice = -1;
    }
}

void SequenceAudio_PauseVoices(CSequenceInstance* instance, bool pause) {
    for (auto& [path, entry] : instance->trackEmitters) {
        if (entry.voice < 0) continue;
        // The state is asked first, so repeating a pause or a resume changes nothing.
        if (pause && !Audio_IsPaused(entry.voice)) Audio_PauseSound(entry.voice);
        if (!pause && Audio_IsPaused(entry.voice)) Audio_ResumeSound(entry.voice);
    }
}

void SequenceInstance_FreeEmitters(CSequenceInstance* instance) {
    for (auto& [path, entry] : instance->trackEmitters) {
        // The voice is stopped before the emitter it plays on is freed.
        if (entry.voice >= 0) Audio_StopSound(entry.voice);
        if (Audio_EmitterExists(entry.emitter)) Audio_EmitterFree(entry.emitter);
    }
    instance->trackEmitters.clear();
}
