// Audio tracks: emitters per key channel, voices that follow the head.
#include "runner/sequence/sequence_audio.h"

#include <algorithm>

#include "runner/audio/front/audio_front.h"
#include "runner/audio/front/audio_front_buses.h"
#include "runner/audio/front/audio_front_world.h"
#include "runner/sequence/sequence_instance.h"
#include "runner/sequence/sequence_track.h"

namespace {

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
        CSequenceContextScope trackScope(track);
        if (track->type == SEQ_TRACK_AUDIO)
            ForEachAudioChannel(track, [&](int32_t, CKeyframe*, CTrackKey* value) {
                if (value->index == -1) return;
                const ContextPath path = Sequence_CurrentPath();
                if (instance->trackEmitters.count(path)) return;
                const int32_t emitter = Audio_EmitterCreate();
                if (Audio_EmitterExists(emitter))
                    instance->trackEmitters[path] = TrackEmitterEntry{-1, 1, emitter};
            });
        SequenceAudio_CreateTrackEmitters(instance, track->subTracks);
    }
}

void SequenceAudio_EvaluateTrack(CSequence* s, CSequenceInstance* I, TrackEvalNode* n,
                                 const Matrix& W, CSequenceBaseTrack* t, float h, float p,
                                 float d) {
    n->emitterIndex = n->soundIndex = -1;
    CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(t);
    if (!store) return;
    const float gain = n->gain * I->volume * s->volume;
    const bool silent = I->finished || I->paused || t->invisible;
    const int32_t active = silent ? -1 : store->FindKeyAt(h, s->length);
    ForEachAudioChannel(t, [&](int32_t i, CKeyframe* k, CTrackKey* value) {
        auto found = I->trackEmitters.find(Sequence_CurrentPath());
        if (found == I->trackEmitters.end()) return;
        TrackEmitterEntry& entry = found->second;
        if (i != active) {
            StopVoice(entry, t);
            return;
        }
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
            float start =
                entry.direction > 0 ? h - k->frame : std::max(0.0f, k->length - 1 + k->frame - h);
            const float rate = I->speedScale * s->playbackSpeed;
            if (rate > 0) start /= rate;
            Audio_SetTrackPosition(entry.voice, start);
        }
        if (entry.voice >= 0 && Audio_EmitterExists(entry.emitter)) {
            Audio_EmitterGain(entry.emitter, gain);
            Audio_EmitterPitch(entry.emitter, n->pitch);
            Audio_EmitterFalloff(entry.emitter, n->falloffRef, n->falloffMax, n->falloffFactor);
            Audio_EmitterPosition(entry.emitter, W.m[3][0], W.m[3][1], 0);
        }
        n->emitterIndex = entry.emitter;
        n->soundIndex = entry.voice;
    });
}

void SequenceAudio_EvaluateEffectParameters(CSequenceBaseTrack*, CSequenceBaseTrack*, int32_t,
                                            float, float, TrackEvalNode*) {}

void SequenceAudio_StopVoices(CSequenceInstance* instance) {
    for (auto& [path, entry] : instance->trackEmitters) {
        if (entry.voice < 0) continue;
        Audio_StopSound(entry.voice);
        if (AudioBusStruct* bus = Audio_EmitterGetBus(entry.emitter)) Audio_BusClearEmitters(bus);
        entry.voice = -1;
    }
}

void SequenceAudio_PauseVoices(CSequenceInstance* instance, bool pause) {
    for (auto& [path, entry] : instance->trackEmitters) {
        if (entry.voice < 0) continue;
        if (pause && !Audio_IsPaused(entry.voice)) Audio_PauseSound(entry.voice);
        if (!pause && Audio_IsPaused(entry.voice)) Audio_ResumeSound(entry.voice);
    }
}

void SequenceInstance_FreeEmitters(CSequenceInstance* instance) {
    for (auto& [path, entry] : instance->trackEmitters) {
        if (entry.voice >= 0) Audio_StopSound(entry.voice);
        if (Audio_EmitterExists(entry.emitter)) Audio_EmitterFree(entry.emitter);
    }
    instance->trackEmitters.clear();
}
