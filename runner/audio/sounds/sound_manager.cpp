// The sound manager's start-up, frame update and shut-down.
#include "runner/audio/sounds/sound_manager.h"

#include "runner/audio/effects/audio_bus_manager.h"
#include "runner/audio/mixer/stopped_source_queue.h"
#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_mix.h"
#include "runner/audio/mixer/vval_output.h"
#include "runner/audio/recording/audio_recorder.h"
#include "runner/audio/sounds/audio_emitter.h"
#include "runner/audio/sounds/audio_group.h"
#include "runner/audio/sounds/sound_asset.h"
#include "runner/audio/sounds/sound_tables.h"
#include "runner/audio/streams/audio_buffer_sound.h"
#include "runner/audio/streams/ogg_audio.h"

#include <algorithm>
#include <cstdio>

namespace {

// Brings the audio layer up, steps it once per frame and takes it down, holding the bus manager
// and the stopped-source queue in between. Start-up opens the device before it creates the
// sources, since the sources need a working context. The frame update first releases ended voices,
// then steps the faders, and only then writes voice gains, so the sources get this frame's values.
// Changing the channel count and shutting down both stop the voices while their sources still
// exist, then delete the sources.
constexpr int32_t kMaxVoices = 127;

StoppedSourceQueue* g_stopped = nullptr;
AudioBusManager* g_buses = nullptr;

// After a change of the default device: the old device closes and a new one takes its place.
void SwitchDevice() {
    VVAL_Context* context = vvalcGetCurrentContext();
    ALCdevice_struct* old = context ? vvalcGetContextsDevice(context) : nullptr;
    if (!old) return;
    Audio_CloseDevice(old);
    // The context lets go of the closed device before the new one is opened, so it never points at
    // a dead device in between.
    vvalcSetContextsDevice(context, nullptr);
    vvalcSetContextsDevice(context, Audio_OpenDevice(nullptr));
    if (g_buses) g_buses->NotifyDeviceChanged(Audio_CurrentDeviceFormat());
}

} // namespace

void Audio_CreateALSources(int32_t n) {
    auto& pool = Audio_Tables().pool;
    // The ids held before are overwritten, not deleted, so a caller that replaces a pool has to
    // delete the old sources first.
    pool.assign(size_t(n), 0);
    vvalGenSources(n, pool.data());
    Audio_CheckALError("Generating AL sources");
    Audio_OggAudio().Setup(4, n);
}

StoppedSourceQueue* Audio_StoppedSources() {
    return g_stopped;
}

void Audio_Init() {
    Audio_InitDevice();
    Audio_CheckALError("Initialising AL");
    if (!g_buses) {
        g_buses = new AudioBusManager;
        Audio_SetBusManager(g_buses);
    }
    Audio_ListenerCreate();
    // This makes 127 + 1 = 128 sources.
    Audio_CreateALSources(kMaxVoices + 1);
    vvalDistanceModel(AL_INVERSE_DISTANCE);
    Audio_Listener()->SetPosition(0, 0, 0);
    Audio_Listener()->SetOrientation(0, 0, 1, 0, 1, 0);
    vvalListener3f(AL_POSITION, 0, 0, 0);
    // The first three numbers are the direction the listener faces, the last three its up vector.
    const float orientation[] = {0, 0, 1, 0, 1, 0};
    vvalListenerfv(AL_ORIENTATION, orientation);
    // A sound of group 0 without encoded data is skipped by Audio_SoundPrepareData.
    if (AudioGroup* group = Audio_FindGroup(0))
        for (SoundAsset* sound : group->sounds)
            Audio_SoundPrepareData(sound);
    if (!g_stopped) {
        g_stopped = Audio_StoppedSourceQueueCreate();
        VVAL_SetStoppedSourceQueue(g_stopped);
    }
    Audio_CheckALError("Audio_Init");
}

void Audio_Update() {
    if (Audio_TakeDeviceChanged()) SwitchDevice();
    if (g_stopped) {
        Audio_StoppedSourceQueueDrain(g_stopped);
        // A late record does no harm to a slot that already plays something else: each play gets a
        // new voice id, so the old id finds nothing.
        for (const PlaybackEndedRecord& r : StoppedSourceQueue_Ended(g_stopped))
            if (SoundVoice* v = Audio_FindVoice(r.voiceId)) Audio_VoiceRelease(v);
    }
    int64_t now = VVAL_NowNs();
    // The mixer clock is seeded only while it is still zero, but the update time moves every
    // frame.
    if (g_VVAL_MixerClock.load() == 0) g_VVAL_MixerClock.store(now);
    g_VVAL_UpdateTime.store(now);
    Audio_GroupsStep();
    if (AudioListener* listener = Audio_Listener()) listener->Push();
    Audio_OggAudio().FrameUpdate();
    GainFader_StepAll();
    for (auto& v : Audio_Tables().voices) {
        if (v->stopCountdown != 0) {
            // A soft stop sets the countdown to 1. The next update makes it 2, and the one after
            // makes it 3 and stops the voice hard. If that stop leaves the countdown at 3, as for
            // a stream voice, the following update reaches 4 and clears it.
            ++v->stopCountdown;
            if (v->stopCountdown > 3)
                v->stopCountdown = 0;
            else if (v->stopCountdown == 3)
                Audio_VoiceStop(v.get(), true);
        } else if (v->active.load() && v->sourceIndex >= 0) {
            vvalSourcef(Audio_VoiceSource(v.get()), AL_GAIN, Audio_VoiceComposedGain(v.get()));
        }
    }
    Audio_EmittersFollow();
    Audio_QueuesStep();
}

void VVAL_SetChannelCount(int32_t n) {
    n = std::max(n, 2);
    n += n % 4;
    SoundTables& t = Audio_Tables();
    // An unchanged size returns here, before any voice is stopped.
    if (size_t(n) == t.pool.size()) return;
    std::printf("Audio setting channel count to %d\n", n);
    VVAL_SoundStopAll(true);
    Audio_OggAudio().Shutdown();
    if (!t.pool.empty()) {
        for (uint32_t source : t.pool)
            vvalSourcei(source, AL_BUFFER, 0);
        vvalDeleteSources(int32_t(t.pool.size()), t.pool.data());
        t.pool.clear();
    }
    // Freeing a voice takes its fader off the active list.
    for (auto& v : t.voices)
        if (v->emitter) v->emitter->RemoveVoice(v.get());
    // Voice i is tied to source i, so the voices have to go together with the old pool.
    t.voices.clear();
    // Playbacks are registered under source ids, and new sources may get the same numbers, so the
    // queue is reset before they are made.
    if (g_stopped) Audio_StoppedSourceQueueReset(g_stopped);
    Audio_CreateALSources(n);
}

void Audio_Shutdown() {
    VVAL_SoundStopAll(true);
    Audio_OggAudio().Shutdown();
    VVAL_Context* context = vvalcGetCurrentContext();
    if (context && vvalcGetContextsDevice(context)) {
        Audio_CloseDevice(vvalcGetContextsDevice(context));
        vvalcSetContextsDevice(context, nullptr);
    }
    VVAL_InputShutdown();
    SoundTables& t = Audio_Tables();
    if (!t.pool.empty()) {
        vvalDeleteSources(int32_t(t.pool.size()), t.pool.data());
        Audio_CheckALError("Deleting AL sources");
        t.pool.clear();
    }
    Audio_ListenerFree();
    Audio_GroupsFree();
    Audio_EmittersFree();
    // Buffers are released after the sources are deleted, because OpenAL refuses to delete a
    // buffer that a source still uses.
    for (SoundTable* table : {&t.assets, &t.bufferSounds, &t.queues, &t.streams}) {
        for (auto& sound : *table)
            if (sound) Audio_SoundReleaseBuffer(sound.get());
        table->clear();
    }
    t.names.clear();
    t.nameIndex.clear();
    // The voice id counter is not reset, so an id from before a restart does not match a later
    // voice.
    t.voices.clear();
    // The context must stop being current before it is destroyed.
    vvalcMakeContextCurrent(nullptr);
    vvalcDestroyContext(context);
    // The pointer is withdrawn from the rest of the audio code before the object is deleted; the
    // queue below follows the same order.
    Audio_SetBusManager(nullptr);
    delete g_buses;
    g_buses = nullptr;
    VVAL_SetStoppedSourceQueue(nullptr);
    Audio_StoppedSourceQueueDestroy(g_stopped);
    g_stopped = nullptr;
}
